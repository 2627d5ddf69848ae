// Compact entity storage: records, point, byte and matrix pools.
#include "host/entity_store.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace host {

namespace {

// Kind-specific fields are copied as raw bytes from this offset on, in both storeFields and read;
// the two must agree on it.
constexpr size_t unionOffset = offsetof(entity, line);
constexpr size_t unionSize = sizeof(entity) - unionOffset;

// Bytes of a kind's own fields kept in the byte pool (polygons and slabs use the point pool).
size_t fieldBytes(uint8_t kind) {
    switch (kind) {
        case entLin: return sizeof(lineFields);
        case entCrc: return sizeof(circleFields);
        case entBez: return sizeof(bezierFields);
        case entArc: return sizeof(arcFields);
        case entEll: return sizeof(ellipseFields);
        case entTxt: return sizeof(textFields);
        case entLn3: return sizeof(line3dFields);
        case entBsp: return sizeof(bsplineFields);
        case entAr3: return sizeof(arc3dFields);
        case entCyl: return sizeof(cylinderFields);
        case entCon: return sizeof(coneFields);
        case entBlk: return sizeof(blockFields);
        case entTrn: return sizeof(trnconeFields);
        case entPln: return sizeof(polylineFields);
        default: return unionSize;  // a kind the host does not know: everything is kept
    }
}

bool pointKind(uint8_t kind) { return kind == entPly || kind == entSlb; }

int32_t pointCount(const entity& e) { return e.enttype == entPly ? e.polygon.plynpnt : e.slab.slbnpnt; }

// One shared object that outlives every store, so outline can hand out its address for records
// without a matrix of their own.
const modmat& identity() {
    static const modmat m = identityMatrix();
    return m;
}

}  // namespace

size_t EntityStore::add(const entity& ent, int32_t owner, int32_t group) {
    const size_t i = records_.alloc(1);
    Record& r = rec(i);
    // Clearing comes before storeFields, which reads r.matrix to decide whether a slot exists
    // already and may add a flag to r.flags.
    r = Record{};
    r.kind = ent.enttype;
    r.owner = owner;
    r.group = group;
    r.flags = flagLive;
    storeFields(r, i, ent, true);
    size_ = i + 1;
    return i;
}

// Owner, group, kind and live flag stay as they are. The record's kind, not ent's, decides how the
// fields are stored.
void EntityStore::write(size_t i, const entity& ent) { storeFields(rec(i), i, ent, false); }

uint32_t EntityStore::styleOf(const entity& ent) {
    // Entities come in runs of one style: the one used last is tried first, field by field.
    if (lastStyle_ < styles_.size()) {
        const Style& l = styles_[lastStyle_];
        // Spacing is compared by its bits to match the byte comparison of Style: 0.0 and -0.0 are
        // different styles, and a NaN equals itself.
        if (std::bit_cast<uint64_t>(ent.spacing) == std::bit_cast<uint64_t>(l.spacing) && ent.lyr.page == l.lyr.page &&
            ent.lyr.ofs == l.lyr.ofs && ent.color == l.color && ent.ltype == l.ltype && ent.Width == l.Width)
            return lastStyle_;
    }
    Style s;
    // Zeroes the unused field as well; stray bytes there would make equal styles hash and compare
    // as different.
    std::memset(&s, 0, sizeof s);
    s.spacing = ent.spacing;
    s.lyr = ent.lyr;
    s.color = ent.color;
    s.ltype = ent.ltype;
    s.Width = ent.Width;
    return lastStyle_ = styleIndex(s);
}

uint32_t EntityStore::styleIndex(const Style& s) {
    // The index offered is the one the next push_back will fill, so map values and positions in
    // styles_ stay in step. If the style is known, the offer is dropped.
    const auto [it, fresh] = styleIndex_.try_emplace(s, static_cast<uint32_t>(styles_.size()));
    if (fresh) styles_.push_back(s);
    return it->second;
}

void EntityStore::setLayer(size_t i, const lgl_addr& layer) {
    // Works on a copy because other records may share the style; changing it in place would move
    // their entities to the new layer too.
    Style s = styles_[rec(i).style];
    if (s.lyr.page == layer.page && s.lyr.ofs == layer.ofs) return;
    s.lyr = layer;
    rec(i).style = styleIndex(s);
}

void EntityStore::storeMatrix(Record& r, const modmat& m) {
    // Compared byte by byte, so a matrix holding -0.0 is kept in the pool and comes back exactly
    // as given.
    if (std::memcmp(&m, &identity(), sizeof m) == 0) {
        r.matrix = 0;
        return;
    }
    // A record that has a slot overwrites it on later writes. The index is stored plus 1 because 0
    // stands for the identity.
    if (r.matrix == 0) r.matrix = matrices_.alloc(1) + 1;
    *matrices_.at(r.matrix - 1) = m;
}

void EntityStore::storeFields(Record& r, size_t i, const entity& ent, bool fresh) {
    r.style = styleOf(ent);
    storeMatrix(r, ent.Matrix);
    if (pointKind(r.kind)) {
        const int32_t given = pointCount(ent);
        const uint16_t n = static_cast<uint16_t>(std::clamp(given, 0, int32_t{maxpoly}));
        // A count outside the range is remembered beside the record, so read returns it unchanged
        // although only the clamped number of points is kept. A count of -1 stores no points and
        // reads back as -1. A later write with a normal count drops the entry.
        if (given != n) {
            oddCounts_[i] = given;
            r.flags |= flagOddCount;
        } else if (r.flags & flagOddCount) {
            oddCounts_.erase(i);
            r.flags &= static_cast<uint8_t>(~flagOddCount);
        }
        const bool slab = r.kind == entSlb;
        const uint32_t slots = n + (slab ? 1u : 0u);
        // Compared with the current count, not the space once allotted: going from 5 points to 3
        // reuses the slots, but going on to 4 takes new ones. The old slots are not given back.
        if (fresh || n > r.count) {
            r.data = points_.alloc(slots);
            flags_.alloc(slots);  // in step with points_: same offsets
        }
        r.count = n;
        point* p = points_.at(r.data);
        uint8_t* f = flags_.at(r.data);
        if (slab) {
            p[0] = ent.slab.slbthick;
            f[0] = 0;
            // The entity's arrays start at index 1, the pool's at the record's offset; a slab's
            // points come one slot later, after its thickness.
            std::memcpy(p + 1, &ent.slab.slbpnt[1], n * sizeof(point));
            std::memcpy(f + 1, &ent.slab.slbisln[1], n);
        } else {
            std::memcpy(p, &ent.polygon.plypnt[1], n * sizeof(point));
            std::memcpy(f, &ent.polygon.plyisln[1], n);
        }
        return;
    }
    const size_t size = fieldBytes(r.kind);
    // The size depends on the kind alone and the kind never changes, so a rewrite fits the bytes
    // taken at the start.
    if (fresh) r.data = bytes_.alloc(static_cast<uint32_t>(size));
    std::memcpy(bytes_.at(r.data), reinterpret_cast<const unsigned char*>(&ent) + unionOffset, size);
}

void EntityStore::read(size_t i, entity& out) const {
    const Record& r = rec(i);
    // What the store does not keep, such as addr, Next and points beyond the count, therefore
    // reads as zero.
    std::memset(static_cast<void*>(&out), 0, sizeof out);
    out.enttype = r.kind;
    const Style& st = styles_[r.style];
    out.lyr = st.lyr;
    out.color = st.color;
    out.ltype = st.ltype;
    out.Width = st.Width;
    out.spacing = st.spacing;
    out.Matrix = r.matrix == 0 ? identity() : *matrices_.at(r.matrix - 1);
    if (pointKind(r.kind)) {
        // The count reported may be an odd one, but the copies below use r.count, which never
        // exceeds the arrays.
        const int32_t n = (r.flags & flagOddCount) ? oddCounts_.at(i) : r.count;
        const point* p = points_.at(r.data);
        const uint8_t* f = flags_.at(r.data);
        if (r.kind == entSlb) {
            out.slab.slbnpnt = n;
            out.slab.slbthick = p[0];
            std::memcpy(&out.slab.slbpnt[1], p + 1, r.count * sizeof(point));
            std::memcpy(&out.slab.slbisln[1], f + 1, r.count);
        } else {
            out.polygon.plynpnt = n;
            std::memcpy(&out.polygon.plypnt[1], p, r.count * sizeof(point));
            std::memcpy(&out.polygon.plyisln[1], f, r.count);
        }
        return;
    }
    std::memcpy(reinterpret_cast<unsigned char*>(&out) + unionOffset, bytes_.at(r.data), fieldBytes(r.kind));
}

bool EntityStore::outline(size_t i, StoredOutline& out) const {
    const Record& r = rec(i);
    if (!pointKind(r.kind)) return false;
    const bool slab = r.kind == entSlb;
    out.kind = r.kind;
    out.color = styles_[r.style].color;
    out.layer = styles_[r.style].lyr;
    out.group = r.group;
    // The pointers handed out lead into the store itself, with no copy made. They follow later
    // writes to the entity, except that a polygon which grows moves to new slots and leaves them
    // on its old points.
    out.matrix = r.matrix == 0 ? &identity() : matrices_.at(r.matrix - 1);
    out.pts = points_.at(r.data) + (slab ? 1 : 0);
    out.edges = flags_.at(r.data) + (slab ? 1 : 0);
    out.count = r.count;
    return true;
}

bool EntityStore::polylineClosed(size_t i) const {
    const Record& r = rec(i);
    if (r.kind != entPln) return false;
    polylineFields f;
    // Copied out rather than read through a cast pointer, because offsets in the byte pool are not
    // aligned for the structure.
    std::memcpy(&f, bytes_.at(r.data), sizeof f);
    return f.plnclose;
}

void EntityStore::setPolylineEnds(size_t i, const lgl_addr& first, const lgl_addr& last) {
    const Record& r = rec(i);
    if (r.kind != entPln) return;
    polylineFields f;
    // Reads the fields, changes the two addresses and writes all back, leaving the rest untouched.
    // Other kinds are passed over silently.
    std::memcpy(&f, bytes_.at(r.data), sizeof f);
    f.plnfrst = first;
    f.plnlast = last;
    std::memcpy(bytes_.at(r.data), &f, sizeof f);
}

size_t EntityStore::memoryBytes() const {
    // A map node: the pair and three pointers and a colour word.
    const size_t node = sizeof(std::pair<const size_t, int32_t>) + 4 * sizeof(void*);
    // Chunks count in full, even where unused; the map and hash table shares are estimates.
    return records_.bytes() + points_.bytes() + flags_.bytes() + bytes_.bytes() + matrices_.bytes() +
           oddCounts_.size() * node + styles_.capacity() * sizeof(Style) + styleIndex_.size() * (sizeof(Style) + 32);
}

}  // namespace host
