// Random sessions through Main: a random drawing, then random keys, points, typed values and
// random answers to every box and dialog, until the macro ends or the host finishes it.
// Seeds are fixed, so a failing session is rerun with QELVANE_RANDOM_SEED=<seed>;
// QELVANE_RANDOM_SESSIONS=<n> runs n sessions instead of the usual 30.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/formats/drawing_file.h"
#include "host/dcal.h"
#include "host/input_answer.h"
#include "host/symbol_file.h"
#include "random_drawing.h"
#include "random_operator.h"
#include "support/macro_driver.h"

namespace {

constexpr int maxSteps = 60;

bool finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool allNumbersFinite(const nlohmann::json& doc) {
    if (doc.is_number_float()) return std::isfinite(doc.get<double>());
    if (doc.is_structured())
        for (const auto& item : doc)
            if (!allNumbersFinite(item)) return false;
    return true;
}

// Files a file chooser may answer with: a square profile symbol and a file that is not one.
std::vector<std::string> chooserFiles(const std::string& home) {
    host::Symbol sym;
    const point corners[] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
    for (int i = 0; i < 4; ++i) {
        entity e{};
        ent_init(e, entLin);
        e.line.linpt1 = corners[i];
        e.line.linpt2 = corners[(i + 1) % 4];
        sym.entities.push_back(e);
        sym.vertices.emplace_back();
        sym.entityAttributes.emplace_back();
    }
    std::string error;
    const std::string good = home + "/square.dsf", bad = home + "/broken.dsf";
    EXPECT_TRUE(host::writeSymbolFile(sym, good, error)) << error;
    std::ofstream(bad) << "{\"format\":\"qelvane-symbol\",\"version\":1,\"entities\":[{\"kind\":";
    return {good, bad};
}

int32_t functionKey(std::mt19937_64& rng) {
    const int32_t slot = static_cast<int32_t>(rng() % 20);
    return slot < 10 ? 315 + slot : 340 + slot - 10;
}

point randomPoint(std::mt19937_64& rng, const RandomDrawing& drawing, const point& last) {
    switch (rng() % 6) {
        case 0: return last;  // the same point again
        case 1: return point{randomCoordinate(rng), randomCoordinate(rng), 0};
        default: {
            if (drawing.handles.empty()) return last;
            point p = drawing.handles[rng() % drawing.handles.size()];
            p.x += static_cast<double>(rng() % 5) - 2;  // within the host's pick reach
            return p;
        }
    }
}

// One user action for the pending request; false once the macro asks for nothing.
bool act(MacroDriver& d, std::mt19937_64& rng, const RandomDrawing& drawing, point& last) {
    host::Host& h = d.host();
    std::string why;
    switch (d.request()) {
        case host::RequestKind::HostKey: d.resumeHostKey(); return true;
        case host::RequestKind::None: return false;
        case host::RequestKind::Point:
        case host::RequestKind::PointP:
            if (rng() % 3 != 0) {
                last = randomPoint(rng, drawing, last);
                if (host::answerPoint(h, last, why)) return d.call(actAgain), true;
            }
            break;
        default:
            if (rng() % 4 != 0 && host::answerText(h, randomTypedValue(rng), why)) return d.call(actAgain), true;
            break;  // refused text: the user presses a key instead
    }
    EXPECT_TRUE(host::answerKey(h, functionKey(rng), why)) << why;
    d.call(actAgain);
    return true;
}

void runSession(uint64_t seed) {
    SCOPED_TRACE("QELVANE_RANDOM_SEED=" + std::to_string(seed));
    std::mt19937_64 rng(seed);
    const RandomDrawing drawing = randomDrawing(rng);
    MacroDriver d;
    std::string error;
    ASSERT_TRUE(app::drawingFromJson(drawing.doc, d.host(), error)) << error;
    RandomOperator op(rng, chooserFiles(d.home()));
    platform::setOperator(&op);

    d.start();
    point last{0, 0, 0};
    for (int step = 0; step < maxSteps && d.result() != 0; ++step)
        if (!act(d, rng, drawing, last)) break;
    if (d.result() != 0) d.finish();
    platform::setOperator(&d.op());

    // The finish step ran and let go of everything the record owned.
    ASSERT_EQ(d.result(), 0);
    const MacroState& s = d.state();
    EXPECT_FALSE(s.listsCreated);
    EXPECT_EQ(s.profileArrays, nullptr);
    EXPECT_EQ(s.pathEntities, nullptr);
    EXPECT_EQ(s.tracePicks, nullptr);
    EXPECT_EQ(s.tracePnts, nullptr);
    EXPECT_EQ(s.profileForm, nullptr);
    EXPECT_EQ(s.enlForm, nullptr);

    // What the macro added is sound.
    for (size_t i = 0; i < d.added().size(); ++i) {
        const entity& e = d.added()[i];
        if (e.enttype != entPly) continue;
        EXPECT_GE(e.polygon.plynpnt, 3) << "polygon " << i;
        EXPECT_LE(e.polygon.plynpnt, maxpoly) << "polygon " << i;
        for (int k = 1; k <= std::min<int>(e.polygon.plynpnt, maxpoly); ++k)
            EXPECT_TRUE(finite(e.polygon.plypnt[k])) << "polygon " << i << " point " << k;
    }

    // The saved drawing holds only finite numbers and loads again to the same content.
    const nlohmann::json saved = app::drawingToJson(d.host());
    EXPECT_TRUE(allNumbersFinite(saved));
    host::Host again;
    host::setCurrent(&again);
    EXPECT_TRUE(app::drawingFromJson(saved, again, error)) << error;
    EXPECT_TRUE(app::drawingToJson(again) == saved) << "the saved drawing loads again to other content";
    host::setCurrent(&d.host());
}

long envNumber(const char* name, long def) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atol(v) : def;
}

}  // namespace

TEST(RandomSessions, EndCleanAndLeaveASoundDrawing) {
    if (const long one = envNumber("QELVANE_RANDOM_SEED", 0); one > 0) {
        runSession(static_cast<uint64_t>(one));
        return;
    }
    const long count = envNumber("QELVANE_RANDOM_SESSIONS", 30);
    for (long seed = 1; seed <= count && !HasFatalFailure(); ++seed) {
        runSession(static_cast<uint64_t>(seed));
        if (HasFailure()) break;  // the first failing seed is the one to look at
    }
}
