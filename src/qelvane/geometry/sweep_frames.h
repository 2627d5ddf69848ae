// The frames stage of a sweep: the direction and mitre at every station and the frames of
// each kind of face that place a profile point there; and the preparation of the outlines
// the frames place. Local frame: X is the direction of travel, Y across the path, Z up.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "geometry/common_types.h"
#include "geometry/sweep_path.h"
#include "geometry/sweep_stations.h"
#include "host/records.h"

// frStanding: the laid-flat section of a Verticals-only post, turned to suit its corner.
enum FrameKind { frRail = 0, frUpperRail = 1, frStartPost = 2, frEndPost = 3, frSlope = 4, frStanding = 5 };
constexpr int kFrameKinds = 6;

// The frames of every station, kept only for the kinds of face the sweep makes; a kind the
// sweep does not make reads as the identity, and an upper rail that is the rail itself is
// the rail's frame.
class StationFrames {
public:
    // Room for `stations` stations of the kinds in use; the frames are the identity.
    void reset(int stations, const std::array<bool, kFrameKinds>& used, bool upperIsRail);
    std::size_t size() const { return stations_; }
    modmat& at(std::size_t station, FrameKind k) { return frames_[station * perStation_ + slot_[k]]; }
    const modmat& at(std::size_t station, FrameKind k) const;

private:
    std::array<int, kFrameKinds> slot_{};  // -1: not kept
    std::size_t perStation_ = 0, stations_ = 0;
    std::vector<modmat> frames_;
};

struct StationDirection {
    double dir = 0;     // plan angle of the section's local X
    double mitre = 1;   // stretch across the path so neighbouring faces share the section
};

// Directions and mitre factors of every station; false when the path doubles back on
// itself at a mitred station (a turn of 180 degrees). The mitre factor is never negative.
bool StationDirections(const SweepPath& path, const SweepStations& st, std::vector<StationDirection>& out);

// How the section stands at one station. SectionFrame places a re-laid profile point
// (0, -px, py) in this order: enlarge, twist about the direction of travel, mitre stretch
// across the path into the bisecting plane (with the upward stretch of a vertical section
// on a slope), tilt about the across axis, then turn to the direction of travel.
struct SectionPlacement {
    double across = 1, up = 1;  // enlargement of the profile's X (across the path) and Y (up)
    double twist = 0;
    double mitre = 1;
    double rise = 1;   // vertical section of a slope, lean of a cone's post
    double tilt = 0;   // square to a slope, laid flat for a post, upside down for a frame's top
    double dir = 0;
};
modmat SectionFrame(const SectionPlacement& s);
// The section's enlargement at station i: the enlargement profile's factor and the start/end
// factors at its length along the path (no twist, mitre or turn yet).
SectionPlacement EnlargedPlacement(const SweepPath& path, const SweepStations& st, int i, bool verticalsShortcut);
// A frame made with no enlargement, enlarged (the first step, so the rest stands).
modmat Enlarged(const modmat& frame, double across, double up);

// The frames stage's record: every station's direction and mitre, and its frames.
struct SweepFrames {
    std::vector<StationDirection> dirs;
    StationFrames frames;
};

// The frames stage: directions, mitres and the frames of every station (the upper rail,
// post and slope frames only where they apply, with the station's enlargement built in;
// the standing frames alone for Verticals-only). False when the path doubles back on
// itself.
bool MakeFrames(const SweepPath& path, const SweepStations& st, SweepFrames& out);

// (station.x, station.y, z) + F(q).
point PlaceSectionPoint(const point& station, double z, const point& q, const modmat& F);

// One outline ready to sweep: repeated points dropped (a point equal to the one before it,
// and a last point equal to the first, which then closes the outline), and, unless relay
// is off, every point re-laid from (px, py, pz) to (0, -px, py).
struct PreparedOutline {
    std::vector<point> points;
    std::vector<bool> visible;  // entry k: the profile edge from point k
    bool closed = false;
};
PreparedOutline PrepareOutline(const tProfileArray& outline, bool relay);

// Points of a profile closer than the tolerance (kTolerance) are one point when it is
// swept. Whether the outline has points that close that are not one point repeated, or
// spans no more than the tolerance: swept, it would become a different shape.
bool OutlineTooSmall(const tProfileArray& outline);

// Whether the section turns inward when swept along travel with frame F: seen from ahead
// it runs counter-clockwise.
bool SectionRunsInward(const PreparedOutline& outline, const modmat& F, const point& travel);

// Whether a closed path's sections at its first and last station differ (enlargement, a
// twist of no whole turns): its seam is then treated as an open path's ends.
bool SeamDiffers(const SweepPath& path, const SweepFrames& frames, const PreparedOutline& outline, FrameKind kind);

// Shows the double-back notice unless this run has shown it already.
void NoticeDoubleBack();
