// What the browser host's session thread owns: the macro session on the host, its
// transcript, the browser operator, and what the page shows besides the menu — the
// entities the macro highlights, the rubber band's origin, beeps and the modeless windows.
// Only the session thread touches it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/session/macro_session.h"
#include "app/formats/output_file.h"
#include "app/serve/browser_operator.h"
#include "app/serve/reply.h"
#include "app/serve/scene_faces.h"
#include "app/session/transcript.h"
#include "host/host.h"
#include "platform/operator.h"

namespace app::serve {

using AddressKey = std::pair<int32_t, int32_t>;

// A line the macro drew on the display without adding it to the drawing (the traced path
// and its offset): its plan outline and whether it is drawn dashed.
struct SketchLine {
    std::vector<std::vector<Point2D>> lines;
    bool dashed = false;
};
// The same outline (line types aside).
bool sameSketchLine(const SketchLine& a, const SketchLine& b);

class Session : public host::HostListener, public platform::PlatformListener {
public:
    // With a transcript file, the transcript's events go to it as they happen (a sweep's
    // events would not fit in memory); without, they are kept in memory.
    Session(host::Host& h, MainFunction main, BrowserOperator::Serve serve, const std::string& transcriptFile = {});
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Makes the operator the current one and starts the macro (its first call).
    bool start(std::string& error);
    // A fresh run of the macro on the drawing as it is now, once the last one has ended.
    bool restart(std::string& error);
    // Sends the finish action while the macro still runs.
    void finish();
    // After a call: once the macro has ended, the transcript gets its end event (once a run).
    void noteEnd();

    // The transcript so far as a download named name.
    Reply transcriptReply(const std::string& name);

    host::Host& host;
    MainFunction main;
private:
    std::unique_ptr<OutputFile> transcriptFile_;
public:
    Transcript transcript;
    BrowserOperator op;
    std::unique_ptr<MacroSession> macro;

    std::string drawingFile;             // where `save` writes: the file opened, or last saved as
    uint64_t calls = 0;                  // calls of Main so far
    uint64_t beeps = 0;
    std::set<AddressKey> highlighted;    // drawn highlighted and not redrawn since
    point rubberOrigin{};
    std::optional<point> lastPoint;      // the last point given at a point request
    // Drawn and not yet erased, in drawing order; sketchChanges counts what changed it.
    std::vector<SketchLine> sketch;
    uint64_t sketchChanges = 0;
    SceneFaces sceneFaces{host};         // the drawing in 3D for the page
    std::vector<uintptr_t> windows;      // modeless forms shown, by handle, in showing order
    // Documents the macro asked to open (the manual), first first: the page opens each in a
    // tab of its own and fetches the nth (from 1).
    std::vector<std::string> opened;

    // The name the page knows a form by: random, so that no one can guess it from the
    // toolkit's handles; the same while the form lives.
    const std::string& windowId(uintptr_t handle);

    // A command calls this once it has checked its request and is about to act: from then
    // on its answer is the state whenever the session next waits for the page, even when
    // that is inside a modal the action opened.
    std::function<void()> commit;

    // Told of every entity the macro adds (the worker's progress count).
    std::function<void()> onAdded;

    void entityAdded(const entity& e) override;
    void display(const host::DisplayEvent& ev) override;
    void beep(unsigned sound) override;
    void formShown(platform::Form& form) override;
    void formClosed(platform::Form& form) override;
    void shellOpen(const std::string& path) override { opened.push_back(path); }

private:
    void newMacroSession();
    void drawSketch(const entity& e, int32_t mode);
    bool endWritten_ = false;
    std::map<uintptr_t, std::string> windowIds_;
    uint64_t lastAddCall_ = UINT64_MAX;
    // The look of the macro's latest addition while the drawing has not changed since: the
    // macro draws each entity it adds, and the drawing need not be asked for it.
    struct Look {
        lgl_addr addr{-1, -1};
        int32_t color = 0, ltype = 0;
        uint64_t revision = 0;
    } lastAdded_;
    bool lookOf(const lgl_addr& addr, int32_t& color, int32_t& ltype) const;
    uint64_t downloads_ = 0;  // of the transcript, each written to a file of its own
};

}  // namespace app::serve
