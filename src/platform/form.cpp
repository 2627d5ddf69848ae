// Forms: showing, the modal run through the operator, focus, keys, stacking, the window list.
#include "platform/form.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "platform/controls.h"

namespace platform {

namespace {
// Keeps each form in a process-wide list from construction to destruction, and the window lookups
// search that list. Showing a form places it, picks the control to focus, runs onShow and then
// tells the listeners; a modal run wraps this around the current operator and ends with a modal
// result. Focus moves, tab order and the Enter and Esc keys work on the active control and the
// control tree. Stacking changes are recorded per window and passed to the listeners.
std::vector<Form*>& liveForms() {
    static std::vector<Form*> forms;
    return forms;
}
std::vector<StackOp>& hostOps() {
    static std::vector<StackOp> ops;
    return ops;
}
// Handles start at 0x20010 and grow by 0x10, which keeps them clear of hostWindowHandle (0x10010).
uintptr_t nextHandle() {
    static uintptr_t next = 0x20000;
    next += 0x10;
    return next;
}
// Sorts a copy, so the children keep their own order; the stable sort leaves equal tabOrder values
// in child order. A container's stops follow it directly: A (1), a panel (2) holding X, and B (3)
// give A, X, B.
void collectTabStops(Control* c, std::vector<Control*>& out) {
    std::vector<Control*> kids = c->children();
    std::stable_sort(kids.begin(), kids.end(), [](Control* a, Control* b) { return a->tabOrder < b->tabOrder; });
    for (Control* k : kids) {
        if (k->tabStop && k->canFocus()) out.push_back(k);
        collectTabStops(k, out);
    }
}
// Depth-first in child order, not tab order; the first usable match wins, and hidden or disabled
// buttons are passed over.
Button* findButton(Control* c, bool wantDefault) {
    for (Control* k : c->children()) {
        if (k->kind() == ControlKind::Button) {
            auto* b = static_cast<Button*>(k);
            if ((wantDefault ? b->isDefault : b->isCancel) && b->showing() && b->enabledInTree()) return b;
        }
        if (Button* b = findButton(k, wantDefault)) return b;
    }
    return nullptr;
}
}  // namespace

const char* windowOrderName(WindowOrder order) {
    switch (order) {
        case WindowOrder::Top: return "top";
        case WindowOrder::TopMost: return "topmost";
        case WindowOrder::NoTopMost: return "non-topmost";
        case WindowOrder::Bottom: return "bottom";
    }
    return "?";
}

Form::Form(std::string className, std::string name)
    : Control(nullptr, ControlKind::Form, std::move(name)), className_(std::move(className)), handle_(nextHandle()) {
    // The base version is called because Form::setVisible would involve placement or the
    // listeners.
    Control::setVisible(false);
    color = clBtnFace;
    setBounds(0, 0, 320, 240);
    liveForms().push_back(this);
}

Form::~Form() {
    // Cleared before the children go, so that active_ never points to a destroyed control.
    active_ = nullptr;
    destroyChildren();
    std::erase(liveForms(), this);
}

void Form::create() {
    // Set before the handler runs, so size changes made inside onCreate already fire onResize.
    created_ = true;
    if (onCreate) onCreate();
}

bool Form::resizable() const {
    return borderStyle == BorderStyle::Sizeable || borderStyle == BorderStyle::SizeToolWin;
}

int Form::clientWidth() const { return std::max(0, width() - (borderStyle == BorderStyle::None ? 0 : 2 * frameWidth)); }
int Form::clientHeight() const {
    if (borderStyle == BorderStyle::None) return height();
    return std::max(0, height() - 2 * frameWidth - captionBarHeight);
}

void Form::setClientSize(int w, int h) {
    // Adds the current frame to the wanted client size: a sizeable form asked for 300x200 becomes
    // 308x231 (2 * 4 wide, 2 * 4 + 23 high).
    setBounds(left(), top(), w + (width() - clientWidth()), h + (height() - clientHeight()));
}

void Form::sizeChanged(int oldCw, int oldCh) {
    Control::sizeChanged(oldCw, oldCh);
    if (created_ && onResize) onResize();
}

void Form::placeForShow() {
    Rect area = position == FormPosition::ScreenCenter ? screenRect()
                : position == FormPosition::HostCenter ? hostWindowRect()
                                                       : Rect{};
    // A 320x240 form centred on the 1920x1080 screen lands at 800,420.
    if (position != FormPosition::Designed)
        setBounds(area.left + (area.width - width()) / 2, area.top + (area.height - height()) / 2, width(), height());
    // A size outside the limits is corrected when the window appears.
    setBounds(left(), top(), width(), height());
}

void Form::show() { setVisible(true); }
void Form::hide() { setVisible(false); }

void Form::setVisible(bool on) {
    if (on == visible()) return;
    if (on) placeForShow();
    Control::setVisible(on);
    if (on) {
        Control* first = active_;
        // Cleared so that focusControl below doesn't take the control as already focused and skip
        // its doEnter.
        active_ = nullptr;
        // A control remembered while the form was hidden was not checked then; if it can't take
        // the focus now, the first tab stop does.
        if (!first || !first->canFocus()) {
            auto stops = tabOrderList();
            first = stops.empty() ? nullptr : stops.front();
        }
        if (onShow) onShow();
        if (first) focusControl(first);
        // Told once the window is up with its focus, so snapshots show what a person sees.
        for (PlatformListener* l : platformListeners()) l->formShown(*this);
    } else {
        for (PlatformListener* l : platformListeners()) l->formClosed(*this);
    }
}

ModalResult Form::showModal() {
    modalResult_ = ModalResult::None;
    // Set before show(), so a close() from onShow sets the result instead of hiding the form.
    modal_ = true;
    show();
    ModalResult r = currentOperator().runModal(*this);
    // A result set on the form wins over the operator's return value; if both are None the run
    // counts as Cancel.
    if (modalResult_ == ModalResult::None) modalResult_ = r == ModalResult::None ? ModalResult::Cancel : r;
    r = modalResult_;
    hide();
    modal_ = false;
    for (PlatformListener* l : platformListeners()) l->dialog(className_, r);
    return r;
}

void Form::close() {
    if (onClose) onClose();
    // Set after onClose, so Cancel replaces any result the handler chose. The modal form stays
    // visible until showModal hides it.
    if (modal_) modalResult_ = ModalResult::Cancel;
    else hide();
}

bool Form::focusControl(Control* c) {
    if (!c) return false;
    if (c == active_ && visible()) return true;
    if (!visible()) {  // remembered until the form is shown
        active_ = c;
        return true;
    }
    if (!c->canFocus()) return false;
    Control* old = active_;
    // Changed before doExit, so exit handlers already see the new active control.
    active_ = c;
    if (old) old->doExit();
    // An exit handler may have moved the focus elsewhere; c then gets no enter event.
    if (active_ == c) c->doEnter();
    return true;
}

void Form::setActiveControl(Control* c) {
    if (!c) {
        // Clearing the active control fires no exit event.
        active_ = nullptr;
        return;
    }
    focusControl(c);
}

std::vector<Control*> Form::tabOrderList() {
    std::vector<Control*> out;
    collectTabStops(this, out);
    return out;
}

bool Form::selectNext(bool forward) {
    auto stops = tabOrderList();
    if (stops.empty()) return false;
    auto it = std::find(stops.begin(), stops.end(), active_);
    size_t n = stops.size();
    // Wraps at both ends, and adding n - 1 steps back without going below zero: with 3 stops,
    // forward from 2 gives 0 and backward from 0 gives 2. When the active control isn't a stop,
    // the search starts at the first or last one.
    size_t i = it == stops.end() ? (forward ? 0 : n - 1)
                                 : (static_cast<size_t>(it - stops.begin()) + (forward ? 1 : n - 1)) % n;
    return focusControl(stops[i]);
}

Button* Form::defaultButton() { return findButton(this, true); }
Button* Form::cancelButton() { return findButton(this, false); }

ActionStatus Form::userEnter() {
    Button* b = active_ && active_->kind() == ControlKind::Button ? static_cast<Button*>(active_) : defaultButton();
    if (!b) return ActionStatus::fail(className_ + " has no default button");
    // Matters for a focused button, which may have been disabled or hidden since; defaultButton()
    // returns only usable ones.
    if (auto s = b->showing() && b->enabledInTree() ? ActionStatus{} : ActionStatus::fail(b->name + " is not usable"); !s)
        return s;
    b->click();
    return {};
}

ActionStatus Form::userEscape() {
    Button* b = cancelButton();
    if (!b) return ActionStatus::fail(className_ + " has no cancel button");
    b->click();
    return {};
}

void Form::userCloseBox() {
    if (onClose) onClose();
    if (modal_) modalResult_ = ModalResult::Cancel;
    else hide();
}

void Form::setWindowPos(const StackOp& op) {
    stackOps_.push_back(op);
    // Top and Bottom leave the topmost state as it was.
    if (op.order == WindowOrder::TopMost) topMost_ = true;
    if (op.order == WindowOrder::NoTopMost) topMost_ = false;
    for (PlatformListener* l : platformListeners()) l->windowOrder(handle_, op.order);
}

std::string Form::stateText() const {
    return "\"" + caption_ + "\" " + std::to_string(width()) + "x" + std::to_string(height()) + " at " +
           std::to_string(left()) + "," + std::to_string(top());
}

Rect screenRect() { return {0, 0, 1920, 1080}; }
Rect hostWindowRect() { return {0, 0, 1600, 1000}; }

Form* findWindow(uintptr_t handle) {
    for (Form* f : liveForms())
        if (f->handle() == handle) return f;
    return nullptr;
}

std::vector<Form*> shownWindows() {
    std::vector<Form*> out;
    for (Form* f : liveForms())
        if (f->visible()) out.push_back(f);
    return out;
}

Form* findShownWindow(const std::string& name) {
    auto same = [](const std::string& a, const std::string& b) {
        // The cast is needed because tolower is undefined for negative char values.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (Form* f : shownWindows())
        if (same(f->className(), name) || (!f->name.empty() && same(f->name, name))) return f;
    return nullptr;
}

bool SetWindowPos(uintptr_t window, const StackOp& op) {
    // The host window is not in the form list, so its changes are recorded and announced here;
    // forms do both in setWindowPos.
    if (window == hostWindowHandle) {
        hostOps().push_back(op);
        for (PlatformListener* l : platformListeners()) l->windowOrder(window, op.order);
        return true;
    }
    Form* f = findWindow(window);
    if (!f) return false;
    f->setWindowPos(op);
    return true;
}

// Refers to the live list, which grows with later calls.
const std::vector<StackOp>& hostWindowStackOps() { return hostOps(); }

}  // namespace platform
