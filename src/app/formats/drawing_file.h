// Drawing files: the JSON form of a drawing (settings, layers, drawing attributes, entities
// with their groups and attributes), loaded into and saved from a host.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"

namespace app {

// Fills the host's drawing and settings from a document; the host is left as it was when the
// document is refused. On failure gives false and an error naming the place, e.g.
// `entity 3: key "crcrad": expected a finite number`. Values moved into their range are
// told in notes.
bool drawingFromJson(const nlohmann::json& doc, host::Host& h, std::string& error,
                     std::vector<std::string>* notes = nullptr);
nlohmann::json drawingToJson(host::Host& h);

// Files. Errors name the file and what is wrong with it.
bool loadDrawingFile(const std::string& path, host::Host& h, std::string& error,
                     std::vector<std::string>* notes = nullptr);
bool saveDrawingFile(const std::string& path, host::Host& h, std::string& error);

}  // namespace app
