// The RIPscrip picture's heaviest drawing: a border fill of the whole picture in a pattern
// (the goal is under 5 ms), from an empty picture and from one cut into many regions by
// lines of the border colour, and a full-screen ellipse in a pattern brush.
#include <benchmark/benchmark.h>

#include "rip/rip_canvas.h"

namespace {

void BM_RipFloodFillWholePicture(benchmark::State& state) {
    rip::TRipCanvas canvas;
    canvas.SetBrush({6, 11, {}});
    for (auto _ : state) {
        state.PauseTiming();
        canvas.Clear(0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(canvas.FloodFill(320, 175, 15));
    }
}
BENCHMARK(BM_RipFloodFillWholePicture)->Unit(benchmark::kMillisecond);

void BM_RipFloodFillAroundObstacles(benchmark::State& state) {
    rip::TRipCanvas canvas;
    canvas.SetBrush({9, 3, {}});
    for (auto _ : state) {
        state.PauseTiming();
        canvas.Clear(0);
        canvas.SetPen({15, 1, 1});
        // Dotted walls: the fill leaks through every gap, one span at a time.
        for (int x = 4; x < 640; x += 8) {
            canvas.MoveTo(x, 0);
            canvas.LineTo(x, 349);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(canvas.FloodFill(1, 1, 15));
    }
}
BENCHMARK(BM_RipFloodFillAroundObstacles)->Unit(benchmark::kMillisecond);

void BM_RipFilledEllipse(benchmark::State& state) {
    rip::TRipCanvas canvas;
    canvas.SetBrush({5, 12, {}});
    canvas.SetPen({14, 3, 2});
    for (auto _ : state)
        canvas.Ellipse({0, 0, 640, 350});
}
BENCHMARK(BM_RipFilledEllipse)->Unit(benchmark::kMillisecond);

} // namespace
