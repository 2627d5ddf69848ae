// Menu, beep, notation and input-record helpers of the shell.
#include "shell/menu_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/dcal.h"
#include "platform/dialogs.h"
#include "shell/macro_state.h"

namespace {
// Longer text keeps its first 255 bytes, so 300 characters lose their last 45; labels, hints,
// titles, prompts and errors pass through here on their way to the host.
std::string cut(const std::string& s) { return s.size() > 255 ? s.substr(0, 255) : s; }
}  // namespace

void menuBegin() { Lblsinit(); }
void menuEnd() { lblson(0); }

void label(int32_t slot, const std::string& text, const std::string& hint) {
    Lblset(slot, cut(text).c_str(), cut(hint).c_str());
}
void labelOnOff(int32_t slot, const std::string& text, bool on, const std::string& hint) {
    Lblsett(slot, cut(text).c_str(), on, cut(hint).c_str());
}
void labelStyled(int32_t slot, const std::string& text, int32_t style, const std::string& hint) {
    lblsettf(slot, cut(text).c_str(), style, cut(hint).c_str());
}
void title(const std::string& text) { wrtlvl(cut(text).c_str(), 0); }
void prompt(const std::string& text) { wrtmsg(cut(text).c_str(), 0); }
void error(const std::string& text) { wrterr(cut(text).c_str(), 0); }

void beep() { platform::MessageBeep(0); }
void stopBeep() { platform::MessageBeep(16); }

// The codes form two separate runs, 315 to 324 and 340 to 349, so a code between them such as 330
// does not count as a menu key.
bool isMenuKey(int32_t key) { return (key >= 315 && key <= 324) || (key >= 340 && key <= 349); }

void keyToHostOrBeep(int32_t key) {
    if (isMenuKey(key) || key == keyShader) {
        beep();
        return;
    }
    MacroState& s = ms();
    // The current state must be remembered before stHostKey overwrites it, or the menu to come
    // back to would be lost.
    s.returnState = s.state;
    s.state = stHostKey;
}

void shaderMessage() {
    platform::MessageDlg("Exit the macro before selecting the Shader", platform::MsgType::Information,
                         platform::mbOK);
}

std::string distanceText(double dis) {
    // The zero fill and the forced last zero keep the text ended inside the buffer when it is
    // turned into a std::string.
    char out[256] = {};
    cvdisst(dis, out);
    out[255] = 0;
    return out;
}

std::string angleText(double ang) {
    char out[256] = {};
    cvangst(ang, out);
    out[255] = 0;
    return out;
}

std::string generalText(double v) {
    char buf[64];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3, and 2.50 gives 2.5
    // because %g drops trailing zeros.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

bool nearZero(double v) { return std::fabs(v) < 0.00001; }
bool differs(double a, double b) { return std::fabs(a - b) >= 0.00001; }

bool inputIsKey() { return inputResultKind(ms().input) == resKey; }
int32_t inputKeyCode() { return inputKey(ms().input); }
point inputPointValue() { return inputPoint(ms().input); }
int32_t valueEndKey() { return inputValueEntered(ms().input) ? 0 : inputValueKey(ms().input); }

void AreaCornerDisplay(const std::string& promptText, int32_t& result) {
    MacroState& s = ms();
    menuBegin();
    label(sSlot(0), "Cancel");
    menuEnd();
    prompt(promptText);
    GetSetRubbx(true);
    setrubpnt(s.areaCorner);
    getpoint(s.input, result);
}

std::vector<entity> EntitiesInArea(const point& corner, const point& p) {
    mode_type mode{};
    mode_init(mode);
    // Sorting each axis lets the corners be picked in either order: (5, 1) and (2, 4) give the box
    // from (2, 1) to (5, 4).
    mode_box(mode, std::min(corner.x, p.x), std::min(corner.y, p.y), std::max(corner.x, p.x),
             std::max(corner.y, p.y));
    std::vector<entity> found;
    lgl_addr addr{};
    for (bool more = ent_first(mode, addr); more; more = ent_next(mode, addr)) {
        entity ent{};
        // An address whose entity cannot be read is skipped and the search goes on.
        if (ent_get(ent, addr)) found.push_back(ent);
    }
    return found;
}
