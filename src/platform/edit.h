// The text-entry controls of the toolkit model: edit, spin edit and drop-down list.
// Setting an edit's text (or a spin edit's value) from code fires onChange when the text
// changes; setting a list's item index from code fires nothing, a user's pick or key does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/control.h"

namespace platform {

// A single-line edit. Typing model: the caret is at the end; entering the control other
// than by a click selects the whole text (the toolkit's auto-select), and the next typed
// character replaces it. A user's set pastes the value over the whole text in one piece
// (the key handling sees one paste key, 22; swallowing it refuses the paste).
class QELVANE_PLATFORM_API Edit : public Control {
public:
    Edit(Control* parent, std::string name, std::string text = {});
    const std::string& text() const { return caption_; }
    void setText(const std::string& text);  // fires onChange when the text changes
    void setCaption(const std::string& text) override { setText(text); }
    int maxLength = 0;  // 0: no limit; limits typing and pasting, not code
    bool readOnly = false;
    bool autoSelect = true;
    bool wholeTextSelected() const { return selectAll_; }
    void selectAll() { selectAll_ = true; }

    std::function<void()> onChange;

    // Focus, select all, paste the value (change events fire); the focus stays.
    ActionStatus userSet(const std::string& value) override;
    // Focus as a click gives it (caret at the end, no selection), then onClick.
    ActionStatus userClick() override;
    // Focus (if elsewhere), then the key through keyPress; a key not swallowed goes into
    // the text: 8 deletes the last character (or the selection), printable characters
    // are added within maxLength, other control keys do nothing.
    ActionStatus userPress(char key) override;
    // Delete takes the selected text; the arrows, Home and End move the caret (no selection).
    ActionStatus userKeyDown(NamedKey key) override;
    std::string stateText() const override;
    void doEnter() override;

protected:
    Edit(Control* parent, std::string name, std::string text, ControlKind kind);
    bool focusable() const override { return true; }
    // Puts a key that passed keyPress into the text.
    virtual void insertKey(char key);
    bool clickFocus_ = false;  // the focus arrives by a click: no auto-select

private:
    bool selectAll_ = false;
};

// A whole-number edit with limits; with minValue == maxValue there is no limit.
// Keys other than digits, signs and control keys are refused with a beep.
class QELVANE_PLATFORM_API SpinEdit : public Edit {
public:
    SpinEdit(Control* parent, std::string name);
    int minValue = 0;
    int maxValue = 0;
    int increment = 1;
    // The text as a number within the limits; minValue when the text is not a number.
    int value() const;
    void setValue(int v);  // limited; the text changes (onChange when it differs)
    // The up / down arrow buttons: value +/- increment.
    ActionStatus userStep(int direction);
    // Up and Down step as the arrow buttons do.
    ActionStatus userKeyDown(NamedKey key) override;
    void keyPress(char& key) override;
    void doExit() override;  // out-of-limit text is put within the limits
    std::string stateText() const override;

private:
    int limited(int v) const;
};

// A drop-down list (the text is always one of the items).
class QELVANE_PLATFORM_API ComboBox : public Control {
public:
    ComboBox(Control* parent, std::string name);
    std::vector<std::string> items;
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);  // kept within -1 .. items-1; fires nothing
    std::string text() const;
    int dropDownCount = 8;

    std::function<void()> onChange;  // a user's pick

    // Focus, then pick the item (index or item text): onClick then onChange when it changes.
    ActionStatus userSet(const std::string& value) override;
    // Focus, the key through keyPress; a printable key that is not swallowed picks the next
    // item starting with it (then onClick, onChange).
    ActionStatus userPress(char key) override;
    // Up and Down (and Left and Right) pick the item before or after the current one.
    ActionStatus userKeyDown(NamedKey key) override;
    std::string stateText() const override;

protected:
    bool focusable() const override { return true; }

private:
    void userPick(int index);
    int itemIndex_ = -1;
};

}  // namespace platform
