// A top-level window of the toolkit model: caption, place and size with limits, border,
// show/hide and modal showing through the current operator, modal result, focus with
// enter/exit events, Enter/Esc keys, create and resize events, and stacking order.
//
// Creation pattern: a form subclass builds its controls in its constructor and calls the
// protected create() as the last statement; create() runs onCreate (the form's creation
// event). Layout set before create() fires no resize event; afterwards every size change
// fires onResize. The caller then presets controls and calls showModal() or show().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/control.h"
#include "platform/operator.h"

namespace platform {

class Button;

enum class BorderStyle { Sizeable, Dialog, Single, ToolWindow, SizeToolWin, None };
enum class FormPosition { Designed, ScreenCenter, HostCenter };  // HostCenter: on the host's window
enum BorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

// Stacking order changes, recorded on the window they are made on.
enum StackFlags : unsigned { swpNoMove = 1, swpNoSize = 2, swpNoActivate = 4 };
struct StackOp {
    WindowOrder order = WindowOrder::Top;
    unsigned flags = swpNoMove | swpNoSize | swpNoActivate;
};
QELVANE_PLATFORM_API const char* windowOrderName(WindowOrder order);

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

// Frame sizes of the model's windows: the caption bar and the border on each side.
constexpr int captionBarHeight = 23;
constexpr int frameWidth = 4;

class QELVANE_PLATFORM_API Form : public Control {
public:
    explicit Form(std::string className, std::string name = {});
    ~Form() override;

    const std::string& className() const { return className_; }
    uintptr_t handle() const { return handle_; }

    BorderStyle borderStyle = BorderStyle::Sizeable;
    unsigned borderIcons = biSystemMenu | biMinimize | biMaximize;
    FormPosition position = FormPosition::Designed;
    bool resizable() const;
    bool hasCaptionBar() const { return borderStyle != BorderStyle::None; }

    // The client area (width/height are the outer size).
    int clientWidth() const override;
    int clientHeight() const override;
    void setClientSize(int width, int height);

    // Showing. show()/hide() tell the listeners (formShown/formClosed). showModal() shows,
    // gives the focus to activeControl or the first tab stop (its onEnter fires), lets the
    // current operator act until the form closes, hides it and reports the dialog.
    void show();
    void hide();
    void setVisible(bool on) override;
    ModalResult showModal();
    bool isModal() const { return modal_; }
    // A modal form closes with Cancel; a modeless one hides. onClose runs first.
    void close();
    ModalResult modalResult() const { return modalResult_; }
    void setModalResult(ModalResult r) { modalResult_ = r; }
    // A modal form is finished once its modal result is not None.
    bool modalDone() const { return modal_ && modalResult_ != ModalResult::None; }

    // Focus. Before the form is shown, setting the active control only remembers it.
    Control* activeControl() const { return active_; }
    bool focusControl(Control* c);  // exit of the old, then enter of the new
    void setActiveControl(Control* c);
    std::vector<Control*> tabOrderList();  // focusable tab stops in tab order
    bool selectNext(bool forward = true);

    Control* findControl(const std::string& name) { return find(name); }
    Button* defaultButton();
    Button* cancelButton();

    // Keys and the title bar as a user gives them. Enter clicks the focused button, else
    // the default button; Esc clicks the cancel button (a form without one ignores them);
    // the title bar's close box ends the form with Cancel.
    ActionStatus userEnter();
    ActionStatus userEscape();
    void userCloseBox();

    std::function<void()> onCreate;
    std::function<void()> onResize;
    std::function<void()> onShow;
    std::function<void()> onClose;

    void setWindowPos(const StackOp& op);
    const std::vector<StackOp>& stackOps() const { return stackOps_; }
    bool topMost() const { return topMost_; }

    std::string stateText() const override;

protected:
    void create();
    bool created() const { return created_; }
    void sizeChanged(int oldClientWidth, int oldClientHeight) override;

private:
    void placeForShow();
    std::string className_;
    uintptr_t handle_;
    ModalResult modalResult_ = ModalResult::None;
    Control* active_ = nullptr;
    std::vector<StackOp> stackOps_;
    bool modal_ = false;
    bool created_ = false;
    bool topMost_ = false;
};

// The model's screen and the host program's main window.
constexpr uintptr_t hostWindowHandle = 0x10010;
QELVANE_PLATFORM_API Rect screenRect();
QELVANE_PLATFORM_API Rect hostWindowRect();
// A live form by its window handle; nullptr for others (the host window is not a form).
QELVANE_PLATFORM_API Form* findWindow(uintptr_t handle);
// The forms on the screen, oldest first.
QELVANE_PLATFORM_API std::vector<Form*> shownWindows();
// A form on the screen by its class name or its name (case-insensitive); nullptr when none.
QELVANE_PLATFORM_API Form* findShownWindow(const std::string& name);
// Changes the stacking order of a window (a form or the host window) without moving it;
// the change is recorded on the window and told to the listeners. False for an unknown window.
QELVANE_PLATFORM_API bool SetWindowPos(uintptr_t window, const StackOp& op);
QELVANE_PLATFORM_API const std::vector<StackOp>& hostWindowStackOps();

}  // namespace platform
