// A test fixture that drives the macro's Main exactly as the host does: size request,
// zero-filled record, first call, one call per input answered through the host, finish.
// A scripted operator answers the macro's boxes and dialogs; beeps, messages and dialogs are
// recorded, and the menu, prompt, error line and added entities can be read. The host and
// the operator are process-wide: use one driver at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/operator.h"
#include "shell/macro_state.h"

class MacroDriver : public platform::PlatformListener {
public:
    MacroDriver();   // a host with a temporary home and a scripted operator, both current
    ~MacroDriver() override;
    MacroDriver(const MacroDriver&) = delete;
    MacroDriver& operator=(const MacroDriver&) = delete;

    host::Host& host() { return host_; }
    platform::ScriptedOperator& op() { return op_; }

    // The host's loop, one call of Main each.
    int32_t size();                       // actSize; gives what SetLocalSize was told
    int32_t start();                      // size, a zero-filled record of that size, actFirst
    int32_t call(int32_t action);         // one raw call with the current record
    int32_t point(double x, double y, double z = 0);  // answers a point request, actAgain
    int32_t key(int32_t code);            // a key at a point request or ending a value entry
    int32_t key(const std::string& name); // "F1".."F0", "S1".."S0"
    int32_t type(const std::string& text);  // text at a distance/real/integer/angle request
    int32_t resumeHostKey();              // the host handles a handed-over key, then actAgain
    int32_t finish();                     // actFinish until Main gives 0
    int32_t result() const { return result_; }

    bool hasRecord() const { return record_ != nullptr; }
    MacroState& state() { return *record_; }
    host::RequestKind request() { return host_.request().kind; }

    // The menu as the host shows it.
    const std::string& title() const { return host_.menu().title; }
    const std::string& prompt() const { return host_.menu().prompt; }
    const std::string& error() const { return host_.menu().error; }
    const host::Label& label(const std::string& keyName) const;
    static int32_t keyCode(const std::string& keyName);
    static int32_t slotOf(const std::string& keyName);

    // What happened at the platform since the driver was made.
    std::vector<unsigned> beeps;
    std::vector<platform::MessageRequest> messages;
    std::vector<std::string> dialogs;
    const host::AddedEntities& added() const { return host_.added; }
    void answerMessage(platform::ModalResult r, const std::string& mustContain = "");
    void answerFile(std::optional<std::string> path);

    // Drawing helpers.
    lgl_addr addLine(::point a, ::point b);
    lgl_addr addEntity(entity& ent);

    const std::string& home() const { return home_; }

    void message(const platform::MessageRequest& r, platform::ModalResult) override { messages.push_back(r); }
    void dialog(const std::string& name, platform::ModalResult) override { dialogs.push_back(name); }
    void beep(unsigned sound) override { beeps.push_back(sound); }

private:
    int32_t again();
    std::string home_;
    host::Host host_;
    platform::ScriptedOperator op_;
    MacroState* record_ = nullptr;
    int32_t recordSize_ = 0;
    int32_t result_ = 0;
};
