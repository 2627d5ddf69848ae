// Shared steps of the shell tests.
#include "shell_session.h"

#include <gtest/gtest.h>

#include "host/dcal.h"
#include "host/drawing.h"

lgl_addr addSquare(MacroDriver& d, double cx, double cy, double half) {
    entity e{};
    ent_init(e, entPly);
    e.polygon.plynpnt = 4;
    const double xs[] = {-1, 1, 1, -1}, ys[] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
        // The corners go into slots 1 to 4; slot 0 is left alone. Around (1000, 1000) with half 16
        // they run counterclockwise from (984, 984).
        e.polygon.plypnt[k + 1] = point{cx + xs[k] * half, cy + ys[k] * half, 0};
        e.polygon.plyisln[k + 1] = true;
    }
    return d.addEntity(e);
}

lgl_addr addPolyline(MacroDriver& d, const std::vector<point>& pts, bool closed) {
    entity e{};
    ent_init(e, entPln);
    e.polyline.plnclose = closed;
    // Added before its vertices, because setVertices stores them under the address that adding
    // gives.
    lgl_addr addr = d.addEntity(e);
    std::vector<host::StoredVertex> vs;
    for (const point& p : pts) vs.push_back(host::StoredVertex{p, 0, false});
    d.host().drawing().setVertices(addr, vs);
    return addr;
}

void startAtPathMenu(MacroDriver& d) {
    addSquare(d, 1000, 1000, 16);
    ASSERT_NE(d.start(), 0);
    d.key("F1");  // entity mode
    // The square spans 984 to 1016, so this pick lands on the middle of its right edge.
    d.point(1016, 1000);
    ASSERT_EQ(d.state().state, stProfileRef) << d.error();
    d.point(1000, 1000);
    ASSERT_EQ(d.state().state, stPathMenu);
    if (d.state().showConfirm) d.key("F7");
    ASSERT_FALSE(d.state().showConfirm);
    // Beeps from the way here are dropped, so a test can compare the whole list with its own.
    d.beeps.clear();
}

bool savedVar(const std::string& name, attrib& atr) { return atr_sysfind(name.c_str(), atr); }

std::string disText(double v) {
    char out[256] = {};
    cvdisst(v, out);
    return out;
}
