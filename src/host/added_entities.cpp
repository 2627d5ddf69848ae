// The macro's additions as address runs, materialised from the drawing.
#include "host/added_entities.h"

#include <algorithm>
#include <cstring>

#include "host/drawing.h"

namespace host {

// Only the last run can grow, which keeps the order of addition. Pushing 3:10, 3:11 and 3:20 gives
// a run of two from 10 and a run of one from 20 with before = 2. The sum is made in 64 bits so
// that a run ending at the largest offset does not overflow.
void AddedEntities::push(const lgl_addr& addr) {
    if (!runs_.empty()) {
        Run& r = runs_.back();
        if (r.page == addr.page && int64_t(r.first) + int64_t(r.count) == addr.ofs) {
            ++r.count;
            ++size_;
            return;
        }
    }
    runs_.push_back(Run{addr.page, addr.ofs, 1, size_});
    ++size_;
}

void AddedEntities::clear() {
    runs_.clear();
    size_ = 0;
}

void AddedEntities::truncate(size_t n) {
    if (n >= size_) return;
    while (!runs_.empty() && runs_.back().before >= n) runs_.pop_back();
    // The run left at the back starts before n, so it keeps at least one entry. With runs of 2 and
    // 3, truncate(3) leaves 2 and 1.
    if (!runs_.empty()) runs_.back().count = n - runs_.back().before;
    size_ = n;
}

// Finds the last run whose before is not above i; i must be below size(). With before values 0 and
// 2, index 2 lands on the first address of the second run.
lgl_addr AddedEntities::address(size_t i) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), i,
                               [](size_t v, const Run& r) { return v < r.before; });
    const Run& r = *(it - 1);
    return lgl_addr{r.page, static_cast<int32_t>(r.first + static_cast<int64_t>(i - r.before))};
}

// Runs are ordered by time of addition, not by address, so they are scanned one by one.
bool AddedEntities::contains(const lgl_addr& addr) const {
    return std::any_of(runs_.begin(), runs_.end(), [&](const Run& r) {
        return r.page == addr.page && addr.ofs >= r.first && int64_t(addr.ofs) < int64_t(r.first) + int64_t(r.count);
    });
}

entity AddedEntities::operator[](size_t i) const {
    entity e;
    const lgl_addr a = address(i);
    if (!drawing_->getKept(a, e)) {
        std::memset(static_cast<void*>(&e), 0, sizeof e);
        e.addr = a;
    }
    return e;
}

}  // namespace host
