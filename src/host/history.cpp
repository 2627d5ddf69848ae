// The undo history's steps and how they are taken back and done again.
#include "host/history.h"

#include <cstring>

namespace host {

namespace {

// Keeps undo and redo as steps made of entity images and runs of slots. beforeChange stores how an
// older entity looked, and commit compares those images with the drawing and packs the real
// differences, with the new live slots, into a step on done_. undo moves the last step to undone_,
// first saving the state it replaces so that redo can put it back. base_ and addedBase_ mark where
// uncommitted changes start, and applying_ keeps undo and redo from being recorded themselves.
// Settings attributes are left out of comparisons and carried over on a restore.
bool sameVertices(const std::vector<StoredVertex>& a, const std::vector<StoredVertex>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i].pnt, &b[i].pnt, sizeof(point)) != 0 || a[i].bulge != b[i].bulge ||
            a[i].hidden != b[i].hidden || a[i].addr.page != b[i].addr.page || a[i].addr.ofs != b[i].addr.ofs)
            return false;
    return true;
}

// The texts are compared up to their terminator, so leftover bytes behind it don't count; rl and
// pnt are compared byte for byte.
bool sameAttribute(const attrib& a, const attrib& b) {
    return a.atrtype == b.atrtype && std::strncmp(a.name, b.name, sizeof a.name) == 0 && a.ival == b.ival &&
           std::memcmp(&a.rl, &b.rl, sizeof a.rl) == 0 && std::memcmp(&a.pnt, &b.pnt, sizeof a.pnt) == 0 &&
           std::strncmp(a.str, b.str, sizeof a.str) == 0 && a.addr.page == b.addr.page && a.addr.ofs == b.addr.ofs;
}

}  // namespace

History::History(Drawing& drawing, AddedEntities& added) : drawing_(drawing), added_(added) {}

void History::record() {
    if (recording_) return;
    recording_ = true;
    drawing_.watchChanges(this);
    base_ = drawing_.slotCount();
    addedBase_ = added_.size();
    touched_.clear();
}

// Only the first change to a slot since the last commit is kept, because undo needs the state
// before all of them. Slots from base_ on need no image: undo erases them.
void History::beforeChange(size_t slot) {
    if (!recording_ || applying_ || slot >= base_ || touched_.count(slot) != 0) return;
    touched_.emplace(slot, drawing_.image(slot));
}

// An entity both added and erased since the last commit doesn't count, nor does one changed and
// then put back as it was.
bool History::pending() const {
    if (!recording_) return false;
    for (size_t i = base_; i < drawing_.slotCount(); ++i)
        if (drawing_.ownedByDrawing(i) && drawing_.liveSlot(i)) return true;
    for (const auto& [slot, before] : touched_)
        if (!sameBesidesSettings(before, drawing_.image(slot))) return true;
    return false;
}

// A comparison over zero characters matches every name, so without the first test an empty prefix
// would make all attributes settings.
bool History::isSetting(const attrib& a) const {
    return !settingsPrefix_.empty() && std::strncmp(a.name, settingsPrefix_.c_str(), settingsPrefix_.size()) == 0;
}

bool History::sameBesidesSettings(const EntityImage& a, const EntityImage& b) const {
    if (a.live != b.live || a.group != b.group || !sameVertices(a.vertices, b.vertices)) return false;
    // Both were read into zeroed records, so their bytes compare.
    if (std::memcmp(&a.ent, &b.ent, sizeof a.ent) != 0) return false;
    // Settings may sit anywhere in either list, so they are filtered out first; the remaining
    // attributes must match in number and order.
    std::vector<const attrib*> x, y;
    for (const attrib& t : a.attributes)
        if (!isSetting(t)) x.push_back(&t);
    for (const attrib& t : b.attributes)
        if (!isSetting(t)) y.push_back(&t);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!sameAttribute(*x[i], *y[i])) return false;
    return true;
}

EntityImage History::withCurrentSettings(const EntityImage& im) const {
    EntityImage out = im;
    out.attributes.clear();
    for (const attrib& a : im.attributes)
        if (!isSetting(a)) out.attributes.push_back(a);
    for (const attrib& a : drawing_.attributes(Drawing::slotAddress(im.slot)))
        if (isSetting(a)) out.attributes.push_back(a);
    return out;
}

void History::commit() {
    if (!recording_) return;
    Step step;
    const size_t end = drawing_.slotCount();
    for (size_t i = base_; i < end; ++i) {
        if (!drawing_.ownedByDrawing(i) || !drawing_.liveSlot(i)) continue;
        // Neighbouring slots join into one run: live slots 10, 11 and 13 become {10, 2} and {13,
        // 1}.
        if (!step.added.empty() && step.added.back().first + step.added.back().count == i) ++step.added.back().count;
        else step.added.push_back({i, 1});
    }
    for (auto& [slot, before] : touched_)
        if (!sameBesidesSettings(before, drawing_.image(slot))) step.before.push_back(std::move(before));
    touched_.clear();
    // Must be read before addedBase_ moves on below, as undo cuts the added list back to this
    // length.
    step.addedFrom = addedBase_;
    base_ = end;
    addedBase_ = added_.size();
    // The bases have moved on by now, but the undone steps survive, so a change to settings alone
    // doesn't cost the user a redo.
    if (step.added.empty() && step.before.empty()) return;
    // Ids are not reused after an undo, so a new step never gets the revision of a dropped one and
    // modified() can tell them apart.
    step.id = nextId_++;
    done_.push_back(std::move(step));
    undone_.clear();
}

StepSummary History::summary(const Step& s) const {
    StepSummary out;
    for (const SlotRun& r : s.added) out.added += r.count;
    out.changed = s.before.size();
    return out;
}

std::optional<StepSummary> History::undo() {
    commit();
    if (done_.empty()) return std::nullopt;
    Step step = std::move(done_.back());
    done_.pop_back();
    applying_ = true;
    // Later steps are undone already, so the step's entries are the added list's last ones.
    for (size_t i = step.addedFrom; i < added_.size(); ++i) step.addedEntries.push_back(added_.address(i));
    added_.truncate(step.addedFrom);
    step.after.clear();
    step.lists.clear();
    for (auto it = step.before.rbegin(); it != step.before.rend(); ++it) {
        // The image is taken before the restore overwrites it. after ends up in the reverse order
        // of before, and redo walks it backwards.
        step.after.push_back(drawing_.image(it->slot));
        drawing_.restore(withCurrentSettings(*it));
    }
    for (auto r = step.added.rbegin(); r != step.added.rend(); ++r)
        for (size_t k = r->count; k-- > 0;) {
            const size_t slot = r->first + k;
            const lgl_addr a = Drawing::slotAddress(slot);
            // The lists are copied before the erase, because redo writes them back once the slot
            // is revived.
            Lists l{slot, drawing_.vertices(a), drawing_.attributes(a)};
            if (!l.vertices.empty() || !l.attributes.empty()) step.lists.push_back(std::move(l));
            drawing_.erase(a);
        }
    applying_ = false;
    base_ = drawing_.slotCount();
    addedBase_ = added_.size();
    const StepSummary out = summary(step);
    undone_.push_back(std::move(step));
    return out;
}

std::optional<StepSummary> History::redo() {
    // Refused while real changes are pending, since the step's images describe the drawing without
    // them.
    if (undone_.empty() || pending()) return std::nullopt;
    commit();  // drops what is pending but made no step
    Step step = std::move(undone_.back());
    undone_.pop_back();
    applying_ = true;
    // Added entities come back first, then their vertices and attributes, then the older entities'
    // changed state.
    for (const SlotRun& r : step.added)
        for (size_t k = 0; k < r.count; ++k) drawing_.revive(r.first + k);
    for (const Lists& l : step.lists) {
        EntityImage im = drawing_.image(l.slot);
        im.vertices = l.vertices;
        im.attributes = l.attributes;
        drawing_.restore(im);
    }
    for (auto it = step.after.rbegin(); it != step.after.rend(); ++it) drawing_.restore(withCurrentSettings(*it));
    for (const lgl_addr& a : step.addedEntries) added_.push(a);
    // undo appends to this list without clearing it, so entries left here would be pushed twice by
    // a later redo.
    step.addedEntries.clear();
    applying_ = false;
    addedBase_ = added_.size();
    const StepSummary out = summary(step);
    done_.push_back(std::move(step));
    return out;
}

}  // namespace host
