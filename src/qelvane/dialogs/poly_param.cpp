// The profile parameters dialog: layout, linked fields, shape choice, thumbnail and OK checks.
#include "dialogs/poly_param.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "host/dcal.h"
#include "settings/settings_file.h"

using namespace platform;

namespace {

// Lets the user describe a circle, a regular polygon or a rectangle, whole or halved, and returns
// it as a tProfile. RunPolyParamDialog fills the controls from a preset, runs the dialog and reads
// them back after OK. Radius and diameter, and polygon radius and side length, are kept in step by
// change handlers that share the ignoreChange flag. These handlers end in DrawShape, which paints
// a thumbnail from the image centre and radius worked out at creation and on each resize.
constexpr double kPi = std::numbers::pi;

// Halves go to the even neighbour under the default rounding mode: 1.5 and 2.5 both give 2.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// A caption sized to its text and the field after it, at x + labelColumn (the captions of one
// column share it, so the fields line up).
TDcadEdit& fieldAt(Form& f, const char* name, const char* caption, int x, int y, int w, int labelColumn = 62) {
    Label& l = f.make<Label>(std::string("lbl") + name, caption);
    l.setLeft(x);
    l.setTop(y + 3);
    TDcadEdit& e = f.make<TDcadEdit>(name, FieldType::Distance, false);
    // A caption wider than its column pushes the field to the right instead of running under it: a
    // column of 62 and a caption of 70 put the field at x + 74.
    e.setBounds(x + std::max(labelColumn, l.width() + 4), y, w, 21);
    return e;
}

}  // namespace

// The table starts at three sides, so 8 reads names[5], "(Octagon)". Counts outside 3 to 20 give
// an empty string.
const char* PolygonName(int sides) {
    static constexpr const char* names[] = {"(Triangle)", "(Square)", "(Pentagon)", "(Hexagon)", "(Heptagon)",
                                            "(Octagon)", "(Nonagon)", "(Decagon)", "(Undecagon)", "(Dodecagon)",
                                            "(Tridecagon)", "(Tetradecagon)", "(Pentadecagon)", "(Hexakaidecagon)",
                                            "(Heptadecagon)", "(Octakaidecagon)", "(Enneadecagon)", "(Icosagon)"};
    return sides >= 3 && sides <= 20 ? names[sides - 3] : "";
}

namespace {

// The window's saved place, when there is one. The window opens centred on the host's window
// only the first time: once the user has placed it, that place is where it opens.
void restoreSavedPlace(platform::Form& form) {
    // Stands for "no saved place". It is handed out as the current left edge, so if the same value
    // comes back to the setter, nothing was stored and the form keeps its centred position.
    constexpr int32_t none = INT32_MIN;
    bool saved = false;
    RestoreFormPosition(
        form.name,
        [&form](FormEdge e) {
            switch (e) {
                case FormEdge::Left: return none;
                case FormEdge::Width: return form.width();
                case FormEdge::Top: return form.top();
                case FormEdge::Height: return form.height();
            }
            return 0;
        },
        [&form, &saved](FormEdge e, int32_t v) {
            switch (e) {
                case FormEdge::Left:
                    if (v == none) return;
                    saved = true;
                    form.setLeft(v);
                    break;
                case FormEdge::Width: form.setWidth(v); break;
                case FormEdge::Top: form.setTop(v); break;
                case FormEdge::Height: form.setHeight(v); break;
            }
        });
    if (saved) form.position = FormPosition::Designed;
}

}  // namespace

TFmPolyParam::TFmPolyParam()
    : Form("TFmPolyParam", "FmPolyParam"),
      rbCircle(make<RadioButton>("rbCircle", "Circle")),
      dceCircRad(fieldAt(*this, "dceCircRad", "Radius", 20, 30, 90)),
      dceDiam(fieldAt(*this, "dceDiam", "Diameter", 176, 30, 76, 72)),
      rbPolygon(make<RadioButton>("rbPolygon", "Regular Polygon")),
      seNumSides(make<SpinEdit>("seNumSides")),
      lblShape(make<Label>("lblShape", "()")),
      dcePlyRadius(fieldAt(*this, "dcePlyRadius", "Radius", 20, 112, 90)),
      dceSideLen(fieldAt(*this, "dceSideLen", "Side Length", 176, 112, 76, 72)),
      rbRectangle(make<RadioButton>("rbRectangle", "Rectangle")),
      dceWidth(fieldAt(*this, "dceWidth", "Width", 20, 172, 90)),
      dceHeight(fieldAt(*this, "dceHeight", "Height", 176, 172, 76, 72)),
      rgPortion(make<RadioGroup>("rgPortion", "Portion")),
      Image1(make<Image>("Image1")),
      btnOK(make<Button>("btnOK", "OK")),
      btnCancel(make<Button>("btnCancel", "Cancel")) {
    setCaption("Qelvane Circle or Simple Polygon");
    borderStyle = BorderStyle::Sizeable;
    position = FormPosition::HostCenter;
    constraints.minWidth = 339;
    constraints.minHeight = 461;
    setBounds(0, 0, 339, 461);
    const int cw = clientWidth(), ch = clientHeight();

    rbCircle.setBounds(8, 8, 150, 17);
    rbPolygon.setBounds(8, 64, 150, 17);
    Label& sidesLabel = make<Label>("lblNumSides", "Num Sides");
    sidesLabel.setBounds(20, 89, 60, 14);
    seNumSides.setBounds(82, 86, 50, 21);
    // These limits match the table in PolygonName and keep sin(pi / n) above zero, which the side
    // length handler divides by.
    seNumSides.minValue = 3;
    seNumSides.maxValue = 20;
    seNumSides.maxLength = 2;
    // Set before the change handler is attached; numSidesChange is called in onCreate to bring the
    // caption and side length into line.
    seNumSides.setValue(8);
    lblShape.setBounds(140, 89, 120, 14);
    rbRectangle.setBounds(8, 148, 150, 17);
    for (RadioButton* rb : {&rbCircle, &rbPolygon, &rbRectangle}) rb->tabStop = false;
    dceDiam.tabStop = false;
    dceSideLen.tabStop = false;

    // The index of an item is used directly as a tPortion value, both when drawing and in the
    // result, so the order here must follow that enumeration.
    rgPortion.items = {"Complete", "Top Half", "Bottom Half", "Left Half", "Right Half"};
    rgPortion.setBounds(8, 210, 130, 130);
    rgPortion.setItemIndex(0);
    Image1.setBounds(cw - 161, 210, 153, 153);
    Image1.anchors = akLeft | akTop | akRight | akBottom;
    btnOK.setBounds(cw - 166, ch - 33, 75, 25);
    btnCancel.setBounds(cw - 83, ch - 33, 75, 25);
    for (Button* b : {&btnOK, &btnCancel}) b->anchors = akRight | akBottom;
    btnOK.isDefault = true;
    btnCancel.isCancel = true;
    btnCancel.modalResult = ModalResult::Cancel;

    // Linked fields; each handler is silent while another one writes into it.
    dceCircRad.onChange = [this] {
        if (ignoreChange) return;
        ignoreChange = true;
        dceDiam.SetNumValue(2 * dceCircRad.NumValue());
        ignoreChange = false;
        DrawShape();
    };
    dceDiam.onChange = [this] {
        if (ignoreChange) return;
        ignoreChange = true;
        dceCircRad.SetNumValue(dceDiam.NumValue() / 2);
        ignoreChange = false;
        DrawShape();
    };
    dcePlyRadius.onChange = [this] {
        if (ignoreChange) return;
        ignoreChange = true;
        // The text is kept as typed and put back after the partner field is written. This happens
        // while ignoreChange is still set, so restoring it starts no second round.
        const std::string typed = dcePlyRadius.text();
        // The side of a regular polygon is 2 * R * sin(pi / n): a hexagon of radius 10 has sides
        // of 2 * 10 * 0.5 = 10.
        dceSideLen.SetNumValue(2 * dcePlyRadius.NumValue() * std::sin(kPi / seNumSides.value()));
        dcePlyRadius.setText(typed);
        ignoreChange = false;
        DrawShape();
    };
    dceSideLen.onChange = [this] {
        if (ignoreChange) return;
        ignoreChange = true;
        // The same relation solved for the radius: a hexagon side of 10 gives 0.5 * 10 / 0.5 = 10.
        dcePlyRadius.SetNumValue(0.5 * dceSideLen.NumValue() / std::sin(kPi / seNumSides.value()));
        ignoreChange = false;
        DrawShape();
    };
    seNumSides.onChange = [this] { numSidesChange(); };
    dceWidth.onChange = [this] { DrawShape(); };
    dceHeight.onChange = [this] { DrawShape(); };
    rgPortion.onClick = [this] { DrawShape(); };

    // Entering a shape's fields chooses that shape.
    auto polygon = [this] { rbPolygon.setChecked(true); };
    auto rectangle = [this] { rbRectangle.setChecked(true); };
    for (Control* c : {static_cast<Control*>(&dcePlyRadius), static_cast<Control*>(&seNumSides),
                       static_cast<Control*>(&dceSideLen)})
        c->onClick = c->onEnter = polygon;
    dceWidth.onClick = dceWidth.onEnter = rectangle;
    dceHeight.onClick = rectangle;
    dceHeight.onEnter = [this] { shapeClick(rbRectangle); };
    // The circle fields need their own handler because the first entry into one of them may have
    // to be passed on to another shape.
    dceCircRad.onClick = dceCircRad.onEnter = [this] { circleFieldEntry(); };
    dceDiam.onClick = dceDiam.onEnter = [this] { circleFieldEntry(); };
    for (RadioButton* rb : {&rbCircle, &rbPolygon, &rbRectangle}) rb->onClick = [this, rb] { shapeClick(*rb); };
    btnOK.onClick = [this] { btnOKClick(); };

    onCreate = [this] {
        firstfieldentry = true;
        ignoreChange = false;
        // Grows with the image: 153 pixels give 0.765 + 0.5 = 1.265, so 1, while 300 give 2.
        penWidth = roundEven(Image1.width() / 200.0 + 0.5);
        ImageCntrX = Image1.width() / 2;
        ImageCntrY = Image1.height() / 2;
        // Slightly under half the width leaves a margin around the shape: 0.45 * 153 = 68.85, so
        // 69.
        ImageRadius = roundEven(0.45 * Image1.width());
        numSidesChange();
        restoreSavedPlace(*this);
    };
    onResize = [this] {
        // The picture is resized first because DrawShape clears and covers by the canvas size. The
        // smaller image dimension then sets the radius, so the shape fits both ways: 200 by 160
        // gives 72.
        Image1.resizePicture(Image1.width(), Image1.height());
        ImageCntrX = Image1.width() / 2;
        ImageCntrY = Image1.height() / 2;
        ImageRadius = roundEven(0.45 * std::min(Image1.width(), Image1.height()));
        DrawShape();
    };
    create();
}

// Keeps the radius and recomputes the side: at radius 10, going from 6 to 4 sides changes the side
// from 10 to about 14.14. The flag stops the side length handler from writing the radius back.
void TFmPolyParam::numSidesChange() {
    ignoreChange = true;
    const int n = seNumSides.value();
    dceSideLen.SetNumValue(std::sin(kPi / n) * 2 * dcePlyRadius.NumValue());
    lblShape.setCaption(PolygonName(n));
    ignoreChange = false;
    DrawShape();
}

// Entering a circle field normally chooses the circle. The first entry is different: if a polygon
// or rectangle is already checked, for instance from a preset, the choice stands and the focus
// moves to that shape's first size field.
void TFmPolyParam::circleFieldEntry() {
    if (!firstfieldentry) {
        rbCircle.setChecked(true);
        return;
    }
    // Cleared before the focus moves, so this redirection happens once per dialog.
    firstfieldentry = false;
    if (rbPolygon.checked())
        dcePlyRadius.setFocus();
    else if (rbRectangle.checked())
        dceWidth.setFocus();
    else
        rbCircle.setChecked(true);
}

// Tells the shapes apart by the address of the button and leaves the main fields of the chosen one
// as tab stops. Diameter and side length are not touched here and stay out of the tab order, as
// the constructor set them.
void TFmPolyParam::shapeClick(RadioButton& rb) {
    dceCircRad.tabStop = &rb == &rbCircle;
    seNumSides.tabStop = dcePlyRadius.tabStop = &rb == &rbPolygon;
    dceWidth.tabStop = dceHeight.tabStop = &rb == &rbRectangle;
    DrawShape();
}

void TFmPolyParam::DrawShape() {
    Canvas& c = Image1.canvas();
    c.brush = Brush{clWhite, BrushStyle::Solid};
    c.fillRect(0, 0, c.width(), c.height());
    c.pen = Pen{clBlack, penWidth, PenStyle::Solid};
    c.brush.style = BrushStyle::Clear;
    // With no item selected the index is negative and counts as the complete shape.
    const int portion = std::max(0, rgPortion.itemIndex());
    if (rbCircle.checked()) {
        if (dceCircRad.NumValue() > 0) drawCircle(c, portion);
    } else if (rbRectangle.checked()) {
        const double w = dceWidth.NumValue(), h = dceHeight.NumValue();
        // Both sizes must be positive, which also protects the division in drawRectangle.
        // Otherwise just the centre cross appears.
        if (w > 0 && h > 0) {
            drawRectangle(c, w, h);
            coverHalf(c, portion);
        }
    } else if (rbPolygon.checked()) {
        if (dcePlyRadius.NumValue() > 0) {
            drawPolygon(c, seNumSides.value());
            coverHalf(c, portion);
        }
    }
    // Drawn last, so the white cover over a half cannot hide the cross. Its arms are measured in
    // pen widths.
    const int w = penWidth, cx = ImageCntrX, cy = ImageCntrY;
    c.pen = Pen{clRed, penWidth, PenStyle::Solid};
    c.moveTo(cx - 2 * w, cy - 2 * w);
    c.lineTo(cx + 2 * w, cy + 2 * w);
    c.moveTo(cx - 2 * w, cy + 2 * w);
    c.lineTo(cx + 2 * w, cy - 2 * w);
}

void TFmPolyParam::drawCircle(Canvas& c, int portion) {
    const int r = ImageRadius, cx = ImageCntrX, cy = ImageCntrY;
    const int x1 = cx - r, y1 = cy - r, x2 = cx + r, y2 = cy + r;
    // A half circle is an arc between two opposite points of the circle. Top and bottom use the
    // same pair in opposite order, as do left and right, so swapping the points selects the other
    // half.
    switch (portion) {
        case tophalf: c.arc(x1, y1, x2, y2, cx + r, cy, cx - r, cy); break;
        case bottomhalf: c.arc(x1, y1, x2, y2, cx - r, cy, cx + r, cy); break;
        case lefthalf: c.arc(x1, y1, x2, y2, cx, cy - r, cx, cy + r); break;
        case righthalf: c.arc(x1, y1, x2, y2, cx, cy + r, cx, cy - r); break;
        default: c.ellipse(x1, y1, x2, y2); break;
    }
}

void TFmPolyParam::drawRectangle(Canvas& c, double width, double height) {
    const double x = width / height;
    // The longer side fills twice ImageRadius and the other shrinks in proportion. With a radius
    // of 69 a 4 by 2 rectangle has ratio 2 and becomes 138 by 69; a 1 by 2 one becomes 69 by 138.
    int dw = 2 * ImageRadius, dh = 2 * ImageRadius;
    if (x < 1)
        dw = roundEven(x * dh);
    else if (x > 1)
        dh = roundEven(dw / x);
    const int left = ImageCntrX - dw / 2, top = ImageCntrY - dh / 2;
    c.rectangle(left, top, left + dw, top + dh);
}

void TFmPolyParam::drawPolygon(Canvas& c, int sides) {
    std::vector<PixelPoint> pts;
    // Runs one step past the last corner; k % sides then repeats the first angle exactly, which
    // closes the outline.
    for (int k = 0; k <= sides; ++k) {
        // Pixel y grows downwards, so pi / 2 points to the bottom. Starting half a step before it
        // lays a flat side there: a triangle gets corners at 30 and 150 degrees below the centre
        // and its tip at 270, above it.
        const double a = kPi / 2 - kPi / sides + (k % sides) * 2 * kPi / sides;
        pts.push_back({ImageCntrX + roundEven(ImageRadius * std::cos(a)), ImageCntrY + roundEven(ImageRadius * std::sin(a))});
    }
    c.polyline(pts);
}

// Paints white over the unwanted half of an outline already drawn whole, so it must run after the
// shape. The cut edge gets no line of its own.
void TFmPolyParam::coverHalf(Canvas& c, int portion) {
    const int W = c.width(), H = c.height(), cx = ImageCntrX, cy = ImageCntrY;
    c.brush = Brush{clWhite, BrushStyle::Solid};
    switch (portion) {
        case tophalf: c.fillRect(0, cy, W, H); break;
        case bottomhalf: c.fillRect(0, 0, W, cy); break;
        case lefthalf: c.fillRect(cx, 0, W, H); break;
        case righthalf: c.fillRect(0, 0, cx, H); break;
        default: break;
    }
    c.brush.style = BrushStyle::Clear;
}

// The OK button has no modal result of its own, so the dialog closes with OK just when this
// handler sets it. A refused size leaves the dialog open with its entries intact.
void TFmPolyParam::btnOKClick() {
    const char* refusal = nullptr;
    if (rbCircle.checked() && dceCircRad.NumValue() == 0)
        refusal = "Circle Radius cannot be zero";
    else if (rbPolygon.checked() && dcePlyRadius.NumValue() == 0)
        refusal = "Polygon Radius cannot be zero";
    else if (rbRectangle.checked() && (dceWidth.NumValue() == 0 || dceHeight.NumValue() == 0))
        refusal = "Rectangle Width and Height must both be non-zero";
    if (refusal != nullptr) {
        MessageDlg(refusal, MsgType::Warning, mbOK);
        return;
    }
    setModalResult(ModalResult::OK);
}

std::optional<tProfile> RunPolyParamDialog(const tProfile* preset) {
    TFmPolyParam dlg;
    if (preset != nullptr) {
        switch (preset->ProfileType) {
            case p_circle:
                dlg.rbCircle.setChecked(true);
                dlg.dceCircRad.SetNumValue(preset->radius);
                dlg.rgPortion.setItemIndex(preset->cportion);
                break;
            case p_polygon:
                dlg.rbPolygon.setChecked(true);
                // The count is in place before the radius, so a side length worked out from the
                // radius uses the right number of sides.
                dlg.seNumSides.setValue(preset->numsides);
                dlg.dcePlyRadius.SetNumValue(preset->plyradius);
                dlg.rgPortion.setItemIndex(preset->pportion);
                break;
            case p_rectangle:
                dlg.rbRectangle.setChecked(true);
                dlg.dceWidth.SetNumValue(preset->width);
                dlg.dceHeight.SetNumValue(preset->height);
                dlg.rgPortion.setItemIndex(preset->rportion);
                break;
            default: break;
        }
    }
    const ModalResult r = dlg.showModal();
    std::optional<tProfile> item;
    if (r == ModalResult::OK) {
        // Starts zeroed, and just the fields of the chosen shape are filled in.
        tProfile t{};
        // Clamping turns a missing selection, index -1, into 0 before the cast.
        const auto portion = static_cast<tPortion>(std::clamp(dlg.rgPortion.itemIndex(), 0, 4));
        if (dlg.rbCircle.checked()) {
            t.ProfileType = p_circle;
            t.radius = dlg.dceCircRad.NumValue();
            t.cportion = portion;
        } else if (dlg.rbPolygon.checked()) {
            t.ProfileType = p_polygon;
            t.plyradius = dlg.dcePlyRadius.NumValue();
            t.numsides = dlg.seNumSides.value();
            t.pportion = portion;
        } else {
            t.ProfileType = p_rectangle;
            t.width = dlg.dceWidth.NumValue();
            t.height = dlg.dceHeight.NumValue();
            t.rportion = portion;
        }
        item = t;
    }
    // The window's place is stored after Cancel as well as after OK; on Cancel the result stays
    // empty.
    StoreFormPosition(dlg);
    return item;
}
