// MacroState: everything the macro keeps between calls of Main. The host allocates it
// zero-filled with the size the macro reports, so every member is valid as zero bytes:
// numbers, flags, fixed strings, and pointers to what the start-up step creates and the
// finish step frees.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/common_types.h"
#include "host/input_record.h"
#include "host/records.h"

class TFmProfile;
class TfmEnlargeProfile;

// Run mode and actions of Main.
constexpr int32_t macroRunState = 8100;
constexpr int32_t actFirst = 0;
constexpr int32_t actFinish = 1;
constexpr int32_t actAgain = 2;
constexpr int32_t actSize = 3;
constexpr int32_t keyShader = 6054;

// Key codes: F1..F0 are 315..324, S1..S0 are 340..349.
constexpr int32_t keyF1 = 315;
constexpr int32_t keyS1 = 340;
constexpr int32_t fKey(int n) { return keyF1 + (n == 0 ? 9 : n - 1); }   // fKey(0) is F0
constexpr int32_t sKey(int n) { return keyS1 + (n == 0 ? 9 : n - 1); }

// States.
enum : int32_t {
    stDone = 0,
    stProfileMenu = 2,
    stProfileArea = 3,
    stProfileRef = 4,
    stPathMenu = 5,
    stPathArea = 6,
    stZMenu = 7,
    stEnlMenu = 12,
    stEnlStart = 13,
    stEnlEnd = 14,
    stEnlBoth = 15,
    stEnlProfilePick = 16,
    stEnlProfileRef = 17,
    stThickness = 18,
    stTwistMenu = 19,
    stNumTwists = 20,
    stTwistDis = 21,
    stTwistDivs = 22,
    stTraceMenu = 23,
    stTraceZ = 25,
    stZUser1 = 26,
    stZUser2 = 27,
    stBasePlus = 28,
    stStartRotTwist = 29,
    stStartRotProfile = 30,
    stOffsetMenu = 31,
    stOffsetDis = 32,
    stHostKey = 100,
};

// Z option bits of zFlags.
enum : uint8_t {
    zAtHeight = 0x01,
    zAtBase = 0x02,
    zSlopeBaseToHeight = 0x04,
    zSlopeHeightToBase = 0x08,
    zProfile = 0x10,
    zVerticals = 0x20,
    zMid = 0x40,
    zBasePlus = 0x80,
};

// How a path's own heights are used (zPathMode); the eight bits of zFlags are all taken.
enum : uint8_t {
    zpNone = 0,
    zpFollowZ = 1,  // plumb sections at each station's own height
    zp3DPath = 2,   // sections square to the path in 3D
};

struct MacroState {
    int32_t state;
    int32_t returnState;
    bool listsCreated;
    uintptr_t hostWindow;            // the host's window, owner of the macro's dialogs
    TFmProfile* profileForm;
    bool profileFormExists;
    bool enlFormExists;
    ProfileDef profile;
    ProfileDef prevProfile;
    ProfileDef backupProfile;
    bool profileArraysCreated;
    bool backupCreated;
    std::vector<tProfileArray>* profileArrays;
    std::vector<entity>* pathEntities;
    std::vector<TracePntsTyp>* tracePicks;  // created at start-up, freed at finish
    std::vector<point>* tracePnts;          // the traced path after offsets, each point at its own height
    int32_t traceOffsetPicks;  // picks with an offset other than 0 when tracePnts was last built
    bool traceOffsetCut;       // its trimming then stopped at two lines without a common point
    bool offsetAll;
    uint8_t traceZMode;      // 0 Z base, 1 Z height, 2 Z-User 1, 3 Z-User 2, 4 traceZ
    double traceZ;
    uint8_t traceClosed;     // 0 open, 1 last point on the first, 2 closed by the user
    double traceOffset;      // positive: to the left of the direction of travel (keyed with -ve = left)
    point areaCorner;
    bool pflEqualDivs;
    int32_t pflDivs;         // 6..128
    int32_t pflBezDivs;      // index 0..5
    bool pthEqualDivs;
    int32_t pthDivs;
    int32_t pthBezDivs;
    int32_t pth3DDivs;       // 0: the host's setting
    int32_t twistDivs;       // 6..128
    bool enlEqualDivs;
    int32_t enlDivs;
    uint8_t profileSelMode;  // 0 group, 1 entity, 2 area
    uint8_t pathSelMode;     // 0 group, 1 entity, 2 area
    bool showConfirm;
    char symbolFolder[256];
    bool capEnds;
    bool verticalEnds;
    uint8_t zFlags;
    uint8_t zPathMode;       // zpNone, zpFollowZ (may go with Verticals) or zp3DPath (alone)
    lgl_addr zProfileAdr;
    double zBasePlusDis;
    double enlStart;
    double enlEnd;
    lgl_addr enlProfileAdr;
    lgl_addr prevEnlProfileAdr;
    double prevEnlRef;
    bool enlRepeat;
    bool enlReversed;
    double enlRepeatDis;
    uint8_t enlAxes;         // 0 X and Y, 1 X only, 2 Y only, 3 neither
    bool enlRepeatSaved;
    TfmEnlargeProfile* enlForm;
    uint8_t twistType;       // 0 none, 1 number of twists, 2 length per twist
    double numTwists;
    double twistDis;
    double startRotation;    // radians
    bool twistClockwise;
    double shellThickness;   // 0: none
    double entryValue;       // scratch for angle and offset entry
    uint8_t pflWindowMode;   // 0 front at every step, 1 always in front, 2 nothing, 3 hidden
    uint8_t enlWindowMode;
    bool doubleBackNoticed;  // the engine showed its double-back notice this run; the run driver clears it
    inputRec input;
};

// The record of the current call of Main.
MacroState& ms();
void setCurrentMacroState(MacroState* state);
