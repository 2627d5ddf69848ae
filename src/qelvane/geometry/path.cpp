// Chaining of path records whose ends meet, and the closed flag of every record.
#include "geometry/path.h"

#include <cmath>

#include "host/dcal.h"
#include "host/records.h"
#include "geometry/util.h"

namespace {

// Chains open path records whose ends meet into longer ones, editing the caller's vector in place.
// JoinPathArrays offers pairs to Joinable and TryJoin and repeats whole passes until one of them
// joins nothing. Only then does it thin repeated stations and set the closed flags, because both
// depend on the final stations of a record.
constexpr double kMeet = 0.01;  // drawing units: ends this close in x and y meet

bool Meet(const PointRec& a, const PointRec& b) {
    return std::fabs(a.p.x - b.p.x) < kMeet && std::fabs(a.p.y - b.p.y) < kMeet;
}

// Refusing an empty record here lets TryJoin read front() and back() without a test of its own.
bool Joinable(const EntPntArr& r) {
    if (r.closed || r.Pnts.empty()) return false;
    switch (r.enttyp) {
        case entLin:
        case entBez:
        case entArc:
        case entEll:
        case entBsp: return true;
        default: return false;
    }
}

// Tries to join s onto a; true when joined (a then holds the joined record).
bool TryJoin(EntPntArr& a, const EntPntArr& s) {
    const std::vector<PointRec>& ap = a.Pnts;
    const std::vector<PointRec>& sp = s.Pnts;
    const size_t h = ap.size(), l = sp.size();
    std::vector<PointRec> joined;
    joined.reserve(h + l);
    // The first pairing of ends that meets wins. The shared station is taken once, so records of 3
    // and 4 stations give 6.
    if (Meet(ap.back(), sp.front())) {
        joined = ap;
        joined.insert(joined.end(), sp.begin() + 1, sp.end());
    } else if (Meet(ap.back(), sp.back())) {
        joined = ap;
        joined.insert(joined.end(), sp.rbegin() + 1, sp.rend());
    } else if (Meet(ap.front(), sp.back())) {
        // The record takes S's place and fields, with A's stations after S's.
        joined = sp;
        joined.insert(joined.end(), ap.begin() + 1, ap.end());
        std::vector<bool> visible = a.visible;
        a = s;
        a.visible = std::move(visible);
    } else if (Meet(ap.front(), sp.front())) {
        joined = ap;
        ReversePathStations(joined);
        joined.insert(joined.end(), sp.begin() + 1, sp.end());
    } else {
        return false;
    }
    a.Pnts = std::move(joined);
    a.visible.resize(h + l - 1, true);
    return true;
}

}  // namespace

// Position and twist trade places working inwards from both ends; with an odd count the middle
// station stays as it is.
void ReversePathStations(std::vector<PointRec>& stations) {
    const size_t n = stations.size();
    for (size_t k = 0; k < n / 2; ++k) {
        PointRec& a = stations[k];
        PointRec& b = stations[n - 1 - k];
        SwapPnt(a.p, b.p);
        std::swap(a.twist, b.twist);
    }
}

void JoinPathArrays(std::vector<EntPntArr>& paths) {
    bool joinedAny = true;
    // A record passed over early may meet the chain once it has grown, so passes repeat. Each join
    // removes one record, which bounds the loop.
    while (joinedAny) {
        joinedAny = false;
        for (size_t i = 0; i + 1 < paths.size(); ++i) {
            if (!Joinable(paths[i])) continue;
            size_t j = i + 1;
            while (j < paths.size()) {
                EntPntArr& a = paths[i];
                const EntPntArr& s = paths[j];
                // Levels must match exactly: records at different heights stay apart.
                if (!Joinable(a) || !Joinable(s) || a.zb != s.zb || a.zh != s.zh || !TryJoin(a, s)) {
                    ++j;
                    continue;
                }
                // The next record slides into slot j, so j must not advance after a join.
                paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(j));
                joinedAny = true;
            }
        }
    }
    for (EntPntArr& r : paths) {
        DropRepeatedStations(r);
        r.closed = !r.Pnts.empty() && Meet(r.Pnts.front(), r.Pnts.back());
    }
}

void DropRepeatedStations(EntPntArr& rec, bool withZ) {
    std::vector<PointRec>& st = rec.Pnts;
    const size_t n = st.size();
    if (n < 2) return;
    const bool rail = rec.Pnts2.size() == n;
    const size_t visCount = rec.visible.size();
    auto vis = [&](size_t k) { return k < visCount ? static_cast<bool>(rec.visible[k]) : true; };
    std::vector<bool> visible{vis(0)};
    size_t kept = 0;
    for (size_t k = 1; k < n; ++k) {
        // The comparison is with the last kept station, so a run of tiny steps is measured from
        // where it began.
        if (PointsEqual(st[k].p, st[kept].p, withZ)) {
            if (k == n - 1 && kept > 0) {
                // The last station stays where it lies (on the first, for a closed record).
                st[kept] = st[k];
                if (rail) rec.Pnts2[kept] = rec.Pnts2[k];
            } else {
                // Flag k belongs to the segment leaving station k. For stations A, A, B the
                // segment A to A vanishes, and the kept A takes the flag of the second one.
                visible.back() = vis(k);
            }
            continue;
        }
        ++kept;
        st[kept] = st[k];
        if (rail) rec.Pnts2[kept] = rec.Pnts2[k];
        visible.push_back(vis(k));
    }
    const size_t dropped = n - (kept + 1);
    if (dropped == 0) return;
    st.resize(kept + 1);
    if (rail) rec.Pnts2.resize(kept + 1);
    // The flag count shrinks by as many as the stations: 5 stations with 4 flags and one dropped
    // become 4 stations with 3 flags.
    visible.resize(visCount > dropped ? visCount - dropped : 0);
    rec.visible = std::move(visible);
}
