// The simple controls of the toolkit model: label, button, check box, radio button, radio
// group, group box, panel, memo and picture. Event rules: setting a check box's state from
// code fires onClick when the state changes; checking a radio button from code fires its
// onClick and unchecks the radio buttons of the same parent (silently); unchecking fires
// nothing; setting a radio group's item index from code fires onClick when it changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/control.h"
#include "platform/operator.h"

namespace platform {

enum class Alignment { Left, Right, Center };

class QELVANE_PLATFORM_API Label : public Control {
public:
    Label(Control* parent, std::string name, std::string caption = {});
    bool autoSize = true;   // a caption set while on sizes the label to its text (no wrap)
    bool wordWrap = false;
    bool transparent = true;
    Alignment alignment = Alignment::Left;
    void setCaption(const std::string& text) override;
    std::string stateText() const override;
};

// A push button. A click puts the button's modalResult (when not None) on its form before
// the click handler runs, so the handler may change it (None keeps the form open); the
// modal form closes once the handler has returned. isDefault answers Enter, isCancel Esc.
class QELVANE_PLATFORM_API Button : public Control {
public:
    Button(Control* parent, std::string name, std::string caption = {});
    ModalResult modalResult = ModalResult::None;
    bool isDefault = false;
    bool isCancel = false;
    ActionStatus userClick() override;
    // The click as the toolkit performs it (modal result, then onClick).
    void click();
    std::string stateText() const override;

protected:
    bool focusable() const override { return true; }
};

class QELVANE_PLATFORM_API CheckBox : public Control {
public:
    CheckBox(Control* parent, std::string name, std::string caption = {});
    bool checked() const { return checked_; }
    void setChecked(bool on);  // fires onClick when the state changes
    Alignment alignment = Alignment::Right;  // caption right of the box
    ActionStatus userSet(const std::string& value) override;  // "0" / "1": clicks when it differs
    ActionStatus userClick() override;                        // toggles
    std::string stateText() const override;

protected:
    bool focusable() const override { return true; }

private:
    bool checked_ = false;
};

class QELVANE_PLATFORM_API RadioButton : public Control {
public:
    RadioButton(Control* parent, std::string name, std::string caption = {});
    bool checked() const { return checked_; }
    // Checking fires onClick and unchecks the radio buttons of the same parent; unchecking
    // fires nothing.
    void setChecked(bool on);
    ActionStatus userSet(const std::string& value) override;  // "1": click; "0" is refused
    ActionStatus userClick() override;                        // checks (no event if already)
    std::string stateText() const override;

protected:
    bool focusable() const override { return true; }

private:
    bool checked_ = false;
};

class QELVANE_PLATFORM_API RadioGroup : public Control {
public:
    RadioGroup(Control* parent, std::string name, std::string caption = {});
    std::vector<std::string> items;
    int columns = 1;
    bool wordWrap = false;  // an item wider than its column goes on in a second line
    int itemIndex() const { return itemIndex_; }
    // Kept within -1 .. items-1; fires onClick when the index changes.
    void setItemIndex(int index);
    ActionStatus userSet(const std::string& value) override;  // item index (or item text)
    // The arrows move the choice to the item before or after (onClick fires).
    ActionStatus userKeyDown(NamedKey key) override;
    std::string stateText() const override;

protected:
    bool focusable() const override { return true; }

private:
    int itemIndex_ = -1;
};

class QELVANE_PLATFORM_API GroupBox : public Control {
public:
    GroupBox(Control* parent, std::string name, std::string caption = {});
};

enum class Bevel { None, Raised, Lowered };
class QELVANE_PLATFORM_API Panel : public Control {
public:
    Panel(Control* parent, std::string name, std::string caption = {});
    Bevel bevelOuter = Bevel::Raised;
    Alignment alignment = Alignment::Center;
};

// Multi-line text; lines are the text as shown (wrapping is the renderer's business).
class QELVANE_PLATFORM_API Memo : public Control {
public:
    Memo(Control* parent, std::string name);
    std::vector<std::string> lines;
    bool readOnly = false;
    bool wordWrap = true;
    bool borderless = false;
    bool verticalScrollBar = false;
    std::string text() const;  // lines joined with "\n"
    std::string stateText() const override;

protected:
    bool focusable() const override { return true; }
};

// A picture with a bitmap to draw on. The bitmap is created at the picture's size the
// first time canvas() is asked for; resizePicture() sizes it explicitly (content kept).
class QELVANE_PLATFORM_API Image : public Control {
public:
    Image(Control* parent, std::string name);
    Canvas& canvas();
    bool hasPicture() const { return picture_ != nullptr; }
    const Canvas* picture() const { return picture_.get(); }
    void resizePicture(int width, int height);
    bool stretch = false;
    std::string stateText() const override;

private:
    std::unique_ptr<Canvas> picture_;
};

}  // namespace platform
