// The menu of 20 labelled keys, the title, the prompt and the error line.
#include <string>

#include "host/dcal.h"
#include "host/host.h"

using host::current;

namespace {

// Keeps the menu's labels and text lines in the current host's Menu. The label calls find their
// entry through slot, which maps keys 1..20 to indexes 0..19 and gives null otherwise, so a call
// with another number does nothing. Stored text passes through cut, which turns null into an empty
// string and keeps at most 255 bytes.
std::string cut(const char* text) {
    if (text == nullptr) return {};
    std::string s(text);
    if (s.size() > 255) s.resize(255);
    return s;
}

host::Label* slot(int32_t n) {
    if (n < 1 || n > 20) return nullptr;
    return &current().menu().labels[static_cast<size_t>(n - 1)];
}

}  // namespace

extern "C" {

// Title, prompt and error line stay; the labels count as shown again only after lblson.
void Lblsinit() {
    host::Menu& m = current().menu();
    for (host::Label& l : m.labels) l = host::Label{};
    m.shown = false;
}

void Lblset(int32_t n, const char* text, const char* hint) {
    // The whole label is reset first, so a state or style from an earlier call does not survive.
    if (host::Label* l = slot(n)) {
        *l = host::Label{};
        l->text = cut(text);
        l->hint = cut(hint);
    }
}

void Lblsett(int32_t n, const char* text, bool on, const char* hint) {
    if (host::Label* l = slot(n)) {
        *l = host::Label{};
        l->text = cut(text);
        l->hint = cut(hint);
        // Tells a switch that is off from a label without a state, as both have on false.
        l->hasState = true;
        l->on = on;
    }
}

void lblsettf(int32_t n, const char* text, int32_t style, const char* hint) {
    if (host::Label* l = slot(n)) {
        *l = host::Label{};
        l->text = cut(text);
        l->hint = cut(hint);
        l->style = style;
    }
}

void LblMsg(int32_t n, const char* hint) {
    if (host::Label* l = slot(n)) l->hint = cut(hint);
}

void lblson(int32_t /*flag*/) { current().menu().shown = true; }

void wrtlvl(const char* title, int32_t /*flag*/) { current().menu().title = cut(title); }
void wrtmsg(const char* text, int32_t /*flag*/) { current().menu().prompt = cut(text); }
void wrterr(const char* text, int32_t /*flag*/) { current().menu().error = cut(text); }
void wrtwarn(const char* text) {
    host::Host& h = current();
    // An error already on the line is kept, but the warning is still reported to the host, with
    // its text uncut.
    if (h.menu().error.empty()) h.menu().error = cut(text);
    h.notifyWarning(text);
}

}  // extern "C"
