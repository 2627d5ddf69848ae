// The run driver: confirm or warn, collect the path records, build the outlines, sweep.
#include "shell/extrusion_run.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "geometry/do_extrusion.h"
#include "geometry/ent_to_pnt_arr.h"
#include "geometry/path.h"
#include "geometry/process_profile.h"
#include "geometry/sweep_frames.h"
#include "geometry/sweep_size.h"
#include "host/dcal.h"
#include "host/settings_records.h"
#include "platform/dialogs.h"
#include "shell/dialog_calls.h"
#include "shell/macro_state.h"
#include "shell/menu_util.h"
#include "shell/trace_menus.h"

namespace {

bool enlargementSet() {
    const MacroState& s = ms();
    return !isnil(s.enlProfileAdr) || std::fabs(s.enlEnd - 1) >= 0.00001 || std::fabs(s.enlStart - 1) >= 0.00001;
}

double traceLevel() {
    const MacroState& s = ms();
    switch (s.traceZMode) {
    case 0: return zbase();
    case 1: return zhite();
    case 2: return recordGet<double>(PGSv(), pgsv::zUser1);
    case 3: return recordGet<double>(PGSv(), pgsv::zUser2);
    default: return s.traceZ;
    }
}

// Verticals together with Z base or Z height take no enlargement: the run says so (the
// warning, or the confirm dialog's notice) and then sweeps with the factor 1 everywhere.
bool enlargementIgnored() {
    const MacroState& s = ms();
    return enlargementSet() && (s.zFlags & zVerticals) && (s.zFlags & (zAtHeight | zAtBase));
}

// For one run: no enlargement, the settings themselves put back afterwards.
class EnlargementOff {
public:
    EnlargementOff() : s_(ms()), start_(s_.enlStart), end_(s_.enlEnd), profile_(s_.enlProfileAdr) {
        s_.enlStart = s_.enlEnd = 1;
        setnil(s_.enlProfileAdr);
    }
    ~EnlargementOff() {
        s_.enlStart = start_;
        s_.enlEnd = end_;
        s_.enlProfileAdr = profile_;
    }
    EnlargementOff(const EnlargementOff&) = delete;
    EnlargementOff& operator=(const EnlargementOff&) = delete;

private:
    MacroState& s_;
    double start_, end_;
    lgl_addr profile_;
};

constexpr char kTooSmall[] = "Profile too small: its points must lie at least 0.00001 drawing units apart";

bool profileTooSmall() {
    for (const tProfileArray& outline : *ms().profileArrays)
        if (OutlineTooSmall(outline)) return true;
    return false;
}

EntPntArr tracedRecord() {
    const MacroState& s = ms();
    EntPntArr rec;
    rec.enttyp = 0;
    rec.closed = s.traceClosed != 0;
    rec.zb = rec.zh = traceLevel();
    setident(rec.Matrix);
    for (const point& p : *s.tracePnts) rec.Pnts.push_back(PointRec{p, 0});  // z: its own height above zb
    return rec;
}

}  // namespace

void RunExtrusion() {
    MacroState& s = ms();
    StackPreviewWindows();
    if (s.showConfirm) {
        double thickness = s.shellThickness;
        bool ok = RunConfirm();
        EraseTrace();
        if (!ok) return;
        if (std::fabs(s.shellThickness - thickness) >= 0.00001 && s.profileFormExists) {
            BuildProfileOutlines(false);
            RedrawProfilePreview();
        }
    } else {
        if (enlargementIgnored()) {
            platform::ModalResult r = platform::MessageDlg(
                "Enlargement setting will be ignored:\r\n\r\nEnlargement is not used when Z Settings include "
                "Verticals as well as Base and/or Height",
                platform::MsgType::Warning, platform::mbOK | platform::mbCancel);
            if (r != platform::ModalResult::OK) return;
        }
        EraseTrace();
    }

    std::vector<EntPntArr> paths;
    if (!s.tracePnts->empty()) {
        paths.push_back(tracedRecord());
    } else {
        for (const entity& ent : *s.pathEntities) EntityToPointArrays(ent, paths);
        JoinPathArrays(paths);
    }
    s.doubleBackNoticed = false;  // the engine's notice shows once per run
    {
        std::optional<EnlargementOff> noEnlargement;
        if (enlargementIgnored()) noEnlargement.emplace();
        BuildProfileOutlines(true);
        if (s.shellThickness < -1e-12)
            for (tProfileArray& outline : *s.profileArrays) ReverseOutline(outline.points);
        // A profile whose close points would merge into another shape, or a sweep larger than
        // the host allows, is refused before anything is made.
        const std::string refusal = profileTooSmall() ? std::string(kTooSmall)
                                    : SweepBudgetRefusal(CountSweep(paths, *s.profileArrays), host_face_budget());
        if (!refusal.empty()) {
            error(refusal);
            stopBeep();
        } else {
            stopgroup();
            for (const EntPntArr& path : paths) {
                QelvanePath(path);
                stopgroup();
            }
        }
    }
    paths.clear();
    if (s.profile.mods != 0) BuildProfileOutlines(false);
    s.pathEntities->clear();
    s.state = stPathMenu;
}
