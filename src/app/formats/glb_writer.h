// Binary glTF 2.0 streamed from the faces: metres, y up as glTF has it, one node per layer
// (named after it) whose mesh has a primitive per colour, each with its material. Corners are
// single precision relative to the node's translation, which holds the drawing's offset from
// the origin in double precision, so a drawing far out keeps its shape. Every corner has its
// face's own normal; the drawing's winding is kept.
#pragma once

#include <string>

#include "app/formats/faces.h"

namespace app {

// Reads the faces three times (extent, counts and bounds, data); nothing but one layer's
// and colour's write buffer is held. false with a reason naming the file; nothing is left
// behind then.
bool writeGlb(const std::string& path, const FaceSource& faces, std::string& error);

}  // namespace app
