// How work grows with the drawing: each case runs at a size and at four times that size and
// reports the ratio of the times (about 4 for linear work, 16 for quadratic). Cases: loading
// a drawing with many layers, tracing a path of many picks with and without an offset.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/formats/drawing_file.h"
#include "host/host.h"
#include "support/macro_driver.h"

namespace {

double secondsOf(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs the case at n and at 4n; the counters give both times and their ratio.
void scaling(benchmark::State& st, const std::function<double(int)>& timed) {
    const int n = static_cast<int>(st.range(0));
    double small = 0, large = 0;
    for (auto _ : st) {
        small = timed(n);
        large = timed(4 * n);
    }
    st.counters["seconds_n"] = small;
    st.counters["seconds_4n"] = large;
    st.counters["ratio_4x"] = small > 0 ? large / small : 0;
}

// A drawing of n layers with one line on each, loaded as a file is.
double loadLayers(int n) {
    nlohmann::json doc{{"format", "qelvane-drawing"}, {"version", 1}};
    doc["layers"] = nlohmann::json::array();
    doc["entities"] = nlohmann::json::array();
    for (int k = 0; k < n; ++k) {
        const std::string name = "Layer " + std::to_string(k);
        doc["layers"].push_back(name);
        doc["entities"].push_back({{"kind", "line"}, {"layer", name}, {"linpt1", {k, 0, 0}}, {"linpt2", {k, 10, 0}}});
    }
    host::Host h;
    host::setCurrent(&h);
    std::string error;
    const double s = secondsOf([&] {
        if (!app::drawingFromJson(doc, h, error)) throw std::runtime_error(error);
    });
    host::setCurrent(nullptr);
    return s;
}

// n picks of a traced path through the macro's trace menu, with a keyed offset when asked.
double tracePicks(int n, bool offset) {
    MacroDriver d;
    d.addLine({0, 0, 0}, {0, 10, 0});
    d.start();
    d.key("F1");        // the profile: a picked entity
    d.point(0, 5);
    d.point(0, 0);      // its reference point
    d.key("F4");        // Trace
    d.point(0, 0);
    d.point(10, 0);
    if (offset) {
        d.key("F8");    // Offset, keyed
        d.key("F3");
        d.type("-2");
    }
    if (d.title() != "Trace Path") throw std::runtime_error("not tracing: " + d.title());
    const double s = secondsOf([&] {
        for (int k = 2; k < n; ++k) d.point(10.0 * k, (k % 2) * 5.0);
    });
    d.key("S8");
    d.finish();
    return s;
}

void BM_LoadManyLayers(benchmark::State& st) { scaling(st, loadLayers); }
BENCHMARK(BM_LoadManyLayers)->Arg(25000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TracePicks(benchmark::State& st) { scaling(st, [](int n) { return tracePicks(n, false); }); }
BENCHMARK(BM_TracePicks)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TracePicksWithOffset(benchmark::State& st) { scaling(st, [](int n) { return tracePicks(n, true); }); }
BENCHMARK(BM_TracePicksWithOffset)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
