// The section profile preview window: layout, drawing of the outlines, mirror and turn boxes.
#include "dialogs/profile.h"

#include <algorithm>
#include <cmath>

#include "dialogs/save_symbol.h"
#include "host/dcal.h"
#include "settings/settings_file.h"

using namespace platform;

namespace {

// Draws the built outlines into the preview picture, scaled to fit, and keeps the four check boxes
// and the profile's mods in agreement. SetProfileData must run first, since DrawProfile returns
// false without the pointers it hands over. A click on a box goes through chChange, which packs
// the boxes into mods and calls DrawProfile; that in turn sets the boxes from mods, with
// settingBoxes_ stopping the echo. The outlines themselves stay unmirrored and unturned:
// TransformPoint is applied to each point as it is measured or drawn.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

std::string distanceText(double d) {
    char buf[256] = {};
    cvdisst(d, buf);
    buf[255] = '\0';
    return buf;
}

}  // namespace

// The order counts: mirrors come first, then the turns about the origin. With modHorizMirror and
// modRotate90, (2, 1) becomes (-2, 1) and then (-1, -2); turning first would give (1, 2).
point TransformPoint(point p, uint8_t mods) {
    if (mods & modHorizMirror) p.x = -p.x;
    if (mods & modVertMirror) p.y = -p.y;
    if (mods & modRotate90) p = point{-p.y, p.x, p.z};
    if (mods & modRotate180) p = point{-p.x, -p.y, p.z};
    return p;
}

std::string SizeCaption(const tProfile& item) {
    switch (item.ProfileType) {
        case p_circle: return "Radius:" + distanceText(item.radius);
        case p_polygon: return "Radius:" + distanceText(item.plyradius);
        case p_rectangle: return distanceText(item.width) + " x " + distanceText(item.height);
        default: return {};
    }
}

TFmProfile::TFmProfile()
    : Form("TFmProfile", "FmProfile"),
      Image1(make<Image>("Image1")),
      cbHorizFlip(make<CheckBox>("cbHorizFlip", "Horizontal Mirror")),
      cbVertFlip(make<CheckBox>("cbVertFlip", "Vertical Mirror")),
      cbRotate90(make<CheckBox>("cbRotate90", "Rotate 90")),
      cbRotate180(make<CheckBox>("cbRotate180", "Rotate 180")),
      btnSaveSymbol(make<Button>("btnSaveSymbol", "Save as Symbol")) {
    setCaption("Section Profile");
    borderStyle = BorderStyle::SizeToolWin;
    borderIcons = 0;
    constraints.minWidth = 135;
    constraints.minHeight = 240;
    setBounds(40, 120, 190, 330);
    const int cw = clientWidth(), ch = clientHeight();
    btnSaveSymbol.setBounds(6, ch - 31, cw - 12, 25);
    btnSaveSymbol.anchors = akLeft | akRight | akBottom;
    CheckBox* boxes[] = {&cbHorizFlip, &cbVertFlip, &cbRotate90, &cbRotate180};
    for (int i = 0; i < 4; ++i) {
        // The boxes are stacked upwards from the button in rows of 19: the first stands at ch -
        // 111, the last at ch - 54. The picture below ends at ch - 115, four pixels above the
        // first box, so a changed row height must be changed in both formulas.
        boxes[i]->setBounds(8, ch - 31 - 4 - (4 - i) * 19, cw - 16, 17);
        boxes[i]->anchors = akLeft | akBottom;
        boxes[i]->onClick = [this] { chChange(); };
    }
    Image1.setBounds(6, 6, cw - 12, ch - 31 - 4 - 4 * 19 - 10);
    Image1.anchors = akLeft | akTop | akRight | akBottom;
    Image1.constraints.minWidth = 118;
    Image1.constraints.minHeight = 90;
    btnSaveSymbol.onClick = [this] { btnSaveSymbolClick(); };
    // The handlers are in place before create() is called at the end. Until SetProfileData sets
    // initialised, a resize ends in DrawProfile's first test.
    onCreate = [this] {
        initialised = false;
        NoResize = false;
        RestoreFormPosition(*this);
    };
    onResize = [this] {
        if (!NoResize) DrawProfile();
    };
    create();
}

TFmProfile::~TFmProfile() = default;

void TFmProfile::SetProfileData(ProfileDef* pPfl, double* pThick, char* pSymbolPath,
                                std::vector<tProfileArray>* pPflArrays, uintptr_t dchndl) {
    pProfile = pPfl;
    pThickness = pThick;
    pSymPath = pSymbolPath;
    pProfileArrays = pPflArrays;
    dchandle = dchndl;
    initialised = true;
}

void TFmProfile::chChange() {
    // The boxes set from mods by DrawProfile fire this too; mods is the source then.
    if (settingBoxes_ || pProfile == nullptr) return;
    // Built from zero, so a cleared box also clears its bit. The new mods are stored before the
    // redraw because DrawProfile reads them back from the profile.
    uint8_t mods = 0;
    if (cbHorizFlip.checked()) mods |= modHorizMirror;
    if (cbVertFlip.checked()) mods |= modVertMirror;
    if (cbRotate90.checked()) mods |= modRotate90;
    if (cbRotate180.checked()) mods |= modRotate180;
    pProfile->mods = mods;
    DrawProfile();
}

bool TFmProfile::DrawProfile() {
    if (!initialised || pProfileArrays == nullptr || pProfileArrays->empty() || pProfile == nullptr) return false;
    const uint8_t mods = pProfile->mods;
    settingBoxes_ = true;
    CheckBox* boxes[] = {&cbHorizFlip, &cbVertFlip, &cbRotate90, &cbRotate180};
    for (int i = 0; i < 4; ++i) {
        boxes[i]->setEnabled(true);
        // Box i stands for bit 1 << i, so the order of this array must match the modHorizMirror to
        // modRotate180 bits.
        boxes[i]->setChecked((mods & (1 << i)) != 0);
    }
    settingBoxes_ = false;

    const int W = Image1.width(), H = Image1.height();
    if (W <= 0 || H <= 0) return false;
    Image1.resizePicture(W, H);
    Canvas& c = Image1.canvas();
    c.brush = Brush{clWhite, BrushStyle::Solid};
    c.fillRect(0, 0, W, H);
    c.pen = Pen{clBlack, 1, PenStyle::Solid};
    c.brush.style = BrushStyle::Clear;

    // The extents start at zero, so the reference point is inside the picture even when the
    // outline lies wholly to one side of it.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const tProfileArray& o : *pProfileArrays)
        for (const tProfileArrayItem& it : o.points) {
            const point p = TransformPoint(it.p, mods);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    // Everything sits on the origin: there is no extent to scale by, and the division below would
    // be by zero. The picture is left blank and the form is not shown.
    if (minX == 0 && maxX == 0 && minY == 0 && maxY == 0) return false;

    const double fw = std::floor(0.99 * W - 1.9), fh = std::floor(0.99 * H - 2.9);
    // Drawing units per pixel; the larger ratio wins so that both directions fit. A picture 118 by
    // 90 leaves 114 by 86 for the outline, and an outline that fills the width gets an offset of 2
    // at the left.
    const double s = std::max((maxX - minX) / fw, (maxY - minY) / fh);
    const int ox = static_cast<int>(std::ceil(W - (maxX - minX) / s)) / 2;
    const int oy = static_cast<int>(std::ceil(H - (maxY - minY) / s)) / 2;
    auto px = [&](const point& p) {
        // Drawing y grows upwards and pixel y downwards, hence the subtraction from H.
        return PixelPoint{roundEven((p.x - minX) / s) + ox, H - roundEven((p.y - minY) / s) - oy};
    };
    // Windows draws a pen of width 0 one pixel wide.
    const int penWidth = std::max(1, std::min(1, roundEven(cbHorizFlip.height() / 30.0)));
    c.pen.width = penWidth;

    const tProfile* first = pProfile->profiles && !pProfile->profiles->empty() ? &pProfile->profiles->front() : nullptr;
    btnSaveSymbol.setEnabled(first == nullptr || first->ProfileType != p_symbol);

    bool drawn = false;
    for (const tProfileArray& o : *pProfileArrays) {
        const auto& pts = o.points;
        for (size_t k = pts.size(); k-- > 0;) {
            if (!pts[k].visible) continue;
            drawn = true;
            const bool last = k + 1 == pts.size();
            // The last point's edge leads back to the first point, so it exists in closed outlines
            // only.
            if (last && !o.closed) continue;
            c.pen.color = pts[k].thicknessLine ? clSilver : clBlack;
            const PixelPoint a = px(TransformPoint(pts[k].p, mods));
            const PixelPoint b = px(TransformPoint(pts[last ? 0 : k + 1].p, mods));
            c.moveTo(a.x, a.y);
            c.lineTo(b.x, b.y);
        }
    }

    if (first != nullptr && first->ProfileType >= p_circle && first->ProfileType <= p_rectangle) {
        const std::string text = SizeCaption(*first);
        c.font = cbHorizFlip.font;
        c.font.color = clPurple;
        // One size larger than the box font, then reduced until the text is narrower than the
        // picture or the size is down to 4.
        c.font.size += 1;
        while (c.textWidth(text) >= W && c.font.size > 4) c.font.size -= 1;
        c.brush.style = BrushStyle::Clear;
        c.textOut((W - c.textWidth(text)) / 2, H / 2 - c.textHeight(text), text);
    }

    // The reference point is the origin of the outlines, and TransformPoint leaves the origin
    // where it is, so it needs no transforming here.
    const PixelPoint o = px(point{0, 0, 0});
    const int r = 2 * penWidth;
    c.pen = Pen{clRed, 1, PenStyle::Solid};
    c.brush = Brush{clRed, BrushStyle::Solid};
    c.ellipse(o.x - r, o.y - r, o.x + r + 1, o.y + r + 1);
    c.brush.style = BrushStyle::Clear;

    if (drawn) {
        // Showing the form can fire onResize, which would call DrawProfile again from inside
        // itself.
        NoResize = true;
        show();
        NoResize = false;
    }
    return drawn;
}

void TFmProfile::btnSaveSymbolClick() {
    if (pProfile != nullptr)
        SaveProfileAsSymbol(*pProfile, pThickness ? *pThickness : 0.0, pSymPath, dchandle);
    setWindowPos(StackOp{});
}
