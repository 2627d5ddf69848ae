// Symbol files (".dsf"): JSON text of our own, documented in docs/symbol-file.md.
//   {"format":"qelvane-symbol","version":1,"name":N,"inspnt":[x,y,z],
//    "attributes":[{"name":..,"type":"int|real|distance|point|string","value":..}],
//    "entities":[{"kind":"line",...the host record's field names...,
//                 "vertices":[{"pnt":[..],"bulge":b,"hidden":true}], "attributes":[...]}]}
// Entity coordinates are relative to the insertion point.
#pragma once

#include <string>

#include "host/drawing.h"

namespace host {

// Writes the symbol; false with a reason when the file cannot be written.
bool writeSymbolFile(const Symbol& symbol, const std::string& path, std::string& error);
// Reads a symbol; false with a reason for a missing, unreadable or malformed file.
bool readSymbolFile(const std::string& path, Symbol& symbol, std::string& error);

}  // namespace host
