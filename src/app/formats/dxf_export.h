// DXF output of faces (release 12, inches): a face of three or four corners as a 3DFACE
// with its hidden-edge flags, a larger one as a polyface mesh of its triangles whose inner
// edges are hidden; or the whole drawing.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/formats/faces.h"

namespace app {

bool exportDxf(const std::string& path, const std::vector<Face>& faces, std::string& error);
// The same from faces visited as they are written (twice: layers first, then the faces).
bool exportDxf(const std::string& path, const FaceSource& faces, std::string& error);
// The same with the layer names of the faces known (one pass over the faces); no layers: no
// faces.
bool exportDxf(const std::string& path, const FaceSource& faces, const std::set<std::string>& layers,
               std::string& error);

// The whole drawing: every entity DXF can carry (lines, arcs, circles, ellipses, polylines,
// curves as SPLINE, polygons), on its layer in its colour, base and height as elevation and
// thickness. Kinds it leaves out are named once each in skipped.
bool exportDrawingDxf(const std::string& path, host::Host& h, std::string& error,
                      std::vector<std::string>* skipped = nullptr);

}  // namespace app
