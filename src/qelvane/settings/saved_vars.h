// Saved variables: named settings kept as drawing-wide attributes of the host and, when
// asked, in the macro's settings file. Also the entry point to the start-up load, the Z
// flags and the profile definition (declared in their own headers, included here).
#pragma once

#include <cstdint>
#include <string>

#include "host/records.h"
#include "settings/load_settings.h"
#include "settings/previous_profile.h"
#include "settings/profile_definition.h"
#include "settings/z_flags.h"

// Longest text of one string attribute; a string variable uses two attributes (name and
// name + "^") and so holds at most twice that.
constexpr size_t savedStrPart = 255;

// Drawing attribute (any type), else the settings file, else def. A name longer than 12
// characters is reported in a message box and gives 0.
int32_t loadIntVar(const std::string& name, int32_t def);
// Drawing attribute of type real, else the settings file, else def.
double loadRealVar(const std::string& name, double def);
// Drawing attribute of type integer (its low byte), else the settings file, else def.
bool loadBoolVar(const std::string& name, bool def);
// Drawing attribute of type string (its continuation appended when the first part is
// full), else the settings file when useFile, else def. A name longer than 12 characters
// is reported and gives def.
std::string loadStrVar(const std::string& name, const std::string& def, bool useFile);
// The drawing attribute of type point; false when there is none.
bool loadPointVar(const std::string& name, point& value);

// Each updates the drawing attribute (giving it the variable's type) or creates it; then,
// with toFile, writes the key to the settings file.
void saveIntVar(const std::string& name, int32_t value, bool toFile);
void saveBoolVar(const std::string& name, bool value, bool toFile);
void saveRealVar(const std::string& name, double value, bool toFile);
// The first 255 characters go to the attribute name, the next 255 to name + "^", the
// rest is dropped; only the first part goes to the file.
void saveStrVar(const std::string& name, const std::string& value, bool toFile);
void savePointVar(const std::string& name, const point& value);

// The name of the attribute that holds characters 256 to 510 of a string variable.
std::string continuationName(const std::string& name);
