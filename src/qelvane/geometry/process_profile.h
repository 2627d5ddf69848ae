// The profile definition of the current MacroState turned into outlines (profileArrays):
// parametric shapes, entities and symbols, joined, shelled, modified and rotated.
#pragma once

#include <vector>

#include "geometry/common_types.h"
#include "geometry/half_clip.h"
#include "geometry/profile_shapes.h"
#include "host/records.h"

// Rebuilds ms().profileArrays from ms().profile. With run set the profile's mods (mirrors and
// quarter turns) are applied; every caller other than the sweep run passes false.
void BuildProfileOutlines(bool run);

// Appends the outline of one profile entity (relative to ms().profile.refPoint).
void EntityToOutline(const entity& ent);

// Reverses the outline in place, each edge flag moving with its edge.
void ReverseOutline(std::vector<tProfileArrayItem>& points);

// The middle of the plan extents of the profile's entities; (0, 0, 0) for symbol and
// parametric profiles or when the first entity cannot be read.
point MiddleReferencePoint(const ProfileDef& profile);
