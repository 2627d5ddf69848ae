// The current profile definition kept in the drawing at finish, so that the next start can
// offer it as the previous profile.
#pragma once

#include <cstdint>
#include <string>

// Four characters: "v" at 1 (vertical mirror), "h" at 2 (horizontal mirror), "r" at 3
// (rotate 90), "R" at 4 (rotate 180); blanks elsewhere.
std::string ModsToString(uint8_t mods);
uint8_t ModsFromString(const std::string& text);

// Saves the kind of the current profile's first item with its parameters (entity
// profiles: every entity marked with vqQelProfEnt = the item count, and the reference
// point; symbols: the file), and the mirrors and turns. Drawing only; nothing when the
// profile is empty.
void SaveProfileDefinition();
