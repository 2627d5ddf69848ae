// The 3D Path sweep: sections square to the path in 3D, carried along by the polyline's
// rotation-minimising frames and mitred in the bisecting plane at every corner.
#pragma once

#include <vector>

#include "geometry/sweep_path.h"
#include "geometry/sweep_stations.h"
#include "host/records.h"

// The frame of one segment: its direction of travel and the section's across and up axes
// (a right-handed frame: across = up × travel).
struct SegmentFrame {
    point travel, across, up;
};

// Rotation-minimising frames of the segments between the stations (at least two, no two
// equal): the first one's up is the drawing's up made square to the first segment (the
// drawing's X where the first segment is vertical); each next one is the last turned by the
// smallest rotation that takes one direction to the next. False when the path doubles back
// on itself at a station.
bool SegmentFrames(const std::vector<point>& stations, std::vector<SegmentFrame>& frames);

// Angle about the first segment by which the frame carried once round a closed path (and
// across its closing corner) stands turned from the first frame.
double SeamTurn(const std::vector<SegmentFrame>& frames);

// Sweeps every outline of the current profile along a path prepared for the 3D Path mode,
// on its stations; false, with the reason on the error line, when it doubles back.
bool Sweep3DPath(const SweepPath& path, const SweepStations& st);
