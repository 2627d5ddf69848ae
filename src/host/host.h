// The host: one object holding the drawing, the menu, the pending input request, the
// settings records and the folders. The host operations (dcal.h) act on the current Host,
// reached through one process-wide pointer, as the real host is one process.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/added_entities.h"
#include "host/drawing.h"
#include "host/face_budget.h"
#include "host/history.h"
#include "host/input_record.h"
#include "host/records.h"

namespace host {

struct Label {
    std::string text;
    std::string hint;
    bool hasState = false;  // set by Lblsett: shows on/off
    bool on = false;
    int32_t style = 0;      // set by lblsettf
};

struct Menu {
    std::array<Label, 20> labels;  // slot 1 is labels[0]
    std::string title, prompt, error;
    bool shown = false;            // lblson was called
};

enum class RequestKind { None, Point, PointP, Distance, Integer, Angle, GetDis, Real, HostKey };

// The input the macro asked for last.
struct Request {
    RequestKind kind = RequestKind::None;
    int32_t arg1 = 0, arg2 = 0;    // getpointp's two integers; callDGetReal's precision in arg1
    inputRec* input = nullptr;     // the macro's input record
    double* realTarget = nullptr;  // distance, real and angle requests
    int32_t* intTarget = nullptr;  // integer requests
    int32_t code = 0;              // the request code given to the macro
};

// What the host shows besides the menu. The entity drawn is lent for the call only: one
// comes for every face a sweep makes, and an entity is several kilobytes.
struct DisplayEvent {
    enum Kind { Draw, DrawDl, RubberBox, RubberLine, Drag, RubberOrigin, HostKey } kind;
    const entity* drawn = nullptr;  // Draw, DrawDl
    int32_t mode = 0;
    bool on = false;       // RubberBox, RubberLine
    point p1{}, p2{};      // RubberOrigin (p1), Drag (p1, p2)
    int32_t key = 0;       // HostKey
};

// A display event as the host's log keeps it (for tests and renders): with its own copy of
// the entity drawn, drawn left null.
struct DisplayRecord : DisplayEvent {
    entity ent{};
};

// Observers of what the macro does to the host (the transcript uses them). One that does
// not watch the display says so, and drawing stays free while nobody else does.
struct HostListener {
    virtual ~HostListener() = default;
    virtual void entityAdded(const entity&) {}
    // An entity's stored fields are about to be written over (a change, or undo putting it back).
    virtual void beforeRewrite(const lgl_addr&) {}
    virtual void groupClosed() {}
    virtual void undone(const StepSummary&) {}
    virtual void redone(const StepSummary&) {}
    virtual void display(const DisplayEvent&) {}
    virtual void warning(const std::string&) {}
    virtual bool watchesDisplay() const { return true; }
};

class Host {
public:
    Host();

    Drawing& drawing() { return drawing_; }
    const Drawing& drawing() const { return drawing_; }
    Menu& menu() { return menu_; }
    const Menu& menu() const { return menu_; }
    Request& request() { return request_; }

    // The raw settings records (byte offsets in settings_records.h).
    uint8_t* globalSettings() { return pgsv_.data(); }   // PGSv
    uint8_t* savedSettings() { return pgsave_.data(); }  // PGSavevar

    // Folders below home: symbols/, macros/, support/ (created on demand). The home is kept
    // absolute and normal (links resolved, no closing '/'), so one folder is always named
    // the same; false, leaving the home as it was, when it is too long for the host's
    // 255-character paths with the files the macro keeps there (longestHome).
    bool setHome(const std::string& dir, std::string* error = nullptr);
    static constexpr size_t longestHome = 223;  // 255 less "/support/quillmoor/quillmoor.ini"
    const std::string& home() const { return home_; }
    std::string folder(int which) const;                  // getpath's numbering

    double missDistance = 8;            // ent_near's reach in drawing units
    bool layerSearch = false;           // the host's layer-search switch
    int32_t localSize = 0;              // what SetLocalSize was told
    std::string macroFailure;           // what host_macro_failed was told first; empty: none
    uint64_t faceBudget = defaultFaceBudget();  // what host_face_budget gives the macro
    std::array<int32_t, 16> currentState{};  // CurrentState's record
    bool rubberBox = false, rubberLine = false;  // GetSetRubbx, GetSetRubln
    // Display events are logged only while recordDisplay is on (tests and renders that read
    // the log turn it on); listeners hear them whenever there are any. With neither, drawing
    // costs nothing.
    bool recordDisplay = false;
    std::vector<DisplayRecord> displayLog;  // display events while recording, in order
    bool watchingDisplay() const { return recordDisplay || !displayListeners_.empty(); }
    AddedEntities added{drawing_};      // every entity the macro added, in order
    History history{drawing_, added};   // undo and redo of what the macro did to the drawing

    // Where the drawing stood: its revision and how many entities the macro had added.
    struct Mark {
        uint64_t revision = 0;
        size_t additions = 0;
        bool operator==(const Mark&) const = default;
    };
    Mark mark() const { return {drawing_.revision(), added.size()}; }
    // Whether every change to the drawing since m was an entity the macro added (each
    // addition is one change of the drawing's).
    bool onlyAddedSince(const Mark& m) const {
        return added.size() >= m.additions && drawing_.revision() - m.revision == added.size() - m.additions;
    }

    // The history's undo and redo, told to the listeners; nothing when there is no step.
    std::optional<StepSummary> undo();
    std::optional<StepSummary> redo();

    void addListener(HostListener* l);
    void removeListener(HostListener* l);
    void notifyAdded(const entity& e);
    void notifyGroup();
    void notifyWarning(const std::string& text);
    void notifyDisplay(const DisplayEvent& ev);

    // Angle handles for the input record (see input_record.h).
    uint32_t handleFor(double* target);
    double* resolve(uint32_t handle) const;

private:
    Drawing drawing_;
    Menu menu_;
    Request request_;
    std::array<uint8_t, 2048> pgsv_{};
    std::array<uint8_t, 2048> pgsave_{};
    std::string home_;
    std::vector<HostListener*> listeners_;
    std::vector<HostListener*> displayListeners_;  // those of listeners_ that watch the display
    std::vector<double*> handles_;
};

// The current host; the host operations act on it. Never null while the macro runs.
Host& current();
void setCurrent(Host* h);

}  // namespace host
