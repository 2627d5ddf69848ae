// Twist and enlargement along a sweep: the enlargement profile read from its tagged
// polyline and fitted to a length, its stations merged into the path, twist division
// stations and angles, and the start/end factors of each segment.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/sweep_path.h"
#include "geometry/sweep_stations.h"

// One station of the enlargement profile: position along the covered length and factor.
struct EnlStation {
    double pos;
    double factor;
};

// The enlargement profile's stations merged into st with their factors, when the current
// MacroState's settings give the path one.
void AddEnlargementStations(const SweepPath& path, SweepStations& st);
// The twist stations and angles, when the current MacroState's settings twist the path.
void AddTwistStations(const SweepPath& path, SweepStations& st);

// Path kinds the enlargement profile applies to.
bool EnlargementKindAccepted(uint8_t kind);
// Whether the path kind and the user's Z options allow the enlargement profile along the
// path (before the profile entity itself is read).
bool EnlargementProfileAllowed(uint8_t kind, uint8_t userFlags);

// Reads the enlargement profile polyline of the current MacroState: reversal, shift to 0,
// factor = Y / reference value. False when there is none or it cannot be used (unreadable,
// not a tagged polyline, fewer than two points, zero width, reference value 0).
bool ReadEnlargementProfile(std::vector<EnlStation>& out);

// Fits the profile to length: repeated with period (its own length when period <= 0) and
// cut at length with an interpolated factor, or stretched over the whole length.
void FitEnlargementProfile(std::vector<EnlStation>& enl, double length, bool repeat, double period);

// The profile's factor at a position (linear between stations, held beyond the ends).
double EnlargementFactorAt(const std::vector<EnlStation>& enl, double pos);

// Adds a station wherever the fitted profile has one inside a segment and gives every
// station its factor; visibility (and a station-aligned Pnts2) stay aligned.
void MergeEnlargementStations(SweepStations& st, const std::vector<EnlStation>& enl);

// Cuts every segment into pieces of about divisionLength (the 0.009 rule).
void InsertTwistStations(SweepStations& st, double divisionLength);

// The number of pieces a segment of ratio d = length / division length is cut into.
long TwistPieces(double d);

// Twist angles of every station from the current MacroState's twist settings; length is
// the path's whole length.
void SetTwistAngles(SweepStations& st, double length);

// Start and end enlargement factors of one segment on the section's two axes.
struct SegmentFactors {
    double startX = 1, startY = 1, endX = 1, endY = 1;
};
// c0, c1: lengths along the path at the segment's ends. verticalsShortcut: all factors are
// 1 when Verticals is set and the path's levels differ (not for sloped faces).
SegmentFactors StartEndFactors(const SweepPath& path, double c0, double c1, bool verticalsShortcut);
