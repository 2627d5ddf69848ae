// Edit, spin edit and drop-down list: text changes, the typing model and their events.
#include "platform/edit.h"

#include <cctype>
#include <climits>

#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/number_format.h"

namespace platform {

namespace {
// Models typing into text fields and picking from a list, without a real caret. An edit keeps its
// text in caption_ and knows one selection, all or nothing, in selectAll_; keys pass the form's
// handling, then keyPress, where a filter or handler may zero them, and then insertKey. A spin
// edit is an edit whose number is parsed from the text on demand, so the text may be invalid while
// typing and is put right in doExit. The combo box fires events for user picks but not for an
// index set by code.
constexpr char keyBackspace = 8;
// Stands for a whole pasted text in userSet. It is below 32, so the spin edit's filter lets it
// through, and insertKey ignores it.
constexpr char keyPaste = 22;
}  // namespace

Edit::Edit(Control* parent, std::string name, std::string text) : Edit(parent, std::move(name), std::move(text), ControlKind::Edit) {}

// The kind is a parameter so that a spin edit can share this setup. The first text is stored
// directly and fires no onChange.
Edit::Edit(Control* parent, std::string name, std::string text, ControlKind kind) : Control(parent, kind, std::move(name)) {
    caption_ = std::move(text);
    tabStop = true;
    color = clWindow;
    setBounds(0, 0, 121, 21);
}

void Edit::setText(const std::string& text) {
    // Every text change in this class passes here, so onChange fires once per real change.
    // readOnly and maxLength are not checked, as they bind the user and not the program.
    if (text == caption_) return;
    caption_ = text;
    if (onChange) onChange();
}

void Edit::doEnter() {
    // Focus gained by a click leaves the text unselected. The flag is set before the base call, so
    // it is already settled when onEnter runs.
    selectAll_ = autoSelect && !clickFocus_;
    Control::doEnter();
}

ActionStatus Edit::userSet(const std::string& value) {
    if (auto s = usable(); !s) return s;
    if (readOnly) return ActionStatus::fail(name + " is read-only");
    if (!focused() && !setFocus()) return ActionStatus::fail(name + " cannot take the focus");
    selectAll_ = true;
    char key = keyPaste;
    // The handler can refuse the text as a whole by setting the key to 0, and the old text then
    // stays. An accepted value is cut to maxLength bytes: with 5, "abcdefg" becomes "abcde".
    keyPress(key);
    if (key == 0) return ActionStatus::fail(name + " refused the text \"" + value + "\"");
    std::string text = value;
    if (maxLength > 0 && static_cast<int>(text.size()) > maxLength) text.resize(maxLength);
    selectAll_ = false;
    setText(text);
    return {};
}

ActionStatus Edit::userClick() {
    if (auto s = usable(); !s) return s;
    if (!focused()) {
        // The flag is up just while setFocus runs, since that is when doEnter reads it.
        clickFocus_ = true;
        bool ok = setFocus();
        clickFocus_ = false;
        if (!ok) return ActionStatus::fail(name + " cannot take the focus");
    }
    selectAll_ = false;
    if (onClick) onClick();
    return {};
}

ActionStatus Edit::userPress(char key) {
    if (auto settled = pressFormKey(key)) return *settled;
    keyPress(key);
    if (key != 0 && !readOnly) insertKey(key);
    return {};
}

ActionStatus Edit::userKeyDown(NamedKey key) {
    if (auto s = Control::userKeyDown(key); !s) return s;
    if (key == NamedKey::Delete) {
        if (selectAll_ && !readOnly) setText({});  // the caret is at the end: only a selection goes
    }
    if (key == NamedKey::Delete || key == NamedKey::Left || key == NamedKey::Right || key == NamedKey::Home ||
        key == NamedKey::End)
        selectAll_ = false;
    return {};
}

void Edit::insertKey(char key) {
    // A selection is replaced by what is typed: with "12" selected, 7 gives "7", otherwise "127".
    // The length is checked after this, so a full field still accepts a key over its selection.
    std::string text = selectAll_ ? std::string() : caption_;
    if (key == keyBackspace) {
        if (!selectAll_ && !text.empty()) text.pop_back();
    } else if (static_cast<unsigned char>(key) >= 32 && key != 127) {
        if (maxLength > 0 && static_cast<int>(text.size()) >= maxLength) return;
        text += key;
    } else {
        return;  // other control keys change nothing
    }
    selectAll_ = false;
    setText(text);
}

std::string Edit::stateText() const { return "\"" + caption_ + "\"" + (readOnly ? " read-only" : ""); }

SpinEdit::SpinEdit(Control* parent, std::string name) : Edit(parent, std::move(name), "0", ControlKind::SpinEdit) {
    setBounds(0, 0, 121, 22);
}

int SpinEdit::limited(int v) const {
    // Equal bounds mean no range, so 0..0 lets 500 through, while 1..10 turns it into 10.
    if (maxValue != minValue) {
        if (v < minValue) v = minValue;
        if (v > maxValue) v = maxValue;
    }
    return v;
}

int SpinEdit::value() const {
    int32_t v = 0;
    // Text that does not parse counts as minValue; the text itself is left as typed.
    if (!parseInt(text(), v)) return minValue;
    return limited(v);
}

void SpinEdit::setValue(int v) { setText(std::to_string(limited(v))); }

ActionStatus SpinEdit::userStep(int direction) {
    if (auto s = usable(); !s) return s;
    if (!focused() && !setFocus()) return ActionStatus::fail(name + " cannot take the focus");
    // The sum is made in a wider type so that a step near the int limits cannot overflow. It is
    // then cut to int and to the range: 9 plus 5 in 0..10 gives 10.
    long long v = static_cast<long long>(value()) + static_cast<long long>(direction > 0 ? increment : -increment);
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    setValue(static_cast<int>(v));
    return {};
}

ActionStatus SpinEdit::userKeyDown(NamedKey key) {
    if (key == NamedKey::Up || key == NamedKey::Down) return userStep(key == NamedKey::Up ? 1 : -1);
    return Edit::userKeyDown(key);
}

void SpinEdit::keyPress(char& key) {
    unsigned char k = static_cast<unsigned char>(key);
    // Signs pass at any position, so text such as "1-2" can be typed and stays until the focus
    // leaves. A refused key becomes 0, which keeps it from onKeyPress and from insertKey.
    bool ok = std::isdigit(k) || key == '+' || key == '-' || (k < 32 && key != '\r');
    if (!ok) {
        key = 0;
        MessageBeep(0);
        return;
    }
    Edit::keyPress(key);
}

void SpinEdit::doExit() {
    int32_t v = 0;
    // The repair comes before the base call so that onExit sees a number within the range. In
    // 1..10, "25" becomes "10" and fires onChange.
    if (!parseInt(text(), v) || limited(v) != v) setValue(value());
    Edit::doExit();
}

std::string SpinEdit::stateText() const {
    std::string s = "\"" + text() + "\"";
    if (minValue != maxValue) s += " (" + std::to_string(minValue) + ".." + std::to_string(maxValue) + ")";
    return s;
}

ComboBox::ComboBox(Control* parent, std::string name) : Control(parent, ControlKind::ComboBox, std::move(name)) {
    tabStop = true;
    color = clWindow;
    setBounds(0, 0, 145, 21);
}

void ComboBox::setItemIndex(int index) {
    if (index < -1) index = -1;
    if (index >= static_cast<int>(items.size())) index = static_cast<int>(items.size()) - 1;
    itemIndex_ = index;
}

std::string ComboBox::text() const {
    // The index was clamped when it was set, but the list may have become shorter since, so it is
    // checked again.
    return itemIndex_ >= 0 && itemIndex_ < static_cast<int>(items.size()) ? items[itemIndex_] : std::string();
}

void ComboBox::userPick(int index) {
    if (index == itemIndex_) return;
    setItemIndex(index);
    if (onClick) onClick();
    if (onChange) onChange();
}

ActionStatus ComboBox::userSet(const std::string& value) {
    int index = -1;
    int32_t n = 0;
    // A number outside the list is still tried as text: with items "10" and "20", both "1" and
    // "20" pick the second. If several texts are equal, the last one wins.
    if (parseInt(value, n) && n >= 0 && n < static_cast<int>(items.size())) {
        index = n;
    } else {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == value) index = static_cast<int>(i);
    }
    if (index < 0) return ActionStatus::fail(name + " has no item \"" + value + "\"");
    if (auto s = usable(); !s) return s;
    if (!focused() && !setFocus()) return ActionStatus::fail(name + " cannot take the focus");
    userPick(index);
    return {};
}

ActionStatus ComboBox::userPress(char key) {
    if (auto settled = pressFormKey(key)) return *settled;
    keyPress(key);
    if (key == 0 || static_cast<unsigned char>(key) < 32 || items.empty()) return {};
    // Incremental pick: the next item (after the current one, wrapping) starting with the key.
    int n = static_cast<int>(items.size());
    for (int step = 1; step <= n; ++step) {
        // Adding n keeps the sum from going negative when nothing is chosen: -1 + 1 + n gives item
        // 0. With Red, Green, Rose and Red chosen, r picks Rose, and r again wraps to Red. The
        // last step returns to the current item, where userPick fires nothing.
        int i = (itemIndex_ + step + n) % n;
        if (!items[i].empty() && std::tolower(static_cast<unsigned char>(items[i][0])) ==
                                     std::tolower(static_cast<unsigned char>(key))) {
            userPick(i);
            break;
        }
    }
    return {};
}

ActionStatus ComboBox::userKeyDown(NamedKey key) {
    if (auto s = Control::userKeyDown(key); !s) return s;
    const int last = static_cast<int>(items.size()) - 1;
    if ((key == NamedKey::Down || key == NamedKey::Right) && itemIndex_ < last) userPick(itemIndex_ + 1);
    if ((key == NamedKey::Up || key == NamedKey::Left) && itemIndex_ > 0) userPick(itemIndex_ - 1);
    // Home and End need an item to land on, and last is -1 for an empty list.
    if (key == NamedKey::Home && last >= 0) userPick(0);
    if (key == NamedKey::End && last >= 0) userPick(last);
    return {};
}

std::string ComboBox::stateText() const {
    std::string s = "\"" + text() + "\" of";
    for (size_t i = 0; i < items.size(); ++i) s += " " + std::to_string(i) + ":" + items[i];
    return s;
}

}  // namespace platform
