// Pictures of a session: the drawing in plan on the left (every entity kind, with the
// drawing's axes and a scale bar in its units), the faces the macro made in an
// isometric flat-shaded view on the right (far faces painted first, so hidden faces are
// covered), each framed to fit, with a legend below.
#pragma once

#include <string>
#include <vector>

#include "app/formats/faces.h"
#include "host/host.h"

namespace app {

struct PictureSize {
    int width = 1200;
    int height = 640;
};

bool renderPng(const std::string& path, host::Host& h, const std::vector<Face>& made, std::string& error,
               PictureSize size = {});

}  // namespace app
