// The session transcript: JSON lines, one event each, in the order they happened — the
// menu after every call of Main, message boxes, file choosers, dialogs, beeps, entities
// added, groups closed and the end. Keys keep the order of the format ("t" first).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "platform/operator.h"

namespace app {

class Transcript : public host::HostListener, public platform::PlatformListener {
public:
    // Listens to the host and the platform from construction to destruction.
    explicit Transcript(host::Host& h);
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
    void message(const platform::MessageRequest& r, platform::ModalResult answer) override;
    void fileChosen(const platform::FileRequest& r, const std::optional<std::string>& path) override;
    void dialog(const std::string& formName, platform::ModalResult result) override;
    void beep(unsigned sound) override;
    void shellOpen(const std::string& path) override;

private:
    void emit(const nlohmann::ordered_json& event);
    host::Host& host_;
    std::string text_;
    std::optional<host::Menu> firstMenu_;
};

// The menu as a transcript event (also what the terminal session shows).
nlohmann::ordered_json menuEvent(const host::Menu& menu, int32_t state);
// Button names of a message box, in the order OK, Cancel, Yes, No.
nlohmann::ordered_json buttonNames(unsigned buttons);

}  // namespace app
