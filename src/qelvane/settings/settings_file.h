// The settings store: the macro's settings file in the host's macro folder, the shared
// "quillmoor.ini" with the last macro folder and the windows' positions, opened at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class Form;
}

// Opens the store for a product ("Qelvane"): makes the shared folder, records the macro
// folder, carries the settings file over when the macro folder has changed. False (after
// a message box) when the macro must not start.
bool OpenSettingsStore(const char* product);

// Paths of the opened store; empty before it is opened.
const std::string& SettingsProduct();
const std::string& SettingsFilePath();
const std::string& SharedFilePath();
const std::string& PreviousMacroFolder();

// One key of the settings file in the product's section; each access opens and closes the
// file. Before the store is opened reads give the default and writes do nothing.
int32_t ReadSettingInt(const std::string& key, int32_t def);
double ReadSettingReal(const std::string& key, double def);
std::string ReadSettingStr(const std::string& key, const std::string& def);
bool WriteSettingInt(const std::string& key, int32_t value);
bool WriteSettingReal(const std::string& key, double value);
bool WriteSettingStr(const std::string& key, const std::string& value);

// A window's position and size in pixels.
enum class FormEdge { Left, Width, Top, Height };
using FormEdgeGetter = std::function<int32_t(FormEdge)>;
using FormEdgeSetter = std::function<void(FormEdge, int32_t)>;

// Reads name-left, -width, -top and -height in that order, each defaulting to the window's
// current value, and applies each at once. Nothing when the shared file is missing.
void RestoreFormPosition(const std::string& name, const FormEdgeGetter& get, const FormEdgeSetter& set);
// Writes the four values under the window's name, unless positions are being restored
// (a restore that moves a window must not store half-applied values) or the shared file
// is missing.
void StoreFormPosition(const std::string& name, int32_t left, int32_t width, int32_t top, int32_t height);
// The same for one of the macro's windows, under its name (its class when it has none).
void RestoreFormPosition(platform::Form& form);
void StoreFormPosition(const platform::Form& form);
// True while RestoreFormPosition runs.
bool LoadingFormPositions();
