// Saving the current profile as a symbol file: the shared symbol file chooser, the cleaning
// of proposed names, the entity that stands for a circle, polygon or rectangle profile, and
// the save itself for entity and parametric profiles.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/common_types.h"
#include "host/records.h"

// The file-open chooser for symbol files. fileName is the proposed name on the way in and the
// chosen path without a trailing ".dsf" (cut to 255 characters) on OK. The given window is
// brought to the top afterwards in every case.
bool ChooseSymbolFile(std::string& fileName, const std::string& initialFolder, uintptr_t window, bool mustExist);

// Characters that cannot stand in a file name replaced: ' and " by '.', / \ > < by '-',
// : and | by '_', * and ? by a blank.
std::string CleanSymbolName(std::string name);

// The entity (not yet added) that a circle, polygon or rectangle profile item is saved as,
// built around the origin with its portion and, for polygons and rectangles, the mirror and
// quarter-turn bits; proposedName gets the uncleaned symbol name. False for other kinds.
bool ParametricSymbolEntity(const tProfile& item, uint8_t mods, entity& ent, std::string& proposedName);

// The host's selection set the save works with.
constexpr int32_t symbolSelSet = 11;

// Saves the profile as "<chosen path>.dsf" through the host's symbol operations. symbolFolder
// (256 bytes) is updated and saved when a file was chosen. Nothing for an empty profile (a
// beep), a symbol profile, or a cancelled chooser.
void SaveProfileAsSymbol(ProfileDef& profile, double shellThickness, char* symbolFolder, uintptr_t hostWindow);
