// The path menu, the macro's main menu, and the second corner of a path area.
#pragma once

#include <cstdint>
#include <string>

void PathMenuDisplay(int32_t& result);
void PathMenuInput();
void PathAreaDisplay(int32_t& result);
void PathAreaInput();

// Texts of the path menu that depend on the settings (shown as hints).
std::string ZDescription();
void EnlargeLabelStyle(int32_t& style, std::string& suffix);
// True for the entity kinds that can be a path.
bool IsPathKind(uint8_t kind);
