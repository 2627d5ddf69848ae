// Small helpers every menu of the shell uses: labels from std::string, key classification,
// beeps, number texts in the host's notation and the hand-over of keys to the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/records.h"

// The version title shown in the banner and the about window.
inline constexpr const char* versionTitle = "Qelvane Macro v1.2.0.7";

// Slots: F1..F9, F0 are 1..10; S1..S9, S0 are 11..20.
constexpr int32_t fSlot(int n) { return n == 0 ? 10 : n; }
constexpr int32_t sSlot(int n) { return n == 0 ? 20 : 10 + n; }

// Menu labels; texts and hints are cut to the host's 255 characters.
void menuBegin();
void menuEnd();
void label(int32_t slot, const std::string& text, const std::string& hint = "");
void labelOnOff(int32_t slot, const std::string& text, bool on, const std::string& hint = "");
void labelStyled(int32_t slot, const std::string& text, int32_t style, const std::string& hint = "");
void title(const std::string& text);
void prompt(const std::string& text);
void error(const std::string& text);

void beep();      // the default system sound
void stopBeep();  // the stop sound

// F1..F0 and S1..S0.
bool isMenuKey(int32_t key);
// A key the current menu does not handle, in a menu whose other keys go to the host:
// menu keys beep, the shader key beeps, anything else is handed to the host.
void keyToHostOrBeep(int32_t key);
// The information box shown when the host's shader is picked while the macro runs.
void shaderMessage();

// Texts in the host's notation.
std::string distanceText(double dis);  // cvdisst
std::string angleText(double ang);     // cvangst
// Shortest general decimal form of a real ("1", "0.25", "2.5").
std::string generalText(double v);

bool nearZero(double v);                  // |v| < 0.00001
bool differs(double a, double b);         // |a - b| >= 0.00001

// The input record of the current call, read after a point request.
bool inputIsKey();
int32_t inputKeyCode();
point inputPointValue();
// After a distance, real or integer request: the key that ended the entry, or 0 when a value
// was entered.
int32_t valueEndKey();

// The second corner of an area pick: only S0 "Cancel", the rubber box from areaCorner and a
// point request.
void AreaCornerDisplay(const std::string& promptText, int32_t& result);
// The drawing's entities inside the box from corner to p (the host's area search), in order.
std::vector<entity> EntitiesInArea(const point& corner, const point& p);
