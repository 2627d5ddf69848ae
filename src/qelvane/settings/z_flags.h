// The Z treatment saved as an eight-character string: one letter per option of zFlags.
#pragma once

#include <cstdint>
#include <string>

#include "host/records.h"

// "B" at 1 (Z base), "H" at 2 (Z height), "S" at 3 and "R" at 4 (slopes), "P" at 5 (Z
// profile), "V" at 6 (verticals), "M" at 7 (mid Z), "+" at 8 (base plus); blanks elsewhere.
std::string ZFlagsToString(uint8_t flags);

// Reads the string position by position (padded with blanks to eight): B, H, V, M and +
// add their option, S and R replace all before them, P replaces all before it with the Z
// profile when the drawing has a polygon carrying "vqQelZProfl" (its address goes to
// zProfileAdr) and with nothing otherwise. No option at all gives Z base.
uint8_t ZFlagsFromString(const std::string& text, lgl_addr& zProfileAdr);

// Saves zFlags as vqQelZTrtmt (drawing only) and zBasePlusDis as vqZBsPlusDis (drawing
// and settings file).
void SaveZFlags();

// Saves zPathMode as the Booleans vqQelFollowZ and vqQel3DPath, and whether Follow Z goes
// with Verticals as vqQelFZPosts (drawing and settings file).
void SaveZPathMode();
// The Z flags that go with Follow Z at a start: the drawing's own Verticals when it has a
// saved Z treatment, else the settings file's vqQelFZPosts.
uint8_t FollowZFlags(uint8_t drawingFlags);
// The path mode a start begins with: the drawing's own when it has one; a drawing that has
// a saved Z treatment but no path mode was last used without one; otherwise the settings
// file's, so that a new drawing starts with the last choice.
uint8_t LoadZPathMode();
