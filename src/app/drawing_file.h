// Drawing files: the JSON form of a drawing (settings, layers, drawing attributes, entities
// with their groups and attributes), loaded into and saved from a host.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "host/host.h"

namespace app {

// Fills the host's drawing and settings from a document. On failure gives false and an
// error naming the place, e.g. `entity 3: key "crcrad": expected a finite number`.
bool drawingFromJson(const nlohmann::json& doc, host::Host& h, std::string& error);
nlohmann::json drawingToJson(host::Host& h);

// Files. Errors name the file and what is wrong with it.
bool loadDrawingFile(const std::string& path, host::Host& h, std::string& error);
bool saveDrawingFile(const std::string& path, host::Host& h, std::string& error);

}  // namespace app
