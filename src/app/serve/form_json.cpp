// Form model serialisation.
#include "app/serve/form_json.h"

#include <algorithm>
#include <cstdio>

#include "platform/toolkit.h"

namespace app::serve {
namespace {

using OJson = nlohmann::ordered_json;
using namespace platform;

// The kind as the page names it.
const char* kindName(ControlKind k) {
    // There is no default, so a compiler can warn when a kind is added without a name here; a
    // value outside the list falls through to the general name.
    switch (k) {
        case ControlKind::Form: return "Form";
        case ControlKind::Label: return "Label";
        case ControlKind::Button: return "Button";
        case ControlKind::CheckBox: return "CheckBox";
        case ControlKind::RadioButton: return "RadioButton";
        case ControlKind::RadioGroup: return "RadioGroup";
        case ControlKind::SpinEdit: return "SpinEdit";
        case ControlKind::ComboBox: return "ComboBox";
        case ControlKind::GroupBox: return "GroupBox";
        case ControlKind::Panel: return "Panel";
        case ControlKind::Memo: return "Memo";
        case ControlKind::Edit: return "Edit";
        case ControlKind::Image: return "Image";
    }
    return "Control";
}

const char* alignmentName(Alignment a) {
    switch (a) {
        case Alignment::Left: return "left";
        case Alignment::Right: return "right";
        case Alignment::Center: return "center";
    }
    return "left";
}

// A colour of the model (red in the low byte) as the page writes it.
std::string cssColor(TColor c) {
    // Seven characters and the closing zero. Red in the low byte comes out first, so 0x0000ff
    // becomes #ff0000, and %02x keeps the leading zero of small values.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", redOf(c), greenOf(c), blueOf(c));
    return text;
}

// What an edit box shows of its state: its colours (an edit that checks its text turns
// them when it is left with text it cannot read) and whether its whole text is selected
// (the next typed key replaces it).
void addEditState(Edit& e, OJson& j) {
    // Shared by Edit and SpinEdit, so the page finds the same keys for both.
    j["value"] = e.text();
    j["readOnly"] = e.readOnly;
    j["maxLength"] = e.maxLength;
    j["selected"] = e.wholeTextSelected();
    j["color"] = cssColor(e.color);
    j["fontColor"] = cssColor(e.font.color);
}

// The kind-specific part: what a person sees and changes.
void addValue(Control& c, OJson& j) {
    // The casts below are unchecked: kind() must agree with the control's real class, or they read
    // the wrong object.
    switch (c.kind()) {
        case ControlKind::Label: {
            auto& l = static_cast<Label&>(c);
            j["wordWrap"] = l.wordWrap;
            j["alignment"] = alignmentName(l.alignment);
            break;
        }
        case ControlKind::Button: {
            auto& b = static_cast<Button&>(c);
            j["default"] = b.isDefault;
            j["cancel"] = b.isCancel;
            break;
        }
        case ControlKind::CheckBox: j["checked"] = static_cast<CheckBox&>(c).checked(); break;
        case ControlKind::RadioButton: j["checked"] = static_cast<RadioButton&>(c).checked(); break;
        case ControlKind::RadioGroup: {
            auto& g = static_cast<RadioGroup&>(c);
            j["items"] = g.items;
            j["itemIndex"] = g.itemIndex();
            j["columns"] = g.columns;
            break;
        }
        case ControlKind::SpinEdit: {
            auto& s = static_cast<SpinEdit&>(c);
            // A spin box sends its value as text, like a plain edit, while its limits and
            // increment go as the model holds them.
            addEditState(s, j);
            j["min"] = s.minValue;
            j["max"] = s.maxValue;
            j["increment"] = s.increment;
            break;
        }
        case ControlKind::Edit: {
            addEditState(static_cast<Edit&>(c), j);
            break;
        }
        case ControlKind::ComboBox: {
            auto& b = static_cast<ComboBox&>(c);
            j["items"] = b.items;
            j["itemIndex"] = b.itemIndex();
            // The text goes beside the index, so the page need not work out one from the other.
            j["value"] = b.text();
            break;
        }
        case ControlKind::Memo: {
            auto& m = static_cast<Memo&>(c);
            j["value"] = m.text();
            j["readOnly"] = m.readOnly;
            break;
        }
        // Forms, group boxes and panels add nothing here. An image is written in controlJson
        // instead, because it needs pictureUrl.
        default: break;
    }
}

// Calls itself for the children and passes the same stops down, so a tab index is a place in the
// whole form's order and not within one parent.
OJson controlJson(Control& c, const std::vector<Control*>& stops, const PictureUrl& pictureUrl) {
    OJson j;
    j["name"] = c.name;
    j["kind"] = kindName(c.kind());
    j["caption"] = c.caption();
    // The braces make a JSON array of four numbers: left, top, width, height, in that order.
    j["bounds"] = {c.left(), c.top(), c.width(), c.height()};
    j["enabled"] = c.enabled();
    // A hidden control is written all the same, with its children, and only this value tells the
    // page not to show it.
    j["visible"] = c.visible();
    j["focused"] = c.focused();
    // Looks for this very control by its address: the third stop gets 2, and a control outside the
    // tab order gets -1.
    const auto stop = std::find(stops.begin(), stops.end(), &c);
    j["tabIndex"] = stop == stops.end() ? -1 : static_cast<int>(stop - stops.begin());
    // hint and bold are left out when they do not apply, so a reader must take a missing key as no
    // hint or not bold.
    if (c.showHint && !c.hint.empty()) j["hint"] = c.hint;
    if (c.font.bold) j["bold"] = true;
    addValue(c, j);
    if (c.kind() == ControlKind::Image) {
        auto& img = static_cast<Image&>(c);
        // Both branches are wrapped in OJson because the conditional needs one type. Without a
        // picture the value is null and pictureUrl is not called.
        j["picture"] = img.hasPicture() ? OJson(pictureUrl(*c.form(), c.name)) : OJson(nullptr);
        j["stretch"] = img.stretch;
    }
    // Starts as an array so that a control without children gives [] and not null.
    OJson children = OJson::array();
    for (Control* k : c.children()) children.push_back(controlJson(*k, stops, pictureUrl));
    j["controls"] = std::move(children);
    return j;
}

}  // namespace

OJson formJson(Form& form, const std::string& id, const PictureUrl& pictureUrl) {
    // Taken once before the controls are walked, so all tab indices come from the same list.
    const std::vector<Control*> stops = form.tabOrderList();
    OJson j;
    // The handle is the caller's id, passed through unchanged. The keys keep the order they are
    // set in, since the type is ordered_json.
    j["handle"] = id;
    j["className"] = form.className();
    j["name"] = form.name;
    j["caption"] = form.caption();
    j["modal"] = form.isModal();
    j["bounds"] = {form.left(), form.top(), form.width(), form.height()};
    j["client"] = {form.clientWidth(), form.clientHeight()};
    j["captionBar"] = form.hasCaptionBar();
    const Control* active = form.activeControl();
    // The focus is given by the control's name, or null when the form has no active control.
    j["focus"] = active ? OJson(active->name) : OJson(nullptr);
    OJson controls = OJson::array();
    // Only the form's direct children are walked here; controlJson goes down to the deeper ones.
    for (Control* k : form.children()) controls.push_back(controlJson(*k, stops, pictureUrl));
    j["controls"] = std::move(controls);
    return j;
}

}  // namespace app::serve
