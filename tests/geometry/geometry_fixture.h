// A fresh host and a zero-filled MacroState with its lists, the world the geometry code runs
// in; helpers to add entities and polylines and to measure outlines.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "host/dcal.h"
#include "host/host.h"
#include "platform/dialogs.h"
#include "platform/operator.h"
#include "shell/macro_state.h"
#include "support/add_entity.h"

namespace geometry_test {

constexpr double kPi = std::numbers::pi;

// Aggregate order lets tests write {x, y} or {x, y, z, bulge}; a nonzero bulge curves the segment
// that leaves this vertex.
struct Vertex {
    double x, y, z = 0;
    double bulge = 0;
    bool hidden = false;
};

// Only records what was shown and sounded. The modal result is ignored here, because answers come
// from the ScriptedOperator.
struct PlatformLog : platform::PlatformListener {
    std::vector<platform::MessageRequest> boxes;
    std::vector<unsigned> beeps;
    void message(const platform::MessageRequest& r, platform::ModalResult) override { boxes.push_back(r); }
    void beep(unsigned sound) override { beeps.push_back(sound); }
};

class GeometryWorld : public ::testing::Test {
protected:
    void SetUp() override {
        host::setCurrent(&host);
        state = std::make_unique<MacroState>();
        MacroState& s = *state;
        // The state holds pointers into the fixture's own vectors, so a test fills profiles or
        // picks directly and reads results from outlines or tracePnts.
        s.profile.profiles = &profiles;
        s.profileArrays = &outlines;
        s.tracePicks = &picks;
        s.tracePnts = &tracePnts;
        s.pthDivs = 36;
        s.pflDivs = 36;
        setCurrentMacroState(state.get());
        platform::setOperator(&op);
        platform::addPlatformListener(&log);
    }
    void TearDown() override {
        // The streamed front() is evaluated only when the expectation fails, so it never runs on
        // an empty list.
        EXPECT_TRUE(op.failures().empty()) << op.failures().front();
        // The log, operator and state are detached here, before the fixture members behind those
        // pointers are destroyed.
        platform::removePlatformListener(&log);
        platform::setOperator(nullptr);
        setCurrentMacroState(nullptr);
    }

    // An entity of the kind, filled by fill, added to the drawing.
    template <typename Fill>
    entity add(int kind, Fill fill) {
        return AddEntity(kind, fill);
    }
    entity addLine(point a, point b, int colour = 1) {
        return add(entLin, [&](entity& e) {
            e.line.linpt1 = a;
            e.line.linpt2 = b;
            e.color = colour;
        });
    }
    entity addPolyline(const std::vector<Vertex>& vs, bool closed = false, double base = 0, double height = 0) {
        // The polyline is added without vertices first, since polyvert_add needs the entity that
        // add returns.
        entity e = add(entPln, [&](entity& p) {
            p.polyline.plnclose = closed;
            p.polyline.plbase = base;
            p.polyline.plnhite = height;
        });
        for (const Vertex& v : vs) {
            polyvert pv{};
            polyvert_init(pv);
            pv.pnt = point{v.x, v.y, v.z};
            pv.shape = v.bulge != 0 ? 1 : 0;
            pv.bulge = v.bulge;
            pv.hidden = v.hidden ? 1 : 0;
            polyvert_add(pv, e);
        }
        // Reads the entity again now that its vertices are attached, so the caller gets the
        // drawing's current record and not the copy from before.
        ent_get(e, e.addr);
        return e;
    }

    host::Host host;
    std::unique_ptr<MacroState> state;
    std::vector<tProfile> profiles;
    std::vector<tProfileArray> outlines;
    std::vector<TracePntsTyp> picks;
    std::vector<point> tracePnts;
    platform::ScriptedOperator op;
    PlatformLog log;
};

// Signed area of a closed plan outline (counter-clockwise positive).
inline double Area(const std::vector<point>& pts) {
    double a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const point& p = pts[i];
        // The modulo supplies the closing edge, so the first point need not be repeated; a
        // repeated one adds zero. A 4 by 2 rectangle from the origin sums 0 + 8 + 8 + 0 = 16,
        // halved to 8.
        const point& q = pts[(i + 1) % pts.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

inline double Dist(const point& a, const point& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Signed distance of p from the line a->b in plan: positive on its left.
inline double SideDistance(const point& a, const point& b, const point& p) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Cross product over the length of a->b, so a and b must differ in plan. From (0,0) to (10,0),
    // the point (3,2) gives 20 / 10 = 2.
    return (dx * (p.y - a.y) - dy * (p.x - a.x)) / std::hypot(dx, dy);
}

}  // namespace geometry_test
