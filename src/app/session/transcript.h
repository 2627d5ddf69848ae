// The session transcript: JSON lines, one event each, in the order they happened — the
// menu after every call of Main, message boxes, file choosers, dialogs, beeps, entities
// added, groups closed and the end. Keys keep the order of the format ("t" first).
// Events are written as they happen when the transcript streams to a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "platform/operator.h"

namespace app {

class OutputFile;

class Transcript : public host::HostListener, public platform::PlatformListener {
public:
    // Listens to the host and the platform from construction to destruction; keeps the
    // events in text().
    explicit Transcript(host::Host& h);
    // The same, each event written to out as it happens (text() stays empty).
    Transcript(host::Host& h, OutputFile& out);
    ~Transcript() override;
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    void menu(int32_t state);
    void end(int32_t result);
    // A line of the script that failed (an addition to the events; see docs/transcript.md).
    void failure(int line, const std::string& message);

    const std::string& text() const { return text_; }
    // The menu after the first call of Main, when there was one.
    const std::optional<host::Menu>& firstMenu() const { return firstMenu_; }

    void entityAdded(const entity& e) override;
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

private:
    // A point's text as "[x,y,z]", remembered for the corners that neighbouring faces share.
    struct PointText {
        point p{};
        uint8_t size = 0;
        char text[87];
    };
    void emit(const nlohmann::ordered_json& event);
    void emitLine(std::string_view line);
    void appendPoint(std::string& out, const point& p);
    host::Host& host_;
    OutputFile* out_ = nullptr;
    std::string text_, line_, edges_;
    std::optional<host::Menu> firstMenu_;
    std::vector<PointText> points_;
};

// The menu as a transcript event (also what the terminal session shows).
nlohmann::ordered_json menuEvent(const host::Menu& menu, int32_t state);
// Button names of a message box, in the order OK, Cancel, Yes, No.
nlohmann::ordered_json buttonNames(unsigned buttons);
// A message box's type as events name it: "warning", "error", "information", "confirmation".
const char* messageTypeName(platform::MsgType type);

}  // namespace app
