// The base control: registration with the parent, place and anchors, state flags, focus.
#include "platform/control.h"

#include <algorithm>
#include <cctype>

#include "platform/form.h"

namespace platform {

// Keeps a tree of controls linked by parent and child pointers and runs user actions against it. A
// constructor enters the control in its parent's list, the destructor takes it out, and form()
// climbs to the root for the window that tracks the focus. Size changes run down the tree through
// setBounds and sizeChanged, while visibility and enabled state are worked out by walking up.
// Clicks and keys share one order: refuse a hidden or disabled control, take the focus, then act.
const char* controlKindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Form: return "form";
        case ControlKind::Label: return "label";
        case ControlKind::Button: return "button";
        case ControlKind::CheckBox: return "check box";
        case ControlKind::RadioButton: return "radio button";
        case ControlKind::RadioGroup: return "radio group";
        case ControlKind::SpinEdit: return "spin edit";
        case ControlKind::ComboBox: return "combo box";
        case ControlKind::GroupBox: return "group box";
        case ControlKind::Panel: return "panel";
        case ControlKind::Memo: return "memo";
        case ControlKind::Edit: return "edit";
        case ControlKind::Image: return "image";
    }
    return "control";
}

namespace {
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
// A bound of zero or less sets no limit. The maximum is applied last and so wins over a larger
// minimum: limit(30, 50, 40) goes to 50, then gives 40.
int limit(int v, int lo, int hi) {
    if (lo > 0 && v < lo) v = lo;
    if (hi > 0 && v > hi) v = hi;
    return v;
}
}  // namespace

Control::Control(Control* parent, ControlKind kind, std::string name_)
    : name(std::move(name_)), kind_(kind), parent_(parent) {
    if (parent_) {
        // The count is read before adoptChild adds this control, so the first child gets 0 and the
        // third gets 2.
        tabOrder = static_cast<int>(parent_->children_.size());
        font = parent_->font;  // the parent's font, as controls take it by default
        parent_->adoptChild(this);
    }
}

Control::~Control() {
    // Owned children go first, while children_ still exists, because their destructors call
    // dropChild on this control. Those left in the list are owned elsewhere and may live longer,
    // so their parent pointer is cleared to stop them calling back here.
    owned_.clear();
    for (Control* c : children_) c->parent_ = nullptr;
    if (kind_ != ControlKind::Form)  // a form's own base part is no longer a form here
        if (Form* f = form(); f && f->activeControl() == this) f->setActiveControl(nullptr);
    if (parent_) parent_->dropChild(this);
}

void Control::destroyChildren() {
    // Child destructors climb to the form to clear its active control, so a form has to call this
    // before its own part is destroyed.
    owned_.clear();
    for (Control* c : children_) c->parent_ = nullptr;
    children_.clear();
}

void Control::adoptChild(Control* c) { children_.push_back(c); }
void Control::dropChild(Control* c) { std::erase(children_, c); }

Form* Control::form() {
    Control* c = this;
    while (c->parent_) c = c->parent_;
    // The cast relies on the kind given at construction: a root of kind Form must be a Form
    // object. Under any other root the result is null.
    return c->kind_ == ControlKind::Form ? static_cast<Form*>(c) : nullptr;
}

Control* Control::find(const std::string& wanted) {
    if (sameName(name, wanted)) return this;
    for (Control* c : children_)
        if (Control* hit = c->find(wanted)) return hit;
    return nullptr;
}

void Control::setBounds(int l, int t, int w, int h) {
    w = limit(w, constraints.minWidth, constraints.maxWidth);
    h = limit(h, constraints.minHeight, constraints.maxHeight);
    // The old client size must be read before the fields change, since sizeChanged works from the
    // difference.
    int oldCw = clientWidth(), oldCh = clientHeight();
    bool resized = w != width_ || h != height_;
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    if (resized) sizeChanged(oldCw, oldCh);
}

void Control::sizeChanged(int oldCw, int oldCh) {
    int dw = clientWidth() - oldCw, dh = clientHeight() - oldCh;
    if (dw == 0 && dh == 0) return;
    for (Control* c : children_) {
        int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
        // When the client width goes from 200 to 260, dw is 60: a child at left 10, width 100,
        // becomes 160 wide if anchored to both sides, or moves to left 70 if anchored right alone.
        if (c->anchors & akRight) {
            if (c->anchors & akLeft) w += dw; else l += dw;
        }
        if (c->anchors & akBottom) {
            if (c->anchors & akTop) h += dh; else t += dh;
        }
        if (l != c->left_ || t != c->top_ || w != c->width_ || h != c->height_) c->setBounds(l, t, w, h);
    }
}

PixelPoint Control::formOrigin() const {
    PixelPoint p{0, 0};
    // The form's own position is left out: a button at (5, 6) in a panel at (10, 20) gives (15,
    // 26).
    for (const Control* c = this; c && c->kind_ != ControlKind::Form; c = c->parent_) {
        p.x += c->left_;
        p.y += c->top_;
    }
    return p;
}

void Control::setEnabled(bool on) { enabled_ = on; }
void Control::setVisible(bool on) { visible_ = on; }

bool Control::showing() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

bool Control::enabledInTree() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

bool Control::focused() const {
    Form* f = const_cast<Control*>(this)->form();
    return f && f != this && f->activeControl() == this && f->visible();
}

bool Control::canFocus() const { return focusable() && showing() && enabledInTree(); }

bool Control::setFocus() {
    Form* f = form();
    return f && f->focusControl(this);
}

ActionStatus Control::usable() const {
    if (!showing()) return ActionStatus::fail(name + " is not visible");
    if (!enabledInTree()) return ActionStatus::fail(name + " is disabled");
    return {};
}

std::optional<ActionStatus> Control::pressFormKey(char key) {
    if (auto s = usable(); !s) return s;
    Form* f = form();
    if (!focused() && !setFocus()) return ActionStatus::fail(name + " cannot take the focus");
    if (f && key == '\t') {
        f->selectNext(true);
        return ActionStatus{};
    }
    // Without a default or cancel button, Enter or Esc falls through to the empty result, and the
    // caller then handles it as an ordinary key.
    if (f && key == '\r' && f->defaultButton()) return f->userEnter();
    if (f && key == 27 && f->cancelButton()) return f->userEscape();
    return std::nullopt;
}

ActionStatus Control::userSet(const std::string&) {
    return ActionStatus::fail(std::string("a ") + controlKindName(kind_) + " (" + name + ") has no value to set");
}

ActionStatus Control::userClick() {
    if (auto s = usable(); !s) return s;
    if (focusable() && !focused() && !setFocus()) return ActionStatus::fail(name + " cannot take the focus");
    if (onClick) onClick();
    return {};
}

ActionStatus Control::userPress(char key) {
    if (auto s = usable(); !s) return s;
    Form* f = form();
    if (focusable() && !focused() && !setFocus()) return ActionStatus::fail(name + " cannot take the focus");
    if (f && key == '\t') {
        f->selectNext(true);
        return {};
    }
    // Enter also goes to the form when a button has the focus, even if no default button exists.
    if (f && key == '\r' && (f->defaultButton() || (f->activeControl() && f->activeControl()->kind() == ControlKind::Button)))
        return f->userEnter();
    if (f && key == 27 && f->cancelButton()) return f->userEscape();
    // The key is passed by reference, so a handler that sets it to 0 also stops the space bar from
    // clicking below.
    keyPress(key);
    // Space presses a button and toggles a check box or radio button, as a click does.
    bool pressable = kind_ == ControlKind::Button || kind_ == ControlKind::CheckBox || kind_ == ControlKind::RadioButton;
    if (key == ' ' && pressable) return userClick();
    return {};
}

ActionStatus Control::userKeyDown(NamedKey) {
    if (auto s = usable(); !s) return s;
    if (focusable() && !focused() && !setFocus()) return ActionStatus::fail(name + " cannot take the focus");
    return {};
}

std::string Control::stateText() const { return caption_; }

void Control::doEnter() {
    if (onEnter) onEnter();
}
void Control::doExit() {
    if (onExit) onExit();
}
void Control::keyPress(char& key) {
    if (onKeyPress) onKeyPress(key);
}

}  // namespace platform
