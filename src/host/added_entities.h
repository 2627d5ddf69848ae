// The entities the macro added, in order: kept as runs of addresses and read from the
// drawing when asked, so recording an addition costs no copy of the entity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "host/records.h"

namespace host {

class Drawing;

class AddedEntities {
public:
    explicit AddedEntities(const Drawing& drawing) : drawing_(&drawing) {}
    AddedEntities(const AddedEntities&) = delete;  // bound to its host's drawing
    AddedEntities& operator=(const AddedEntities&) = delete;

    void push(const lgl_addr& addr);
    void clear();
    // Keeps the first n entries (undo takes its step's entries back).
    void truncate(size_t n);
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    lgl_addr address(size_t i) const;
    bool contains(const lgl_addr& addr) const;
    // Calls f(address) for every addition in order from the one at from, without reading
    // the drawing.
    template <class F>
    void eachAddress(F&& f, size_t from = 0) const {
        for (const Run& r : runs_)
            for (size_t k = from > r.before ? from - r.before : 0; k < r.count; ++k)
                f(lgl_addr{r.page, static_cast<int32_t>(r.first + int64_t(k))});
    }

    // The entity as the drawing holds it now (updates show). One erased since is given as
    // the drawing last held it, with its address; one the drawing never had (an address
    // from elsewhere) comes back zeroed but for its address.
    entity operator[](size_t i) const;
    entity back() const { return (*this)[size_ - 1]; }

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = entity;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = entity;
        iterator(const AddedEntities* list, size_t i) : list_(list), i_(i) {}
        entity operator*() const { return (*list_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        const AddedEntities* list_;
        size_t i_;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size_); }

private:
    struct Run {  // addresses page:first, page:first+1, ... count of them
        int32_t page, first;
        size_t count, before;  // before: entries in earlier runs
    };
    const Drawing* drawing_;
    std::vector<Run> runs_;
    size_t size_ = 0;
};

}  // namespace host
