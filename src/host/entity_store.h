// Compact storage of the drawing's entities: a small record per entity, polygon and slab
// points in a shared point pool, other kinds' own fields in a byte pool, matrices other than
// the identity in a matrix pool. Pools grow in chunks, so adding allocates nothing per entity
// and nothing moves once a chunk is full.
#pragma once

#include <cstddef>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "host/huge_pages.h"
#include "host/records.h"

namespace host {

// Elements in chunks that never move: a small first chunk of First slots, then chunks of Cap
// slots, so a small drawing stays small and a large one fills whole big chunks (laid on huge
// pages where the system allows) from early on. An allocation of n <= First elements is
// contiguous; its offset counts every slot of the chunks before it, used or not, so an
// offset finds its chunk by arithmetic.
template <class T, uint32_t Cap, uint32_t First>
class ChunkPool {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(std::has_single_bit(First) && std::has_single_bit(Cap) && First <= Cap);

public:
    ChunkPool() = default;
    ChunkPool(const ChunkPool& o) : used_(o.used_) {
        for (size_t k = 0; k < o.chunks_.size(); ++k) {
            chunks_.push_back(newChunk(capOf(k)));
            // The last chunk only as far as it is used: the rest of a big one stays untouched.
            const size_t n = k + 1 == o.chunks_.size() ? o.used_ : capOf(k);
            std::memcpy(chunks_.back().get(), o.chunks_[k].get(), n * sizeof(T));
        }
    }
    ChunkPool& operator=(const ChunkPool& o) {
        if (this != &o) *this = ChunkPool(o);
        return *this;
    }
    ChunkPool(ChunkPool&&) noexcept = default;
    ChunkPool& operator=(ChunkPool&&) noexcept = default;

    uint32_t alloc(uint32_t n) {  // n <= First
        if (chunks_.empty() || used_ + n > capOf(chunks_.size() - 1)) {
            chunks_.push_back(newChunk(capOf(chunks_.size())));
            used_ = 0;
        }
        const uint32_t off = static_cast<uint32_t>(startOf(chunks_.size() - 1) + used_);
        used_ += n;
        return off;
    }
    T* at(uint32_t off) { return const_cast<T*>(static_cast<const ChunkPool*>(this)->at(off)); }
    const T* at(uint32_t off) const {
        if (off < First) return chunks_[0].get() + off;
        const uint64_t rest = off - First;
        return chunks_[1 + rest / Cap].get() + rest % Cap;
    }
    // Calls f(offset, element) for the first n slots, chunk by chunk (offset = index when
    // every allocation is of one element).
    template <class F>
    void forEach(size_t n, F&& f) const {
        size_t i = 0;
        for (size_t k = 0; k < chunks_.size() && i < n; ++k) {
            const T* c = chunks_[k].get();
            const size_t end = std::min<size_t>(n - i, capOf(k));
            for (size_t j = 0; j < end; ++j) f(i + j, c[j]);
            i += end;
        }
    }
    size_t bytes() const {
        size_t b = chunks_.capacity() * sizeof(Chunk);
        for (size_t k = 0; k < chunks_.size(); ++k) b += size_t{capOf(k)} * sizeof(T);
        return b;
    }

private:
    struct Free {
        size_t bytes = 0;
        void operator()(T* p) const noexcept { freeLarge(p, bytes); }
    };
    using Chunk = std::unique_ptr<T[], Free>;
    static Chunk newChunk(uint32_t n) {
        const size_t bytes = size_t{n} * sizeof(T);
        return Chunk(static_cast<T*>(allocateLarge(bytes)), Free{bytes});
    }
    static uint32_t capOf(size_t k) { return k == 0 ? First : Cap; }
    static uint64_t startOf(size_t k) { return k == 0 ? 0 : First + uint64_t{Cap} * (k - 1); }
    std::vector<Chunk> chunks_;
    uint32_t used_ = 0;  // of the last chunk
};

// A polygon's or slab's outline as the store holds it: its points in order (a slab's
// thickness left out) and the drawn flag of the edge from each.
struct StoredOutline {
    uint8_t kind = 0;
    int32_t color = 0;
    lgl_addr layer{};
    int32_t group = 0;
    const modmat* matrix = nullptr;
    const point* pts = nullptr;
    const uint8_t* edges = nullptr;
    int count = 0;
};

class EntityStore {
public:
    // Adds a copy of ent (its addr and Next are not kept); returns its index.
    size_t add(const entity& ent, int32_t owner, int32_t group);
    // The full entity at index i, erased or not; addr and Next are left nil.
    void read(size_t i, entity& out) const;
    // Replaces the entity at i (same kind); a polygon that grows gets fresh points.
    void write(size_t i, const entity& ent);
    size_t size() const { return size_; }

    bool live(size_t i) const { return (rec(i).flags & flagLive) != 0; }
    void kill(size_t i) { rec(i).flags &= static_cast<uint8_t>(~flagLive); }
    // An erased entity keeps its data, so it can come back as it was (undo, redo).
    void revive(size_t i) { rec(i).flags |= flagLive; }
    int32_t owner(size_t i) const { return rec(i).owner; }
    int32_t group(size_t i) const { return rec(i).group; }
    void setGroup(size_t i, int32_t g) { rec(i).group = g; }
    uint8_t kind(size_t i) const { return rec(i).kind; }
    lgl_addr layer(size_t i) const { return styles_[rec(i).style].lyr; }
    int32_t color(size_t i) const { return styles_[rec(i).style].color; }
    int32_t ltype(size_t i) const { return styles_[rec(i).style].ltype; }
    void setLayer(size_t i, const lgl_addr& layer);
    bool polylineClosed(size_t i) const;
    // The outline of a polygon or slab at i without building the entity; false for other kinds.
    bool outline(size_t i, StoredOutline& out) const;
    void setPolylineEnds(size_t i, const lgl_addr& first, const lgl_addr& last);

    size_t memoryBytes() const;  // heap held by the store

    // Calls f(index) for every live entity of the owner, in order.
    template <class F>
    void eachLive(int32_t owner, F&& f) const {
        records_.forEach(size_, [&](size_t i, const Record& r) {
            if ((r.flags & flagLive) && r.owner == owner) f(i);
        });
    }

private:
    static constexpr uint8_t flagLive = 1, flagOddCount = 2;
    // Layer, colour, line type, width and spacing: few combinations in a drawing, so each is
    // kept once and records refer to it.
    struct Style {
        double spacing;
        lgl_addr lyr;
        int32_t color, ltype, Width;
        int32_t unused;  // zero: styles compare by their bytes
        bool operator==(const Style& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    };
    struct StyleHash {
        size_t operator()(const Style& s) const noexcept {
            uint64_t w[4];
            std::memcpy(w, &s, sizeof w);
            return static_cast<size_t>((w[0] * 0x9E3779B97F4A7C15ull) ^ (w[1] * 0xC2B2AE3D27D4EB4Full) ^
                                       (w[2] * 0x165667B19E3779F9ull) ^ w[3]);
        }
    };
    struct Record {  // 24 bytes
        int32_t group, owner;
        uint32_t style;   // index in styles_
        uint32_t data;    // polygon, slab: first slot in points_/flags_; others: first byte in bytes_
        uint32_t matrix;  // 0: identity; else 1 + its index in matrices_
        uint16_t count;   // polygon and slab points kept
        uint8_t kind;
        uint8_t flags;
    };
    static_assert(sizeof(Style) == 32);  // no padding: every byte is a field
    static_assert(sizeof(Record) == 24);
    Record& rec(size_t i) { return *records_.at(static_cast<uint32_t>(i)); }
    const Record& rec(size_t i) const { return *records_.at(static_cast<uint32_t>(i)); }
    void storeFields(Record& r, size_t i, const entity& ent, bool fresh);
    void storeMatrix(Record& r, const modmat& m);
    uint32_t styleOf(const entity& ent);
    uint32_t styleIndex(const Style& s);

    // Full chunks of records and points are 6 MB: three huge pages each.
    ChunkPool<Record, 1u << 18, 64> records_;   // every chunk fills up: offset = index
    ChunkPool<point, 1u << 18, 512> points_;    // polygon and slab points (a slab's thickness first)
    ChunkPool<uint8_t, 1u << 18, 512> flags_;   // edge flags, in step with points_ (same shape)
    ChunkPool<uint8_t, 1u << 17, 8192> bytes_;  // other kinds' own fields
    ChunkPool<modmat, 1024, 8> matrices_;
    std::vector<Style> styles_;
    std::unordered_map<Style, uint32_t, StyleHash> styleIndex_;
    uint32_t lastStyle_ = 0;  // the style given last (when there is one)
    std::map<size_t, int32_t> oddCounts_;     // point counts outside 0..maxpoly, as given
    size_t size_ = 0;
};

}  // namespace host
