// The session thread's objects.
#include "app/serve/session.h"

#include <algorithm>

#include "app/formats/faces.h"
#include "app/plan_drawing.h"
#include "app/serve/access.h"
#include "host/settings_records.h"
#include "platform/form.h"

namespace app::serve {

namespace {

std::unique_ptr<OutputFile> openTranscript(const std::string& path) {
    return path.empty() ? nullptr : std::make_unique<OutputFile>(path);
}

}  // namespace

Session::Session(host::Host& h, MainFunction m, BrowserOperator::Serve serve, const std::string& transcriptFile)
    : host(h),
      main(m),
      transcriptFile_(openTranscript(transcriptFile)),
      transcript(transcriptFile_ ? Transcript(h, *transcriptFile_, TranscriptForm::Compact) : Transcript(h)),
      op(std::move(serve)) {
    host.addListener(this);
    platform::addPlatformListener(this);
}

Session::~Session() {
    host.removeListener(this);
    platform::removePlatformListener(this);
    platform::setOperator(nullptr);
}

void Session::newMacroSession() {
    endWritten_ = false;
    macro = std::make_unique<MacroSession>(host, main);
    macro->afterCall = [this](int32_t) {
        ++calls;
        transcript.menu(macro->state());
    };
}

bool Session::start(std::string& error) {
    platform::setOperator(&op);
    newMacroSession();
    return macro->start(error);
}

bool Session::restart(std::string& error) {
    if (macro && macro->running()) return error = "the macro is still running", false;
    highlighted.clear();
    sketch.clear();
    ++sketchChanges;
    newMacroSession();
    return macro->start(error);
}

void Session::finish() {
    if (macro && macro->running()) macro->call(1);
    noteEnd();
}

void Session::noteEnd() {
    if (!macro || macro->running() || endWritten_) return;
    transcript.end(macro->lastResult());
    endWritten_ = true;
}

bool sameSketchLine(const SketchLine& a, const SketchLine& b) {
    const auto samePiece = [](const std::vector<Point2D>& p, const std::vector<Point2D>& q) {
        return std::equal(p.begin(), p.end(), q.begin(), q.end(),
                          [](const Point2D& u, const Point2D& v) { return u.x == v.x && u.y == v.y; });
    };
    return std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(), b.lines.end(), samePiece);
}

// An entity that is not in the drawing is drawn on the display only (mode 1) and taken off
// it by drawing it again in mode 0. The page shows what is on the display, up to a bound.
void Session::drawSketch(const entity& e, int32_t mode) {
    constexpr size_t kMostSketchLines = 20000;
    SketchLine line{app::planLines(e), e.ltype != 1};
    if (line.lines.empty()) return;
    if (mode == 0) {
        // The last drawing of the same line is the one an erase takes back, whatever its
        // line type (a dashed line is erased with a plain one).
        const auto it = std::find_if(sketch.rbegin(), sketch.rend(),
                                     [&](const SketchLine& l) { return sameSketchLine(l, line); });
        if (it == sketch.rend()) return;
        sketch.erase(std::next(it).base());
    } else {
        if (sketch.size() >= kMostSketchLines) sketch.erase(sketch.begin());
        sketch.push_back(std::move(line));
    }
    ++sketchChanges;
}

// A highlight is the entity drawn (mode 1, with the host's highlight byte set) in other
// than its own colour or line type; the same drawing in its own ones takes it back.
void Session::display(const host::DisplayEvent& ev) {
    if (ev.kind == host::DisplayEvent::RubberOrigin) rubberOrigin = ev.p1;
    if ((ev.kind != host::DisplayEvent::Draw && ev.kind != host::DisplayEvent::DrawDl) || !ev.drawn) return;
    const entity& drawn = *ev.drawn;
    int32_t color = 0, ltype = 0;
    if (!lookOf(drawn.addr, color, ltype)) {
        drawSketch(drawn, ev.mode);
        return;
    }
    if (ev.kind != host::DisplayEvent::Draw || ev.mode != 1) return;
    if (host.savedSettings()[pgsavevar::highlightDraw] == 0) return;
    const AddressKey key{drawn.addr.page, drawn.addr.ofs};
    if (drawn.color != color || drawn.ltype != ltype) highlighted.insert(key);
    else highlighted.erase(key);
}

bool Session::lookOf(const lgl_addr& addr, int32_t& color, int32_t& ltype) const {
    if (addr.page != lastAdded_.addr.page || addr.ofs != lastAdded_.addr.ofs ||
        host.drawing().revision() != lastAdded_.revision)
        return host.drawing().look(addr, color, ltype);
    color = lastAdded_.color, ltype = lastAdded_.ltype;
    return true;
}

// The entity as added is the entity as stored.
void Session::entityAdded(const entity& e) {
    lastAdded_ = {e.addr, e.color, e.ltype, host.drawing().revision()};
    sceneFaces.added(calls != lastAddCall_);
    lastAddCall_ = calls;
    if (onAdded) onAdded();
}

Reply Session::transcriptReply(const std::string& name) {
    Reply r;
    if (transcriptFile_) {
        // Written out as its lines beside the compact one, sent, and gone once sent.
        const auto failed = [] { return Reply::error(500, "the transcript could not be written to its file"); };
        transcript.flush();
        if (!transcriptFile_->ok()) return failed();
        const size_t size = transcriptFile_->sync();
        const std::string path = transcriptFile_->path() + "." + std::to_string(++downloads_);
        std::string error;
        size_t textSize = 0;
        {
            OutputFile text(path);
            if (!expandTranscript(host.drawing(), transcriptFile_->tempPath(), size, text, error)) return failed();
            textSize = text.sync();
            if (!text.commit(error)) return failed();
        }
        r = Reply::fromFile(path, textSize, true);
        if (!r.file) return r;
    } else {
        r.body = transcript.text();
    }
    r.contentType = "application/x-ndjson";
    r.fileName = name;
    return r;
}

void Session::beep(unsigned) { ++beeps; }

void Session::formShown(platform::Form& form) {
    if (form.isModal()) return;
    std::erase(windows, form.handle());
    windows.push_back(form.handle());
}

void Session::formClosed(platform::Form& form) {
    std::erase(windows, form.handle());
    windowIds_.erase(form.handle());
}

const std::string& Session::windowId(uintptr_t handle) {
    auto [it, added] = windowIds_.try_emplace(handle);
    if (added) it->second = randomHex(16);
    return it->second;
}

}  // namespace app::serve
