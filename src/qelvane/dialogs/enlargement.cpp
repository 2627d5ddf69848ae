// The enlargement profile window: graph with factor grid, axis message, repeat controls,
// reverse, repeat length and dropping the profile.
#include "dialogs/enlargement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dialogs/enl_rpt_dis.h"
#include "geometry/ent_to_pnt_arr.h"
#include "host/dcal.h"
#include "settings/saved_vars.h"
#include "settings/settings_file.h"
#include "shell/macro_state.h"

using namespace platform;

namespace {

// Draws the polyline marked as the enlargement profile and edits the settings that go with it,
// working directly on the caller's variables through the pointers taken by SetEnlargePfl. Until
// that call the handlers and the drawing do nothing. DrawProfile also records the first and last
// point of the curve, and SetRepeat and the click handlers rely on these to decide whether
// repeating is possible and how long the profile is.
constexpr const char* markerAttr = "vqQelEnlProf";
// Ends whose heights differ by less than this count as level, which is the condition for
// repeating.
constexpr double levelTol = 0.00001;

int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The enlargement polyline and its marker attribute; false when either is missing.
bool markedLine(const lgl_addr* adr, entity& ent, attrib& atr) {
    // The order matters: the address is tested before it is followed, and the entity must be read
    // before its attribute can be looked up.
    return adr != nullptr && ent_get(ent, *adr) && atr_entfind(ent, markerAttr, atr);
}

}  // namespace

// Below 0.1 there is no grid at all; up to 2.5 the steps are fixed fractions, and above that whole
// numbers.
std::vector<GridLine> EnlargementGrid(double mf) {
    if (mf < 0.1) return {};
    if (mf < 0.2) return {{0.1, "0.1"}};
    if (mf < 0.6) return {{0.2, "0.2"}, {0.4, "0.4"}};
    if (mf < 1.25) return {{0.25, "0.25"}, {0.5, "0.5"}, {0.75, "0.75"}, {1.0, "1.0"}};
    if (mf < 2.5) return {{0.5, "0.5"}, {1.0, "1.0"}, {1.5, "1.5"}, {2.0, "2.0"}};
    // Adding 0.5 before rounding makes four steps of k reach at least mf. For mf = 10 the sum is
    // 3, giving lines at 3, 6, 9 and 12; for mf = 8 it is 2.5, which rounds to the even 2 and ends
    // exactly at 8.
    const int k = roundEven(mf / 4 + 0.5);
    std::vector<GridLine> lines;
    for (int i = 1; i <= 4; ++i) {
        const int f = i * k;
        // One-digit labels get a leading space to sit closer to the two-digit ones.
        lines.push_back({static_cast<double>(f), (f < 10 ? " " : "") + std::to_string(f)});
    }
    return lines;
}

TfmEnlargeProfile::TfmEnlargeProfile()
    : Form("TfmEnlargeProfile", "fmEnlargeProfile"),
      imgEnlProf(make<Image>("imgEnlProf")),
      lblXYEnlargeMsg(make<Label>("lblXYEnlargeMsg", "")),
      btnReverse(make<Button>("btnReverse", "Reverse")),
      btnCancel(make<Button>("btnCancel", "Cancel")),
      gbRepeat(make<GroupBox>("gbRepeat", "Repitition")),
      rbStretcb(gbRepeat.make<RadioButton>("rbStretcb", "Stretch (no repeat)")),
      rbRepeat(gbRepeat.make<RadioButton>("rbRepeat", "Repeat ")),
      btnRptDisReset(gbRepeat.make<Button>("btnRptDisReset", "Set Rpt Length")) {
    setCaption("Enlargement Profile");
    borderStyle = BorderStyle::SizeToolWin;
    borderIcons = 0;
    constraints.minWidth = 140;
    constraints.minHeight = 140;
    setBounds(260, 120, 300, 290);
    const int cw = clientWidth();
    imgEnlProf.setBounds(4, 4, cw - 8, 146);
    imgEnlProf.anchors = akLeft | akTop | akRight;
    lblXYEnlargeMsg.autoSize = false;
    lblXYEnlargeMsg.setBounds(4, 134, cw - 8, 16);
    lblXYEnlargeMsg.font.color = clRed;
    lblXYEnlargeMsg.anchors = akLeft | akTop | akRight;
    btnReverse.setBounds(4, 156, 75, 23);
    btnCancel.setBounds(85, 156, 75, 23);
    btnReverse.tabStop = btnCancel.tabStop = false;
    gbRepeat.setBounds(4, 184, cw - 8, 70);
    gbRepeat.anchors = akLeft | akTop | akRight;
    rbStretcb.setBounds(8, 18, 140, 17);
    rbRepeat.setBounds(8, 42, 150, 17);
    btnRptDisReset.setBounds(cw - 8 - 108, 38, 100, 23);
    btnRptDisReset.anchors = akTop | akRight;
    btnRptDisReset.hint = "Reset to x-length of profile";
    btnRptDisReset.showHint = true;
    btnRptDisReset.setEnabled(false);

    rbStretcb.onClick = rbRepeat.onClick = [this] { rbStretchRepeatClick(); };
    btnReverse.onClick = [this] { btnReverseClick(); };
    btnRptDisReset.onClick = [this] { btnRptDisResetClick(); };
    btnCancel.onClick = [this] { btnCancelClick(); };
    onCreate = [this] {
        initialised = false;
        RestoreFormPosition(*this);
    };
    onResize = [this] { DrawProfile(); };
    create();
}

// Keeps the addresses, not copies, so the variables must outlive the use of this window. It does
// not draw; DrawProfile has to be called for the graph and the end points to be filled in.
void TfmEnlargeProfile::SetEnlargePfl(lgl_addr* EnlPflAddr, bool* EnlRptAddr, double* EnlRptDisAddr,
                                      int32_t* StateAddr, int32_t* DivsAddr, bool* EqDivsAddr, bool* RevAddr,
                                      uint8_t* XYAddr) {
    pEnlPfl = EnlPflAddr;
    pRepeat = EnlRptAddr;
    pRptDis = EnlRptDisAddr;
    pState = StateAddr;
    pDivs = DivsAddr;
    pEqDivs = EqDivsAddr;
    pRevers = RevAddr;
    pXY = XYAddr;
    initialised = true;
    btnRptDisReset.setEnabled(*pRepeat);
}

bool TfmEnlargeProfile::endsDiffer() const { return std::fabs(lastpnt.y - firstpnt.y) >= levelTol; }

void TfmEnlargeProfile::DrawProfile() {
    entity ent{};
    attrib atr{};
    // With no marked polyline to read, the previous picture and end points stay as they are.
    if (!initialised || !markedLine(pEnlPfl, ent, atr)) return;
    // The attribute's real value is the height that stands for factor 1: with r = 20, a point at
    // height 30 is a factor of 1.5.
    const double r = atr.rl;
    std::vector<point> pts;
    PolylineToPoints(ent, *pDivs, *pEqDivs, true, false, pts);
    if (pts.size() < 2) return;
    // Mirroring changes the sign of x but not the order of the points, so the end heights still
    // compare the same way.
    if (*pRevers)
        for (point& p : pts) p.x = -p.x;

    static constexpr const char* messages[] = {"", "X-axis ONLY", "Y-axis ONLY", "NOT APPLIED to either axis"};
    // Values above 3 share the last message, which keeps the index inside the table.
    const int axes = std::min<int>(*pXY, 3);
    lblXYEnlargeMsg.setCaption(messages[axes]);
    // Without a message the graph also takes the label's strip; with one it stops a pixel above
    // it. At the designed positions that is 134 + 16 - 4 = 146 against 134 - 1 - 4 = 129 pixels.
    if (axes == 0)
        imgEnlProf.setHeight(lblXYEnlargeMsg.top() + lblXYEnlargeMsg.height() - imgEnlProf.top());
    else
        imgEnlProf.setHeight(lblXYEnlargeMsg.top() - 1 - imgEnlProf.top());

    double minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const point& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // A zero r gives factor 0, for which the grid is empty, instead of a division by zero.
    const double mf = r != 0 ? maxY / r : 0;

    const int W = imgEnlProf.width(), H = imgEnlProf.height();
    imgEnlProf.resizePicture(W, H);
    Canvas& c = imgEnlProf.canvas();
    c.font = rbRepeat.font;
    // Room at the left for the factor labels; th, half the text height, is kept free at the top
    // and centres each label on its line.
    const int lm = c.textWidth("8.8") + 2;
    const int th = c.textHeight("8.8") / 2;
    // A flat or vertical line would make a scale of zero width or height: one unit at least.
    const double sy = (H - th) / static_cast<double>(std::max(1, roundEven(maxY + 0.5)));
    const double sx = (W - lm) / static_cast<double>(std::max(1, roundEven(maxX - minX + 0.5)));

    c.brush = Brush{clWhite, BrushStyle::Solid};
    c.fillRect(0, 0, W, H);
    c.brush.style = BrushStyle::Clear;
    c.pen = Pen{clSilver, 1, PenStyle::Solid};
    c.font.color = clSilver;
    for (const GridLine& g : EnlargementGrid(mf)) {
        const int y = H - roundEven(g.factor * r * sy);
        c.moveTo(lm, y);
        c.lineTo(W, y);
        c.textOut(1, y - th, g.label);
    }
    c.pen.color = clBlack;
    // x is counted from the leftmost point, y from zero and upwards from the bottom edge, so the
    // curve shares the scale of the grid lines.
    auto px = [&](const point& p) { return PixelPoint{roundEven((p.x - minX) * sx) + lm, H - roundEven(p.y * sy)}; };
    PixelPoint a = px(pts[0]);
    c.moveTo(a.x, a.y);
    for (size_t i = 1; i < pts.size(); ++i) {
        a = px(pts[i]);
        c.lineTo(a.x, a.y);
    }

    firstpnt = pts.front();
    lastpnt = pts.back();
    // The end points must be stored before this test and before SetRepeat, which makes the same
    // one. Unequal ends switch repeating off in the caller's variable too.
    if (endsDiffer()) *pRepeat = false;
    SetRepeat();
}

void TfmEnlargeProfile::SetRepeat() {
    if (!initialised) return;
    if (!endsDiffer()) {
        char buf[256] = {};
        // The zeroed buffer and the forced last byte keep the text terminated whatever length is
        // written.
        tostr(*pRptDis, buf, 255, 0);
        buf[255] = '\0';
        rbRepeat.setCaption(std::string("Repeat ") + buf);
    } else {
        *pRepeat = false;
        rbRepeat.setCaption("Repeat (N/A)");
    }
    btnRptDisReset.setEnabled(*pRepeat);
    if (*pRepeat)
        rbRepeat.setChecked(true);
    else
        rbStretcb.setChecked(true);
}

void TfmEnlargeProfile::rbStretchRepeatClick() {
    if (!initialised) return;
    *pRepeat = rbRepeat.checked();
    // Refuses the choice after the fact: the message is shown, then both the caller's flag and the
    // buttons go back to stretching.
    if (*pRepeat && endsDiffer()) {
        MessageDlg("Repeat is only valid when the starting and ending enlargements are the same", MsgType::Error, mbOK);
        *pRepeat = false;
        rbStretcb.setChecked(true);
    }
    btnRptDisReset.setEnabled(*pRepeat);
}

void TfmEnlargeProfile::btnReverseClick() {
    if (!initialised) return;
    *pRevers = !*pRevers;
    DrawProfile();
}

void TfmEnlargeProfile::btnRptDisResetClick() {
    if (!initialised) return;
    TfmEnlRptDis dlg;
    dlg.setBounds(left(), top() + gbRepeat.top(), width(), dlg.height());
    dlg.SetWidth(*pRptDis);
    // Taken from the points last drawn. The absolute value is needed because a reversed profile
    // runs towards negative x: ends at 0 and -120 still give 120.
    dlg.PflWidth = std::fabs(lastpnt.x - firstpnt.x);
    if (dlg.showModal() == ModalResult::OK) {
        *pRptDis = dlg.GetWidth();
        // Renews the caption, which shows the repeat length, before the length is saved as a
        // setting.
        SetRepeat();
        saveRealVar("vqEnlPRptDis", *pRptDis, false);
    }
}

void TfmEnlargeProfile::btnCancelClick() {
    if (!initialised) return;
    entity ent{};
    attrib atr{};
    // The attribute is deleted while the address still leads to the entity; clearing the address
    // first would lose the way to it.
    if (markedLine(pEnlPfl, ent, atr)) atr_delent(ent, atr);
    setnil(*pEnlPfl);
    *pXY = 0;
    hide();
    // The two menu states show different labels that depend on the profile, so each rewrites its
    // own; in another state no label is touched.
    if (*pState == stPathMenu) {
        Lblsett(13, "Enlarge", false, "Specify enlargement to be applied to the section profile along the sweep path");
        lblson(0);
    } else if (*pState == stEnlMenu) {
        Lblsett(5, "Enlrg Pfl", false, "Specify an enlargement profile to use along the path");
        Lblsett(7, "Enlrg X", true, "Enlarge X-axis of section profile");
        Lblsett(8, "Enlrg Y", true, "Enlarge Y-axis of section profile");
        lblson(0);
    }
}
