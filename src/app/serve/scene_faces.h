// The drawing in 3D as the page's face buffer, kept from one wait of the macro to the next:
// when the macro waits for the page, the faces it added since it last waited are read from the
// drawing and added to the buffer by a thread of the buffer's own, which then lays the buffer
// out, while the session answers the page. The session thread does nothing for each face; it
// leaves the drawing to that thread until the thread is done with it (quiet()), before the
// session acts again. Any other change to the drawing (an entity changed or erased, an undo)
// has the buffer built again from the whole drawing when next asked for.
#pragma once

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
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
    explicit SceneFaces(host::Host& h) : h_(h) {}
    ~SceneFaces();
    SceneFaces(const SceneFaces&) = delete;
    SceneFaces& operator=(const SceneFaces&) = delete;

    // The macro has just added its latest entity; firstOfRun: the first a run of the macro
    // adds, where the faces made last begin.
    void added(bool firstOfRun);

    // The laid-out buffer and how many faces it holds.
    struct LaidOut {
        size_t faces = 0;
        std::shared_ptr<const std::string> bytes;
    };
    // The drawing's own 3D polygons, slabs and 3D lines first, then the faces the macro added,
    // those of the last run that added any marked as made last; laid out by the thread. A
    // failure (running out of memory) comes as the future's exception.
    std::shared_future<LaidOut> buffer();
    // Waits until the thread no longer reads the drawing: before anything changes it.
    void quiet();

private:
    // What the thread is handed: the additions from `from` on to read from the drawing (the
    // one at `lastFrom`, if among them, starts the faces made last), then the layout.
    struct Job {
        size_t from = 0, lastFrom = SIZE_MAX;
        std::promise<LaidOut> layout;
    };
    void rebuild();
    void work();

    host::Host& h_;
    std::optional<FaceBufferBuilder> built_;
    std::vector<std::vector<point>> lines_;  // the drawing's own 3D lines
    host::Host::Mark mark_;                  // the drawing as the buffer was last brought up to date
    size_t lastRunFrom_ = SIZE_MAX;          // the first addition of the last run that added

    // job_ and everything above but h_ belong to the thread while busy_.
    std::optional<Job> job_;
    bool busy_ = false, closing_ = false;
    bool lost_ = false;  // the thread could not add the faces (out of memory)
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::thread thread_;
};

}  // namespace app::serve
