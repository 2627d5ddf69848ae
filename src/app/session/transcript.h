// The session transcript: JSON lines, one event each, in the order they happened — the
// menu after every call of Main, message boxes, file choosers, dialogs, beeps, entities
// added, groups closed and the end. Keys keep the order of the format ("t" first).
// Events are written as they happen when the transcript streams to a file.
//
// A transcript streamed in compact form keeps its additions as numbers (no text to make while
// the macro works), polygons only as their addresses, a run of consecutive ones as its first
// and count (the drawing keeps their fields, and what a polygon was before it is written over
// is kept beside), and its other events as their lines;
// expandTranscript writes it out as the JSON lines when someone asks for them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "platform/operator.h"

namespace app {

class OutputFile;
class AdditionText;

enum class TranscriptForm { Text, Compact };

class Transcript : public host::HostListener, public platform::PlatformListener {
public:
    // Listens to the host and the platform from construction to destruction; keeps the
    // events in text().
    explicit Transcript(host::Host& h);
    // The same, each event written to out as it happens (text() stays empty).
    Transcript(host::Host& h, OutputFile& out, TranscriptForm form = TranscriptForm::Text);
    ~Transcript() override;
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    void menu(int32_t state);
    void end(int32_t result);
    // A line of the script that failed (an addition to the events; see docs/transcript.md).
    void failure(int line, const std::string& message);

    const std::string& text() const { return text_; }
    // Writes out what a compact transcript still holds back (the last run of polygons
    // added), so that the file holds every event so far.
    void flush();
    // The menu after the first call of Main, when there was one.
    const std::optional<host::Menu>& firstMenu() const { return firstMenu_; }

    void entityAdded(const entity& e) override;
    void beforeRewrite(const lgl_addr& addr) override;
    void groupClosed() override;
    // Something the macro made all the same but warned about (see docs/transcript.md).
    void warning(const std::string& text) override;
    void undone(const host::StepSummary& s) override;
    void redone(const host::StepSummary& s) override;
    // The drawing written to path (an addition to the events; see docs/transcript.md).
    void saved(const std::string& path);
    void message(const platform::MessageRequest& r, platform::ModalResult answer) override;
    void fileChosen(const platform::FileRequest& r, const std::optional<std::string>& path) override;
    void dialog(const std::string& formName, platform::ModalResult result) override;
    void beep(unsigned sound) override;
    void shellOpen(const std::string& path) override;
    bool watchesDisplay() const override { return false; }

    // An entity added, as its event says it: address, kind, the points that place it and the
    // drawn flag of the edge from each (-1 for kinds without).
    struct Addition {
        lgl_addr addr{};
        int32_t kind = 0;
        std::vector<point> points;
        std::vector<int8_t> edges;
    };

private:
    void emit(const nlohmann::ordered_json& event);
    void emitLine(std::string_view line);
    void writeAddition(char tag, const Addition& a);  // as a compact record
    void writeReferences();                           // the run of polygons held back
    struct References {  // polygons added at page:first, page:first+1, …
        int32_t page = 0, first = 0;
        uint32_t count = 0;
    };
    host::Host& host_;
    OutputFile* out_ = nullptr;
    bool compact_ = false;
    std::string text_, record_;
    std::optional<host::Menu> firstMenu_;
    Addition addition_;
    References references_;
    std::unique_ptr<AdditionText> additionText_;
};

// The JSON lines of the first size bytes of a transcript streamed in compact form to path,
// written to out; false with the reason in error.
// The polygons it refers to are read from drawing, the one it was made from.
bool expandTranscript(const host::Drawing& drawing, const std::string& path, size_t size, OutputFile& out,
                      std::string& error);

// The menu as a transcript event (also what the terminal session shows).
nlohmann::ordered_json menuEvent(const host::Menu& menu, int32_t state);
// Button names of a message box, in the order OK, Cancel, Yes, No.
nlohmann::ordered_json buttonNames(unsigned buttons);
// A message box's type as events name it: "warning", "error", "information", "confirmation".
const char* messageTypeName(platform::MsgType type);

}  // namespace app
