// DXF output of faces (release 12, inches): a face of three or four corners as a 3DFACE
// with its hidden-edge flags, a larger one as a polyface mesh of its triangles whose inner
// edges are hidden.
#pragma once

#include <string>
#include <vector>

#include "app/faces.h"

namespace app {

bool exportDxf(const std::string& path, const std::vector<Face>& faces, std::string& error);

}  // namespace app
