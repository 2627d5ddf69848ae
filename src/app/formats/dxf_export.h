// DXF output of faces (release 12, in the drawing's units: millimetres for a metric unit
// style, else inches, as $INSUNITS says): a face of three or four corners as a 3DFACE
// with its hidden-edge flags, a larger one as a polyface mesh of its triangles whose inner
// edges are hidden; or the whole drawing.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/formats/faces.h"

namespace app {

// The unit a DXF file is written in.
struct DxfUnits {
    int insunits = 1;                // $INSUNITS: 1 inches, 4 millimetres
    double perUnit = 1.0 / 32.0;     // file units per drawing unit
};
// Millimetres for the metric unit styles (3, 6, 7), inches for the others.
DxfUnits dxfUnitsFor(int32_t unitStyle);
// The unit style of the host's drawing.
DxfUnits dxfUnitsOf(host::Host& h);

bool exportDxf(const std::string& path, const std::vector<Face>& faces, std::string& error);
// The same from faces visited as they are written (twice: layers first, then the faces).
bool exportDxf(const std::string& path, const FaceSource& faces, std::string& error);
// The same with the layer names of the faces known (one pass over the faces); no layers: no
// faces.
bool exportDxf(const std::string& path, const FaceSource& faces, const std::set<std::string>& layers,
               std::string& error, DxfUnits units = {});

// The whole drawing: every entity DXF can carry (lines, arcs, circles, ellipses, polylines,
// curves as SPLINE, polygons), on its layer in its colour, base and height as elevation and
// thickness, in the drawing's unit (dxfUnitsOf). Kinds it leaves out are named once each in
// skipped.
bool exportDrawingDxf(const std::string& path, host::Host& h, std::string& error,
                      std::vector<std::string>* skipped = nullptr);

}  // namespace app
