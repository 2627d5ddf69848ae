// The undo history: what the drawing's entities went through, kept as steps that can be
// taken back and done again. A step is everything between two commits — the host program
// commits after every call of Main, so one step is what one input to the macro did (a whole
// sweep with all its path groups). Attributes the macro keeps its settings in stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/added_entities.h"
#include "host/drawing.h"

namespace host {

// What one step did: entities it added (of those still there when it ended), and entities
// that were there before it which it changed or erased.
struct StepSummary {
    size_t added = 0;
    size_t changed = 0;
};

class History : public ChangeWatcher {
public:
    History(Drawing& drawing, AddedEntities& added);
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // From now on changes are kept; the drawing as it is now is as far back as undo goes and
    // counts as saved. Again while recording: nothing happens.
    void record();
    bool recording() const { return recording_; }
    // The changes since the last commit become one step (none: no step); a new step drops
    // the steps that were undone.
    void commit();
    // Takes the last step back (after committing what is pending); nothing when there is none.
    std::optional<StepSummary> undo();
    // Does the last step taken back again.
    std::optional<StepSummary> redo();
    bool canUndo() const { return !done_.empty() || pending(); }
    bool canRedo() const { return !undone_.empty() && !pending(); }

    // The drawing's revision: one number for each state the steps lead to (0: as recorded).
    uint64_t revision() const { return done_.empty() ? 0 : done_.back().id; }
    void markSaved() { commit(), saved_ = revision(); }
    bool modified() const { return pending() || revision() != saved_; }

    // Attributes whose names begin with this (case as written) are settings: a step that
    // only changed them is no step, and undo leaves them as they are.
    void setSettingsPrefix(std::string prefix) { settingsPrefix_ = std::move(prefix); }

    void beforeChange(size_t slot) override;

private:
    struct SlotRun {
        size_t first, count;
    };
    // An added entity's own lists, taken when undo erases it.
    struct Lists {
        size_t slot;
        std::vector<StoredVertex> vertices;
        std::vector<attrib> attributes;
    };
    struct Step {
        uint64_t id = 0;
        std::vector<SlotRun> added;      // slots of entities added and still there
        std::vector<EntityImage> before;  // entities there before, as they were
        std::vector<EntityImage> after;   // the same, as the step left them (taken at undo)
        std::vector<Lists> lists;         // taken at undo
        size_t addedFrom = 0;             // its first entry in the added list
        std::vector<lgl_addr> addedEntries;  // the added list's entries it took back
    };
    bool pending() const;
    bool isSetting(const attrib& a) const;
    bool sameBesidesSettings(const EntityImage& a, const EntityImage& b) const;
    // The image with the settings attributes the slot holds now in place of its own.
    EntityImage withCurrentSettings(const EntityImage& im) const;
    StepSummary summary(const Step& s) const;

    Drawing& drawing_;
    AddedEntities& added_;
    bool recording_ = false, applying_ = false;
    size_t base_ = 0, addedBase_ = 0;      // where the pending changes start
    std::map<size_t, EntityImage> touched_;  // pending: entities there before, as they were
    std::vector<Step> done_, undone_;
    uint64_t nextId_ = 1, saved_ = 0;
    std::string settingsPrefix_;
};

}  // namespace host
