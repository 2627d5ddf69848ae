// The macro's shared records: profile definitions, built outlines, path stations and records,
// traced picks.
#pragma once

#include <cstdint>
#include <vector>

#include "host/records.h"

enum tProfileType : uint8_t { p_entity, p_symbol, p_circle, p_polygon, p_rectangle };
enum tPortion : uint8_t { complete, tophalf, bottomhalf, lefthalf, righthalf };

// One item of a profile definition; the fields that count depend on ProfileType.
struct tProfile {
    tProfileType ProfileType;
    lgl_addr adr;        // p_entity
    char name[256];      // p_symbol: symbol file path without its extension
    double radius;       // p_circle
    tPortion cportion;
    int32_t numsides;    // p_polygon
    double plyradius;    // centre to corner
    tPortion pportion;
    double width, height;  // p_rectangle
    tPortion rportion;
};

// Mirror and quarter-turn bits of ProfileDef::mods.
enum : uint8_t { modHorizMirror = 0x01, modVertMirror = 0x02, modRotate90 = 0x04, modRotate180 = 0x08 };

// One profile definition. Lives in the zero-filled MacroState: `profiles` is created at
// start-up and freed at finish (null before and after).
struct ProfileDef {
    std::vector<tProfile>* profiles;
    point refPoint;  // the drawing point that becomes the origin of the section
    uint8_t mods;
};

struct tProfileArrayItem {
    point p;
    bool visible;        // the edge from this point to the next is drawn
    bool thicknessLine;  // that edge belongs to the shell wall
};

// One outline of the built profile; coordinates relative to the reference point.
struct tProfileArray {
    std::vector<tProfileArrayItem> points;
    bool closed = false;
    bool capped = false;
    uint8_t enttyp = 0;  // 0 parametric, else the kind of the source entity, 1 joined pieces
    uint8_t colour = 0;
};

struct PointRec {
    point p;
    double twist = 0;  // radians
};

// One path record. A closed record repeats its first station as its last.
struct EntPntArr {
    uint8_t enttyp = 0;    // host kind of the source entity; 0 traced
    bool closed = false;
    double zb = 0, zh = 0;
    modmat Matrix{};       // local plane to drawing; identity for plan kinds
    std::vector<PointRec> Pnts;
    std::vector<point> Pnts2;  // second rail or apex; may be empty
    point Cntr2{};
    std::vector<bool> visible;  // entry i: the segment that starts at station i
    point Thick{};
};

struct TracePntsTyp {
    Point2D pnt;
    double ofs;     // signed offset of the segment that starts at this pick
    double z = 0;   // the pick's own height above the trace's level (a point typed x,y,z)
};
