// One drawing entity as a JSON object: the host record's field names as keys, plus its layer,
// group, attributes and (for polylines) vertices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/drawing.h"
#include "host/records.h"

namespace app {

using Json = nlohmann::json;

// An entity with what the drawing keeps beside its record.
struct EntityRecord {
    entity ent{};
    std::string layer;                        // empty: the current layer
    int32_t group = 0;                        // 0: not given
    std::vector<attrib> attributes;
    std::vector<host::StoredVertex> vertices; // polylines only
};

// A zeroed entity of a kind with the identity Matrix.
entity blankEntity(uint8_t kind);

// Reads one entity object. On failure gives false and an error naming the key, e.g.
// `key "crcrad": expected a number`; unknown keys are errors.
bool entityFromJson(const Json& obj, EntityRecord& out, std::string& error);
Json entityToJson(const EntityRecord& rec);

// Attributes: {"name":…, "type":"int|real|dis|point|string", "value":…}.
bool attributeFromJson(const Json& obj, attrib& out, std::string& error);
Json attributeToJson(const attrib& atr);

// A point as [x,y,z] (z may be left out: 0).
bool pointFromJson(const Json& v, point& out);
Json pointToJson(const point& p);

}  // namespace app
