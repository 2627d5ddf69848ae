// The drawing in 3D as the page's face buffer, kept as the macro works: each face the macro
// adds goes into the buffer as it is added, so when the macro waits for the page again the
// buffer is only laid out, not read back from the drawing. The session thread reads the faces
// from the drawing in batches; a thread of the buffer's own triangulates and quantizes each
// batch while the macro goes on. Any other change to the drawing
// (an entity changed or erased, an undo) has it built again from the whole drawing when next
// asked for.
#pragma once

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/formats/faces.h"
#include "app/serve/face_buffer.h"
#include "host/host.h"

namespace app::serve {

class SceneFaces {
public:
    explicit SceneFaces(host::Host& h) : h_(h), reader_(h) {}
    ~SceneFaces();
    SceneFaces(const SceneFaces&) = delete;
    SceneFaces& operator=(const SceneFaces&) = delete;

    // The macro has just added e, the host's last addition; firstOfRun: the first a run of the
    // macro adds, where the faces made last begin.
    void added(const entity& e, bool firstOfRun);
    // The drawing's own 3D polygons, slabs and 3D lines first, then the faces the macro added,
    // those of the last run that added any marked as made last.
    std::string buffer();

private:
    // Faces in a row: corners and drawn edges one after another, and the corners of each face
    // (kMarkLast: the faces made last start there).
    struct Batch {
        std::vector<point> pts;
        std::vector<uint8_t> edges;
        std::vector<int32_t> sizes;
        void clear() { pts.clear(), edges.clear(), sizes.clear(); }
    };
    static constexpr int32_t kMarkLast = -1;
    static constexpr size_t kBatchFaces = 4096;
    bool current() const;
    void rebuild();
    void hand();    // the batch gathered to the thread
    void settle();  // waits until the thread has added all it was handed
    void work();

    host::Host& h_;
    std::optional<FaceBufferBuilder> built_;
    std::vector<std::vector<point>> lines_;  // the drawing's own 3D lines
    uint64_t revision_ = 0;                  // the drawing's, as built or last fed
    size_t additions_ = 0;                   // the host's additions, as built or last fed
    size_t lastRunFrom_ = SIZE_MAX;          // the first addition of the last run that added
    MadeFaceReader reader_;
    Face face_;

    // gathered_ holds faces only while built_ does; handed_ and built_ belong to the thread
    // while busy_.
    Batch gathered_, handed_;
    bool busy_ = false, closing_ = false;
    bool lost_ = false;  // the thread could not add a batch (out of memory)
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::thread thread_;
};

}  // namespace app::serve
