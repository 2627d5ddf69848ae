// Block references of DXF files: the affine placement of an INSERT and the entities of a
// block carried to where the reference puts them.
#pragma once

#include <string>
#include <vector>

#include "host/drawing.h"
#include "host/records.h"

namespace app {

// An entity of a block as read, before placing: its record, vertices (polylines), its layer
// and colour as written (layer "0" and colour 0, BYBLOCK, take the reference's).
struct BlockEntity {
    entity ent{};
    std::vector<host::StoredVertex> vertices;
    std::string layer;
    int color = 256;
};

// A reference inside a block (nested) or in the drawing.
struct BlockInsert {
    std::string block, layer;
    int color = 256;
    modmat ocs{};          // the reference's object coordinate system (identity for +z)
    point at{}, scale{1, 1, 1};
    double angle = 0;      // radians
    int cols = 1, rows = 1;
    double colSpacing = 0, rowSpacing = 0;
};

struct Block {
    point base{};
    std::vector<BlockEntity> entities;
    std::vector<BlockInsert> inserts;
    std::vector<std::string> skipped;   // kinds read inside it that are not supported
};

modmat multiply(const modmat& a, const modmat& b);
// Where the copy in column col and row row of a reference puts block coordinates.
modmat insertMatrix(const BlockInsert& ins, const point& blockBase, int col, int row);

// Carries one entity (and its vertices) by m. false when the kind cannot follow that
// placement (an ellipse under a shear or an unequal scale).
bool transformEntity(entity& e, std::vector<host::StoredVertex>& vertices, const modmat& m);

}  // namespace app
