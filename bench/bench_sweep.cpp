// Speed of the sweep engine: standard sweeps through QelvanePath into the host model's
// drawing, reported as faces per second, with the memory each stored face costs.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/common_types.h"
#include "geometry/do_extrusion.h"
#include "host/dcal.h"
#include "host/host.h"
#include "shell/macro_state.h"

namespace {

constexpr double kPi = std::numbers::pi;

tProfileArray Circle(int n, double r) {
    tProfileArray o;
    for (int k = 0; k < n; ++k)
        o.points.push_back(tProfileArrayItem{{r * std::cos(2 * kPi * k / n), r * std::sin(2 * kPi * k / n), 0}, true, false});
    o.closed = true;
    return o;
}

// A gently winding open polyline of the given station count, 10 units a segment.
EntPntArr Winding(int stations) {
    EntPntArr r;
    r.enttyp = entPln;
    setident(r.Matrix);
    for (int k = 0; k < stations; ++k) r.Pnts.push_back(PointRec{{10.0 * k, 40 * std::sin(k * 0.05), 0}, 0});
    r.visible.assign(r.Pnts.size(), true);
    return r;
}

// A helix of the given station count: 100 stations a turn of radius 500, rising 200 a turn.
EntPntArr Helix(int stations) {
    EntPntArr r;
    r.enttyp = entPln;
    setident(r.Matrix);
    for (int k = 0; k < stations; ++k) {
        const double a = 2 * kPi * k / 100;
        r.Pnts.push_back(PointRec{{500 * std::cos(a), 500 * std::sin(a), 2.0 * k}, 0});
    }
    r.visible.assign(r.Pnts.size(), true);
    return r;
}

// A closed polygon-like polyline with the given number of corners.
EntPntArr Ring(int corners) {
    EntPntArr r;
    r.enttyp = entPln;
    r.closed = true;
    r.zb = 0;
    r.zh = 100;
    setident(r.Matrix);
    for (int k = 0; k <= corners; ++k) {
        const double a = 2 * kPi * (k % corners) / corners;
        r.Pnts.push_back(PointRec{{5000 * std::cos(a), 5000 * std::sin(a), 0}, 0});
    }
    r.visible.assign(r.Pnts.size(), true);
    return r;
}

// Heap bytes in use, large blocks included.
size_t HeapInUse() {
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

struct World {
    World() : state(std::make_unique<MacroState>()) {
        state->profileArrays = &outlines;
        state->enlStart = state->enlEnd = 1;
        state->capEnds = true;
        state->zFlags = zAtBase;
        state->twistDivs = 12;
        setCurrentMacroState(state.get());
    }
    ~World() { setCurrentMacroState(nullptr); }
    std::unique_ptr<MacroState> state;
    std::vector<tProfileArray> outlines;
};

// Runs the sweep once per iteration into a fresh host that nobody watches, as the macro
// runs in the real host. Reports faces per second, the entity store's bytes per face and
// the heap bytes per face all told (store, the list of added entities, anything left over).
void Run(benchmark::State& st, World& /*world, kept alive by the caller*/, const EntPntArr& path) {
    size_t faces = 0, lastFaces = 0;
    double storeBytes = 0, heapBytes = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto h = std::make_unique<host::Host>();
        host::setCurrent(h.get());
        const size_t before = HeapInUse();
        st.ResumeTiming();
        QelvanePath(path);
        st.PauseTiming();
        const size_t n = h->drawing().count();
        faces += n;
        lastFaces = n;
        if (n > 0) {
            storeBytes = double(h->drawing().memoryBytes()) / double(n);
            heapBytes = double(HeapInUse() - before) / double(n);
        }
        host::setCurrent(nullptr);
        h.reset();
        st.ResumeTiming();
    }
    st.counters["faces/s"] = benchmark::Counter(double(faces), benchmark::Counter::kIsRate);
    st.counters["faces"] = double(lastFaces);
    st.counters["store_B/face"] = storeBytes;
    st.counters["heap_B/face"] = heapBytes;
    st.SetComplexityN(st.range(0));
}

// A 36-division circle along an open polyline.
void BM_CircleAlongPolyline(benchmark::State& st) {
    World w;
    w.outlines = {Circle(36, 20)};
    Run(st, w, Winding(int(st.range(0))));
}
BENCHMARK(BM_CircleAlongPolyline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same circle along a helix swept in 3D (3D Path), beside the flat case above: faces
// per second within 1.5 times the flat sweep's.
void BM_CircleAlongHelix3D(benchmark::State& st) {
    World w;
    w.outlines = {Circle(36, 20)};
    w.state->zFlags = 0;
    w.state->zPathMode = zp3DPath;
    Run(st, w, Helix(int(st.range(0))));
}
BENCHMARK(BM_CircleAlongHelix3D)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Doubling check: time per station must stay flat as the stations double (fitted O(N)).
void BM_CircleDoubling(benchmark::State& st) {
    World w;
    w.outlines = {Circle(36, 20)};
    Run(st, w, Winding(int(st.range(0))));
}
BENCHMARK(BM_CircleDoubling)
    ->RangeMultiplier(2)
    ->Range(2500, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A 256-point profile along a 10,000-station path with ten clockwise twists.
void BM_TwistedProfile256(benchmark::State& st) {
    World w;
    w.outlines = {Circle(256, 20)};
    w.state->twistType = 1;
    w.state->numTwists = 10;
    w.state->twistClockwise = true;
    Run(st, w, Winding(int(st.range(0))));
}
BENCHMARK(BM_TwistedProfile256)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Verticals only: an 8-sided post at every corner of a closed polygon.
void BM_VerticalPosts(benchmark::State& st) {
    World w;
    w.outlines = {Circle(8, 20)};
    w.state->zFlags = zVerticals;
    Run(st, w, Ring(int(st.range(0))));
}
BENCHMARK(BM_VerticalPosts)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
