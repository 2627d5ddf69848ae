// The drawing in 3D as the page's face buffer, kept as the macro works: each face the macro
// adds goes into the buffer as it is added, so when the macro waits for the page again the
// buffer is only laid out, not read back from the drawing. Any other change to the drawing
// (an entity changed or erased, an undo) has it built again from the whole drawing when next
// asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/formats/faces.h"
#include "app/serve/face_buffer.h"
#include "host/host.h"

namespace app::serve {

class SceneFaces {
public:
    explicit SceneFaces(host::Host& h) : h_(h), reader_(h) {}

    // The macro has just added e, the host's last addition; firstOfRun: the first a run of the
    // macro adds, where the faces made last begin.
    void added(const entity& e, bool firstOfRun);
    // The drawing's own 3D polygons, slabs and 3D lines first, then the faces the macro added,
    // those of the last run that added any marked as made last.
    std::string buffer();

private:
    bool current() const;
    void rebuild();

    host::Host& h_;
    std::optional<FaceBufferBuilder> built_;
    std::vector<std::vector<point>> lines_;  // the drawing's own 3D lines
    uint64_t revision_ = 0;                  // the drawing's, as built or last fed
    size_t additions_ = 0;                   // the host's additions, as built or last fed
    size_t lastRunFrom_ = SIZE_MAX;          // the first addition of the last run that added
    MadeFaceReader reader_;
    Face face_;
};

}  // namespace app::serve
