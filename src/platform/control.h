// The base of every window element of the toolkit model: name, parent, place, caption,
// enabled/visible state, hint, tab order, font, focus, the events every control has, and
// the user actions (set, click, press) that operators perform as a person would.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/graphics.h"

namespace platform {

class Form;

enum class ControlKind { Form, Label, Button, CheckBox, RadioButton, RadioGroup, SpinEdit, ComboBox,
                         GroupBox, Panel, Memo, Edit, Image };
QELVANE_PLATFORM_API const char* controlKindName(ControlKind kind);

// Which parent edges a control keeps its distance to when the parent is resized.
enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// Size limits; 0 means no limit.
struct Constraints {
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
};

// Keys that type no character: the toolkit's key-down keys.
enum class NamedKey { Delete, Left, Right, Up, Down, Home, End, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12 };

// The outcome of a user action: refused actions say why.
struct ActionStatus {
    bool ok = true;
    std::string error;
    static ActionStatus fail(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

// Controls register with their parent when constructed and leave it when destroyed, so a
// form may hold its controls as members (declared parent first) or create them with make().
// Places are in pixels relative to the parent (a form: its client area).
class QELVANE_PLATFORM_API Control {
public:
    Control(Control* parent, ControlKind kind, std::string name);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Creates a child owned by this control: parent.make<CheckBox>("cbX", "Caption").
    template <class T, class... Args>
    T& make(Args&&... args) {
        auto child = std::make_unique<T>(this, std::forward<Args>(args)...);
        T& ref = *child;
        owned_.push_back(std::move(child));
        return ref;
    }

    ControlKind kind() const { return kind_; }
    Control* parent() const { return parent_; }
    const std::vector<Control*>& children() const { return children_; }
    Form* form();  // the form the control is on (a form answers itself)
    // This control or a descendant with the name (names compare without case).
    Control* find(const std::string& name);

    std::string name;
    std::string hint;
    bool showHint = false;
    bool tabStop = false;  // set by the focusable kinds
    int tabOrder = 0;      // creation order among siblings unless changed
    Font font;
    TColor color = clBtnFace;
    unsigned anchors = akLeft | akTop;
    Constraints constraints;
    int tag = 0;

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int v) { setBounds(v, top_, width_, height_); }
    void setTop(int v) { setBounds(left_, v, width_, height_); }
    void setWidth(int v) { setBounds(left_, top_, v, height_); }
    void setHeight(int v) { setBounds(left_, top_, width_, v); }
    // Sizes are kept within the constraints; a size change resizes anchored children.
    void setBounds(int left, int top, int width, int height);
    virtual int clientWidth() const { return width_; }
    virtual int clientHeight() const { return height_; }
    // The control's top-left in its form's client area.
    PixelPoint formOrigin() const;

    const std::string& caption() const { return caption_; }
    virtual void setCaption(const std::string& text) { caption_ = text; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool visible() const { return visible_; }
    virtual void setVisible(bool on);
    bool showing() const;         // visible, and so is every parent
    bool enabledInTree() const;   // enabled, and so is every parent

    bool focused() const;
    bool canFocus() const;        // a focusable kind, showing and enabled in tree
    bool setFocus();              // false when it cannot take the focus

    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void()> onEnter;
    std::function<void()> onExit;
    std::function<void(char& key)> onKeyPress;  // set key to 0 to swallow it

    // User actions. Each refuses a hidden or disabled control. userSet: see each kind;
    // userClick: focus (for focusable kinds) then the click; userPress: one typed key
    // (focus first; Tab moves the focus on, Enter and Esc go to the form's buttons).
    virtual ActionStatus userSet(const std::string& value);
    virtual ActionStatus userClick();
    virtual ActionStatus userPress(char key);
    // A key without a character (focus first): the arrows step a spin edit, a list or a
    // radio group, Delete takes an edit's selected text; other keys only move the focus here.
    virtual ActionStatus userKeyDown(NamedKey key);
    // What a person sees of the control's state (value, check, index), for listings.
    virtual std::string stateText() const;

    // Focus arrival and departure, called by the form. Overrides that extend them call
    // the base, which fires onEnter / onExit.
    virtual void doEnter();
    virtual void doExit();
    // The control's key handling: fires onKeyPress. Overrides filter before calling it.
    virtual void keyPress(char& key);

protected:
    virtual bool focusable() const { return false; }
    // After a size change: anchored children follow.
    virtual void sizeChanged(int oldClientWidth, int oldClientHeight);
    ActionStatus usable() const;  // refusal for a hidden or disabled control
    // A user's key press: the control takes the focus, then Tab, Enter and Esc act on the
    // form. Gives the outcome when that settled the press; nothing when the control takes it.
    std::optional<ActionStatus> pressFormKey(char key);
    // Destroys the owned children and detaches the rest (a form does it while still whole).
    void destroyChildren();
    std::string caption_;

private:
    void adoptChild(Control* c);
    void dropChild(Control* c);
    ControlKind kind_;
    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    std::vector<std::unique_ptr<Control>> owned_;  // after children_: destroyed first
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
};

}  // namespace platform
