// A fresh host and a zero-filled MacroState with its lists and neutral sweep options, in
// which the engine tests sweep hand-made path records and profile outlines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

#include "geometry/common_types.h"
#include "host/dcal.h"
#include "host/host.h"
#include "mesh_checks.h"
#include "platform/dialogs.h"
#include "platform/operator.h"
#include "shell/macro_state.h"

namespace engine_test {

constexpr double kPi = std::numbers::pi;

struct MessageLog : platform::PlatformListener {
    std::vector<platform::MessageRequest> boxes;
    void message(const platform::MessageRequest& r, platform::ModalResult) override { boxes.push_back(r); }
};

// A closed outline through the points, every edge visible.
inline tProfileArray Outline(const std::vector<point>& pts, bool closed = true) {
    tProfileArray o;
    for (const point& p : pts) o.points.push_back(tProfileArrayItem{p, true, false});
    o.closed = closed;
    return o;
}

// A w × h rectangle centred on the reference point, counter-clockwise.
inline tProfileArray Rectangle(double w, double h) {
    return Outline({{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}});
}

// A regular polygon of n corners on a circle of radius r, counter-clockwise.
inline tProfileArray RegularPolygon(int n, double r) {
    std::vector<point> pts;
    for (int k = 0; k < n; ++k) pts.push_back({r * std::cos(2 * kPi * k / n), r * std::sin(2 * kPi * k / n), 0});
    return Outline(pts);
}

inline double OutlineArea(const tProfileArray& o) {
    double a = 0;
    const size_t n = o.points.size();
    for (size_t k = 0; k < n; ++k) {
        const point& p = o.points[k].p;
        const point& q = o.points[(k + 1) % n].p;
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// A path record of the kind through the stations (identity matrix, all visible).
inline EntPntArr PathRecord(uint8_t kind, const std::vector<point>& stations, bool closed = false,
                            double zb = 0, double zh = 0) {
    EntPntArr r;
    r.enttyp = kind;
    r.closed = closed;
    r.zb = zb;
    r.zh = zh;
    setident(r.Matrix);
    for (const point& p : stations) r.Pnts.push_back(PointRec{p, 0});
    r.visible.assign(stations.size(), true);
    return r;
}

// The warnings the macro gave, in order.
struct WarningLog : host::HostListener {
    std::vector<std::string> texts;
    void warning(const std::string& text) override { texts.push_back(text); }
    bool watchesDisplay() const override { return false; }
};

class EngineWorld : public ::testing::Test {
protected:
    void SetUp() override {
        host::setCurrent(&host);
        state = std::make_unique<MacroState>();
        MacroState& s = *state;
        s.profile.profiles = &profiles;
        s.profileArrays = &outlines;
        s.pthDivs = 36;
        s.pflDivs = 36;
        s.twistDivs = 12;
        s.enlStart = 1;
        s.enlEnd = 1;
        s.capEnds = true;
        s.zFlags = zAtBase;
        setCurrentMacroState(state.get());
        platform::setOperator(&op);
        platform::addPlatformListener(&log);
        host.addListener(&warnings);
    }
    void TearDown() override {
        EXPECT_TRUE(op.failures().empty()) << op.failures().front();
        platform::removePlatformListener(&log);
        host.removeListener(&warnings);
        platform::setOperator(nullptr);
        setCurrentMacroState(nullptr);
        host::setCurrent(nullptr);
    }

    MacroState& S() { return *state; }
    // The polygons added since the last call of Fresh (or since the start).
    std::vector<mesh::Polygon> Output() const { return mesh::PolygonsOf(host.added, mark); }
    void Fresh() { mark = host.added.size(); }
    void AnswerOK() {
        platform::ScriptedAnswer a;
        a.kind = platform::ScriptedAnswer::Message;
        a.result = platform::ModalResult::OK;
        op.push(a);
    }

    host::Host host;
    std::unique_ptr<MacroState> state;
    std::vector<tProfile> profiles;
    std::vector<tProfileArray> outlines;
    platform::ScriptedOperator op;
    MessageLog log;
    WarningLog warnings;
    size_t mark = 0;
};

}  // namespace engine_test
