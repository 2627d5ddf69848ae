// Trace menu, trace Z entries, offsets by point and by keyed distance, trace drawing.
#include "shell/trace_menus.h"

#include <cmath>
#include <string>

#include "geometry/offset.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "host/settings_records.h"
#include "settings/saved_vars.h"
#include "shell/extrusion_run.h"
#include "shell/macro_state.h"
#include "shell/menu_util.h"

namespace {

std::vector<TracePntsTyp>& picks() { return *ms().tracePicks; }

point at0(const Point2D& p) { return point{p.x, p.y, 0}; }

// The trace is shown in plan, whatever heights its points were typed with.
void drawSegment(entity& line, const point& a, const point& b, int32_t mode) {
    line.line.linpt1 = PointAtZ(a, 0);
    line.line.linpt2 = PointAtZ(b, 0);
    ent_draw(line, mode);
}
void drawSegment(entity& line, const Point2D& a, const Point2D& b, int32_t mode) {
    drawSegment(line, at0(a), at0(b), mode);
}

bool samePick(const Point2D& a, const Point2D& b) {
    return std::fabs(a.x - b.x) < 0.00001 && std::fabs(a.y - b.y) < 0.00001;
}

// Picks that meet in height too: a trace whose last pick stands above its first (a helix
// typed x,y,z) stays open.
bool samePickInSpace(const TracePntsTyp& a, const TracePntsTyp& b) {
    return samePick(a.pnt, b.pnt) && std::fabs(a.z - b.z) < 0.00001;
}

bool firstAndLastCoincide() { return samePickInSpace(picks().front(), picks().back()); }

// The line the traced lines are drawn with: the pick lines plain, the offset path dashed.
entity traceLine(bool offsetPath) {
    entity line{};
    ent_init(line, entLin);
    line.ltype = 1;
    if (offsetPath) {
        line.ltype = 3;
        line.spacing = 12 * pixsize();
    }
    return line;
}

// A pick appended to an open trace whose offset path is either absent or already shown: only
// what changes is drawn — the new pick line, and the offset path's last line erased and its
// new end drawn — so each pick costs the same however long the trace. False, changing
// nothing, when the whole trace is to be erased and drawn again instead.
bool traceExtended(const TracePntsTyp& pick) {
    MacroState& s = ms();
    auto& p = picks();
    auto& q = *s.tracePnts;
    if (p.size() < 2 || s.traceClosed != 0) return false;
    const bool lastHasOffset = !nearZero(p.back().ofs);
    const bool offsetShown = s.traceOffsetPicks - lastHasOffset > 0;  // the drawing's rule: all but the last
    if (!offsetShown && (s.traceOffsetPicks > 0 || !nearZero(pick.ofs))) return false;
    const size_t from = q.size() >= 2 ? q.size() - 2 : 0;
    const point lastStart = q.size() >= 2 ? q[from] : point{}, lastEnd = q.empty() ? point{} : q.back();
    p.push_back(pick);
    if (!ExtendTracedPath()) {
        p.pop_back();
        return false;
    }
    entity line = traceLine(false);
    if (offsetShown) drawSegment(line, lastStart, lastEnd, 0);
    drawSegment(line, p[p.size() - 2].pnt, p.back().pnt, 1);
    if (offsetShown) {
        line = traceLine(true);
        for (size_t i = from; i + 1 < q.size(); ++i) drawSegment(line, q[i], q[i + 1], 1);
    }
    return true;
}

// A picked point. The same point again (a second click, a double click) would make a
// segment of no length: it is dropped with a beep. A click on the first pick closes a trace
// of three picks or more; with fewer it could only double back, and is dropped the same way.
void tracePoint(const point& pt) {
    MacroState& s = ms();
    auto& p = picks();
    const TracePntsTyp pick{Point2D{pt.x, pt.y}, s.traceOffset, pt.z};
    const Point2D& q = pick.pnt;
    // A pick straight above the last has no direction in plan to offset along: dropped too.
    if (!p.empty() && (samePick(q, p.back().pnt) || samePickInSpace(pick, p.front()))) {
        if (p.size() >= 3 && samePickInSpace(pick, p.front())) {
            EraseTrace();
            s.traceClosed = 2;
            DrawTrace();
        } else {
            beep();
        }
        return;
    }
    if (traceExtended(pick)) return;
    EraseTrace();
    p.push_back(pick);
    OffsetTracedPath();
    DrawTrace();
}

void completeTrace() {
    MacroState& s = ms();
    auto& p = picks();
    // A closed path of two picks would run out along its one segment and straight back.
    if (s.traceClosed != 0 && p.size() < 3) {
        error("A closed path needs three points");
        beep();
        return;
    }
    if (p.size() > 2 && firstAndLastCoincide() && s.traceClosed == 0) s.traceClosed = 1;
    if (s.traceClosed != 0 && p.size() > 2) {
        OffsetTracedPath();
        if (!s.tracePnts->empty()) s.tracePnts->push_back(s.tracePnts->front());
    }
    DrawTraceLines(0, 1);
    RunExtrusion();
    s.state = stPathMenu;
}

// The last segment runs from the second-last pick A to the last pick B.
TracePntsTyp* pickA() { return picks().size() >= 2 ? &picks()[picks().size() - 2] : nullptr; }
TracePntsTyp* pickB() { return picks().empty() ? nullptr : &picks().back(); }

// A positive offset moves a segment to the left of its direction of travel, the side where
// crossz is positive, so a picked offset passes through the picked point. The words name
// the side as it appears on the screen; a keyed distance reads "-ve = to left".
void offsetMessage(double offset) {
    error("Offsetting " + distanceText(std::fabs(offset)) + (offset > 0 ? " to left" : " to right"));
}

void offsetCancelled() {
    MacroState& s = ms();
    s.traceOffset = 0;
    error("Offset cancelled (set to zero)");
    if (TracePntsTyp* a = pickA()) a->ofs = 0;
}

// The end of a point offset (and a cancelled keyed one): B follows A, SetAll applies.
void finishPointOffset() {
    MacroState& s = ms();
    if (TracePntsTyp* a = pickA()) pickB()->ofs = a->ofs;
    if (s.offsetAll)
        for (TracePntsTyp& p : picks()) p.ofs = s.traceOffset;
    s.state = stTraceMenu;
    OffsetTracedPath();
    DrawTrace();
}

}  // namespace

void DrawTraceLines(int32_t pickMode, int32_t offsetMode) {
    MacroState& s = ms();
    if (s.tracePicks == nullptr || s.tracePnts == nullptr) return;
    entity line{};
    ent_init(line, entLin);
    line.ltype = 1;
    const auto& p = picks();
    bool offsetFound = false;
    if (p.size() >= 2) {
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            drawSegment(line, p[i].pnt, p[i + 1].pnt, pickMode);
            if (std::fabs(p[i].ofs) >= 0.00001) offsetFound = true;
        }
    }
    if (!offsetFound && pickMode == offsetMode) return;
    if (pickMode == 1 && offsetMode == 1) {
        line.ltype = 3;
        line.spacing = 12 * pixsize();
    }
    const auto& q = *s.tracePnts;
    if (q.size() >= 2) {
        for (size_t i = 0; i + 1 < q.size(); ++i) drawSegment(line, q[i], q[i + 1], offsetMode);
        if (s.traceClosed != 0) drawSegment(line, q.back(), q.front(), offsetMode);
    }
}

void TraceMenuDisplay(int32_t& result) {
    MacroState& s = ms();
    const auto& p = picks();
    title("Trace Path");
    if (s.traceClosed == 1 && (p.size() <= 2 || !firstAndLastCoincide())) s.traceClosed = 0;
    bool two = p.size() >= 2;
    menuBegin();
    labelOnOff(fSlot(1), "Z-Base", s.traceZMode == 0, "Create extrusion a z-base");
    labelOnOff(fSlot(2), "Z-User 1", s.traceZMode == 2, "Create extrusion a z-User1");
    labelOnOff(fSlot(3), "Z-User 2", s.traceZMode == 3, "Create extrusion a z-user2");
    labelOnOff(fSlot(4), "Z-Height", s.traceZMode == 1, "Create extrusion a z-height");
    if (s.traceZMode == 4)
        labelOnOff(fSlot(5), "Z=" + distanceText(s.traceZ), true, "Specify a z for creation of extrusion");
    else
        label(fSlot(5), "Specify Z", "Specify a z for creation of extrusion");
    if (two) {
        if (nearZero(s.traceOffset))
            label(fSlot(8), "Offset", "Do extrusion at an offset from path that you trace");
        else
            labelOnOff(fSlot(8), "Off " + distanceText(std::fabs(s.traceOffset)), true,
                       "Currently offsetting by " + distanceText(std::fabs(s.traceOffset)));
    }
    labelOnOff(fSlot(0), "Closed", s.traceClosed != 0, "Specify if extrusion path is closed or open");
    label(sSlot(4), "Set Z-User 1", "Set Z-User 1 height");
    label(sSlot(5), "Set Z-User 2", "Set Z-User 2 height");
    if (two) {
        label(sSlot(7), "Backup", "Undo the last point entered");
        label(sSlot(8), "Cancel", "Return to Qelvane Path menu");
        label(sSlot(0), "Complete", "Process extrusion for points entered");
    } else {
        label(sSlot(0), "Exit", "Return to Qelvane Path menu");
    }
    menuEnd();
    if (p.empty()) {
        prompt("Select first point of trace path");
    } else {
        prompt("Select next point of trace path");
        if (s.traceClosed == 2 && two)
            drag2Pt(at0(p.front().pnt), at0(p.back().pnt), 1, *CurrentState());
        else {
            setrubpnt(at0(p.back().pnt));
            GetSetRubln(true);
        }
    }
    getpointp(s.input, 0, 0, result);
}

void TraceMenuInput() {
    MacroState& s = ms();
    auto& p = picks();
    if (!inputIsKey()) {
        tracePoint(inputPointValue());
        return;
    }
    error("");
    int32_t key = inputKeyCode();
    bool two = p.size() >= 2;
    if (key == fKey(1)) s.traceZMode = 0;
    else if (key == fKey(2)) s.traceZMode = 2;
    else if (key == fKey(3)) s.traceZMode = 3;
    else if (key == fKey(4)) s.traceZMode = 1;
    else if (key == fKey(5)) s.state = stTraceZ;
    else if (key == fKey(8)) {
        if (two) s.state = stOffsetMenu;
        else beep();
    } else if (key == fKey(0)) {
        EraseTrace();
        s.traceClosed = s.traceClosed == 2 ? 0 : 2;
        DrawTrace();
    } else if (key == sKey(4)) s.state = stZUser1;
    else if (key == sKey(5)) s.state = stZUser2;
    else if (key == sKey(7)) {
        if (!two) {
            beep();
            return;
        }
        EraseTrace();
        p.pop_back();
        OffsetTracedPath();
        DrawTrace();
    } else if (key == sKey(8)) {
        if (!two) {
            beep();
            return;
        }
        EraseTrace();
        p.clear();
        s.state = stPathMenu;
    } else if (key == sKey(0)) {
        if (!two) s.state = stPathMenu;
        else completeTrace();
    } else keyToHostOrBeep(key);
}

void TraceZDisplay(int32_t& result) {
    MacroState& s = ms();
    menuBegin();
    label(sSlot(0), "Cancel");
    menuEnd();
    if (s.state == stTraceZ) {
        prompt("Enter z value for extrusion: ");
        callGetDis(s.traceZ, s.input, result);
        return;
    }
    // The Z-User heights sit unaligned in the host's settings record: the entry goes through
    // entryValue and is copied there when a value was entered.
    int at = s.state == stZUser1 ? pgsv::zUser1 : pgsv::zUser2;
    prompt(s.state == stZUser1 ? "Enter new Z-User 1 value: " : "Enter new Z-User 2 value: ");
    s.entryValue = recordGet<double>(PGSv(), at);
    callGetDis(s.entryValue, s.input, result);
}

void TraceZInput() {
    MacroState& s = ms();
    if (s.state == stTraceZ) {
        saveRealVar("vqQelTraceZ", s.traceZ, false);
        s.traceZMode = 4;
    } else if (valueEndKey() == 0) {
        recordSet<double>(PGSv(), s.state == stZUser1 ? pgsv::zUser1 : pgsv::zUser2, s.entryValue);
    }
    s.state = stTraceMenu;
    prompt("");
}

void OffsetMenuDisplay(int32_t& result) {
    MacroState& s = ms();
    title("Offset");
    menuBegin();
    label(fSlot(1), "Clear", "Set offset to zero");
    label(fSlot(3), "Key Dis", "Enter offset distance on keyboard (-ve = to left)");
    labelOnOff(fSlot(8), "SetAll", s.offsetAll, "Set offset for all existing trace segments");
    label(sSlot(0), "Cancel");
    menuEnd();
    prompt("Select point at offset distance from traced line");
    getpoint(s.input, result);
}

void OffsetMenuInput() {
    MacroState& s = ms();
    error("");
    prompt("");
    if (inputIsKey()) {
        int32_t key = inputKeyCode();
        if (key == fKey(1)) {
            EraseTrace();
            s.traceOffset = 0;
            if (s.offsetAll)
                for (TracePntsTyp& p : picks()) p.ofs = 0;
            OffsetTracedPath();
            DrawTrace();
            s.state = stTraceMenu;
        } else if (key == fKey(3)) s.state = stOffsetDis;
        else if (key == fKey(8)) s.offsetAll = !s.offsetAll;
        else if (key == sKey(0)) s.state = stTraceMenu;
        return;
    }
    TracePntsTyp* a = pickA();
    if (a == nullptr) {  // the menu is reached with two picks or more; a host key cannot change that
        s.state = stTraceMenu;
        return;
    }
    point pa = at0(a->pnt), pb = at0(pickB()->pnt), pt = inputPointValue();
    double d = std::sqrt(dis_from_line(pa, pb, pt));
    double side = crossz(pa, pb, pt);
    EraseTrace();
    if (nearZero(side)) {
        offsetCancelled();
    } else {
        s.traceOffset = side < 0 ? -d : d;
        offsetMessage(s.traceOffset);
        a->ofs = s.traceOffset;
    }
    finishPointOffset();
}

void OffsetDisDisplay(int32_t& result) {
    MacroState& s = ms();
    title("Offset Dis");
    s.entryValue = -s.traceOffset;  // keyed: negative is to the left; a bare key keeps the offset
    getdis(s.entryValue, s.input, result);
}

void OffsetDisInput() {
    MacroState& s = ms();
    EraseTrace();
    if (nearZero(s.entryValue)) {
        offsetCancelled();
    } else {
        s.traceOffset = -s.entryValue;
        offsetMessage(s.traceOffset);
        if (TracePntsTyp* a = pickA(); a != nullptr && !s.offsetAll) a->ofs = s.traceOffset;
    }
    if (s.offsetAll)
        for (TracePntsTyp& p : picks()) p.ofs = s.traceOffset;
    s.state = stTraceMenu;
    OffsetTracedPath();
    DrawTrace();
}
