// Verticals-only sweeps: a vertical post of the flat-laid profile on every qualifying
// station of the path, from the path's base level to its height level.
#pragma once

#include <vector>

#include "geometry/surface_output.h"
#include "geometry/sweep_frames.h"
#include "geometry/sweep_path.h"
#include "geometry/twist_enlarge.h"

// Plan direction of the post at station i (tangential for round kinds, along the path at
// open ends, across the corner elsewhere).
double PostDirection(const SweepPath& path, int i);

// Whether station i gets a post.
bool PostQualifies(const SweepPath& path, int i);

// Stands the posts of one outline (prepared without re-laying). bands: the enlargement
// profile fitted to the post height, or empty for the plain start/end factors.
void VerticalPosts(const SweepPath& path, const PreparedOutline& outline,
                   const std::vector<EnlStation>& bands, SurfaceWork& work);
