// Verticals-only sweeps: a vertical post of the flat-laid profile on every qualifying
// station of the path, from the path's base level to its height level, on the same stages
// as the ordinary sweep (its frames are the standing frames, its placed sections the
// post's levels).
#pragma once

#include <vector>

#include "geometry/surface_output.h"
#include "geometry/sweep_frames.h"
#include "geometry/sweep_path.h"
#include "geometry/sweep_stations.h"
#include "geometry/twist_enlarge.h"

// Plan direction of the post at station i (tangential for round kinds, along the path at
// open ends, across the corner elsewhere).
double PostDirection(const SweepPath& path, const SweepStations& st, int i);

// Whether station i gets a post.
bool PostQualifies(const SweepPath& path, const SweepStations& st, int i);

// The standing frame of station i: the section laid flat, turned to the post's direction,
// stretched across where a cone's post leans.
modmat StandingFrame(const SweepPath& path, const SweepStations& st, int i);

// One post placed: its section at every level from bottom to top, in drawing coordinates,
// and which way is up.
struct PlacedPost {
    std::vector<std::vector<point>> levels;
    point up{};
};
// bands: the enlargement profile fitted to the post height, or empty for the plain
// start/end factors.
void PlacePost(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
               const PreparedOutline& outline, const std::vector<EnlStation>& bands, int i, PlacedPost& out);

// The faces of one placed post (a band between each two levels) and its caps.
void PostFaces(const PlacedPost& post, const PreparedOutline& outline, FaceSink& out);

// The enlargement profile fitted to the path's post height (empty when none applies).
std::vector<EnlStation> PostBands(const SweepPath& path);

// Stands the posts of one outline (prepared without re-laying).
void VerticalPosts(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                   const PreparedOutline& outline, const std::vector<EnlStation>& bands);
