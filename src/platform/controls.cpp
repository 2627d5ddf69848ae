// The simple controls: their state changes, events and user actions.
#include "platform/controls.h"

#include "platform/form.h"
#include "platform/number_format.h"

namespace platform {

// Holds the state of the simple controls and turns user actions into changes of it. A user action
// checks the value and the control's usability, takes the focus, and then goes through the same
// setter or click method that program code calls, so both fire the same events. Setters store the
// new state before calling onClick, so a handler reads the new value, and setting an unchanged
// state fires nothing. The stateText methods turn the state into one line for listings.
Label::Label(Control* parent, std::string name, std::string caption)
    : Control(parent, ControlKind::Label, std::move(name)) {
    setCaption(caption);
}

void Label::setCaption(const std::string& text) {
    caption_ = text;
    // The text is measured here alone, so a font or autoSize changed later takes effect at the
    // next caption. The position is kept and the size is replaced.
    if (autoSize && !wordWrap) {
        TextSize sz = measureText(font, text);
        setBounds(left(), top(), sz.width, sz.height);
    }
}

std::string Label::stateText() const { return "\"" + caption_ + "\""; }

Button::Button(Control* parent, std::string name, std::string caption)
    : Control(parent, ControlKind::Button, std::move(name)) {
    caption_ = std::move(caption);
    tabStop = true;
    setBounds(0, 0, 75, 25);
}

void Button::click() {
    // The result is stored first so that onClick can still overwrite it. Without a form just the
    // handler runs. Unlike userClick, this checks neither visibility nor focus.
    if (modalResult != ModalResult::None)
        if (Form* f = form()) f->setModalResult(modalResult);
    if (onClick) onClick();
}

ActionStatus Button::userClick() {
    if (auto s = usable(); !s) return s;
    if (!focused() && !setFocus()) return ActionStatus::fail(name + " cannot take the focus");
    click();
    return {};
}

std::string Button::stateText() const {
    std::string s = "[" + caption_ + "]";
    if (isDefault) s += " default";
    if (isCancel) s += " cancel";
    if (modalResult != ModalResult::None) s += std::string(" result ") + modalResultName(modalResult);
    return s;
}

CheckBox::CheckBox(Control* parent, std::string name, std::string caption)
    : Control(parent, ControlKind::CheckBox, std::move(name)) {
    caption_ = std::move(caption);
    tabStop = true;
    setBounds(0, 0, 97, 17);
}

void CheckBox::setChecked(bool on) {
    if (on == checked_) return;
    checked_ = on;
    if (onClick) onClick();
}

ActionStatus CheckBox::userSet(const std::string& value) {
    if (value != "0" && value != "1") return ActionStatus::fail(name + ": a check box takes 0 or 1, not \"" + value + "\"");
    if (auto s = usable(); !s) return s;
    // Asking for the state the box already has still moves the focus, as a person would, but fires
    // no onClick. Otherwise one toggle reaches the wanted state.
    if ((value == "1") == checked_) return setFocus() ? ActionStatus{} : ActionStatus::fail(name + " cannot take the focus");
    return userClick();
}

ActionStatus CheckBox::userClick() {
    if (auto s = usable(); !s) return s;
    if (!focused() && !setFocus()) return ActionStatus::fail(name + " cannot take the focus");
    setChecked(!checked_);
    return {};
}

std::string CheckBox::stateText() const { return std::string(checked_ ? "[x] " : "[ ] ") + caption_; }

RadioButton::RadioButton(Control* parent, std::string name, std::string caption)
    : Control(parent, ControlKind::RadioButton, std::move(name)) {
    caption_ = std::move(caption);
    tabStop = true;
    setBounds(0, 0, 113, 17);
}

void RadioButton::setChecked(bool on) {
    if (on == checked_) return;
    checked_ = on;
    // Unchecking ends here, so code can leave a parent with no radio button checked.
    if (!on) return;
    // The siblings' field is written directly rather than through setChecked, and before onClick,
    // so the handler finds exactly this button checked. Buttons under different parents do not
    // affect one another.
    if (parent())
        for (Control* c : parent()->children())
            if (c != this && c->kind() == ControlKind::RadioButton) static_cast<RadioButton*>(c)->checked_ = false;
    if (onClick) onClick();
}

ActionStatus RadioButton::userSet(const std::string& value) {
    if (value == "1") return userClick();
    if (value == "0") return ActionStatus::fail(name + ": a radio button cannot be unchecked by a user");
    return ActionStatus::fail(name + ": a radio button takes 1, not \"" + value + "\"");
}

ActionStatus RadioButton::userClick() {
    if (auto s = usable(); !s) return s;
    if (!focused() && !setFocus()) return ActionStatus::fail(name + " cannot take the focus");
    setChecked(true);
    return {};
}

std::string RadioButton::stateText() const { return std::string(checked_ ? "(*) " : "( ) ") + caption_; }

RadioGroup::RadioGroup(Control* parent, std::string name, std::string caption)
    : Control(parent, ControlKind::RadioGroup, std::move(name)) {
    caption_ = std::move(caption);
    tabStop = true;
    setBounds(0, 0, 185, 105);
}

void RadioGroup::setItemIndex(int index) {
    if (index < -1) index = -1;
    // With 3 items, index 7 becomes 2; with no items, any index becomes -1, meaning no choice. The
    // size is cast to int because comparing -1 with an unsigned size would turn it into a huge
    // number.
    if (index >= static_cast<int>(items.size())) index = static_cast<int>(items.size()) - 1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    // Clearing the choice to -1 changes the index without firing onClick.
    if (itemIndex_ >= 0 && onClick) onClick();
}

namespace {
// An item index given as a number or as the item's text.
bool itemFromValue(const std::vector<std::string>& items, const std::string& value, int& index) {
    int32_t n = 0;
    // A value that parses as a number is taken as an index and settles the result. Item texts are
    // compared, with exact case, when it does not parse. The index is meaningful to the caller
    // when the result is true.
    if (parseInt(value, n)) {
        index = n;
        return n >= 0 && n < static_cast<int>(items.size());
    }
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == value) {
            index = static_cast<int>(i);
            return true;
        }
    return false;
}
}  // namespace

ActionStatus RadioGroup::userSet(const std::string& value) {
    int index = -1;
    if (!itemFromValue(items, value, index)) return ActionStatus::fail(name + " has no item \"" + value + "\"");
    if (auto s = usable(); !s) return s;
    if (!focused() && !setFocus()) return ActionStatus::fail(name + " cannot take the focus");
    setItemIndex(index);
    return {};
}

ActionStatus RadioGroup::userKeyDown(NamedKey key) {
    if (auto s = Control::userKeyDown(key); !s) return s;
    // An empty list gives last = -1, so no arrow key moves anything. From -1, Down or Right picks
    // item 0, while Up and Left do nothing. The choice stops at both ends without wrapping.
    const int last = static_cast<int>(items.size()) - 1;
    if ((key == NamedKey::Down || key == NamedKey::Right) && itemIndex_ < last) setItemIndex(itemIndex_ + 1);
    if ((key == NamedKey::Up || key == NamedKey::Left) && itemIndex_ > 0) setItemIndex(itemIndex_ - 1);
    return {};
}

std::string RadioGroup::stateText() const {
    std::string s = "\"" + caption_ + "\":";
    for (size_t i = 0; i < items.size(); ++i)
        s += std::string(static_cast<int>(i) == itemIndex_ ? " (*)" : " ( )") + std::to_string(i) + " " + items[i];
    return s;
}

GroupBox::GroupBox(Control* parent, std::string name, std::string caption)
    : Control(parent, ControlKind::GroupBox, std::move(name)) {
    caption_ = std::move(caption);
    setBounds(0, 0, 185, 105);
}

Panel::Panel(Control* parent, std::string name, std::string caption)
    : Control(parent, ControlKind::Panel, std::move(name)) {
    caption_ = std::move(caption);
    setBounds(0, 0, 185, 41);
}

Memo::Memo(Control* parent, std::string name) : Control(parent, ControlKind::Memo, std::move(name)) {
    tabStop = true;
    color = clWindow;
    setBounds(0, 0, 185, 89);
}

std::string Memo::text() const {
    std::string s;
    // The break goes before every line but the first, so the text has no trailing break. No lines
    // and one empty line both give an empty string.
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

std::string Memo::stateText() const { return std::to_string(lines.size()) + " lines" + (readOnly ? ", read-only" : ""); }

Image::Image(Control* parent, std::string name) : Control(parent, ControlKind::Image, std::move(name)) {
    setBounds(0, 0, 105, 105);
}

Canvas& Image::canvas() {
    // The bitmap takes the control's size at this first call; resizing the control later leaves it
    // alone. The object is kept once created, so the returned reference stays valid through
    // resizePicture.
    if (!picture_) picture_ = std::make_unique<Canvas>(width(), height());
    return *picture_;
}

void Image::resizePicture(int w, int h) {
    if (!picture_) picture_ = std::make_unique<Canvas>(w, h);
    else picture_->setSize(w, h);
}

std::string Image::stateText() const {
    return picture_ ? "picture " + std::to_string(picture_->width()) + "x" + std::to_string(picture_->height())
                    : "no picture";
}

}  // namespace platform
