// One full paint of the editor picture, as every drag step brings: all layers on (both grids and
// labels, titles, guide and full-resolution curves, the EOS and 8-bit samples, handle paths and
// handles) over a quintic curve, for a canvas of 550 x 440 points at backing scales 1 and 2.
// Each reports its frame time and that time's share of a 60 Hz frame (16.7 ms), the budget a
// drag must stay within to follow the mouse smoothly.
//
//   BM_FullPaint    the picture as the paint makes it (ctlCurveEditor::PaintPicture)
//   BM_CanvasPaint  the canvas's own paint: the picture made and put on the canvas
//
// scripts/bench.sh runs them pinned to one core. By hand:
// QT_QPA_PLATFORM=offscreen taskset -c N bench_editor.

#include "editor/ctlCurveEditor.h"

#include "core/AppCore.h"
#include "core/UserDefaults.h"
#include "model/cCurve.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr double kFrameMs = 16.7;

void PrepareEditor(ctlCurveEditor &ed, double scale)
{
    ed.DrawHDGrid = ed.DrawSDGrid = ed.DrawBezier = ed.DrawEOSCurve = ed.Draw8BCurve = true;
    ed.DrawHandles = ed.DrawHandlePaths = ed.DrawGuideCurve = true;
    ed.curve->ControlPoints = 4;
    const double pts[4][2] = {{0.1, 0.6}, {0.35, 0.1}, {0.6, 0.95}, {0.85, 0.4}};
    for (int i = 0; i < 4; ++i) {
        ed.curve->controlPoint[i]->X = pts[i][0];
        ed.curve->controlPoint[i]->Y = pts[i][1];
    }
    ed.guideCurve = std::make_shared<cCurve>();
    ed.guideCurve->ControlPoints = 2;
    ed.resize(550, 440);
    ed.setBackingScaleForTesting(scale);
}

void PaintNow(ctlCurveEditor &ed, double s)
{
    benchmark::DoNotOptimize(
        ed.PaintPicture(static_cast<int>(550 * s), static_cast<int>(440 * s)).constBits());
}

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void Report(benchmark::State &state, std::chrono::steady_clock::time_point start)
{
    const double frame =
        Ms(std::chrono::steady_clock::now() - start) / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame;
    state.counters["of_16.7ms"] = frame / kFrameMs;
}

void BM_FullPaint(benchmark::State &state)
{
    const double s = static_cast<double>(state.range(0));
    ctlCurveEditor ed;
    PrepareEditor(ed, s);
    PaintNow(ed, s); // the first picture draws the cached layers
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        PaintNow(ed, s);
    Report(state, start);
}
BENCHMARK(BM_FullPaint)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The canvas's own paint, as a drag step brings it: the picture made and put on the canvas (here
// an image of the screen's backing size).
void BM_CanvasPaint(benchmark::State &state)
{
    const double s = static_cast<double>(state.range(0));
    ctlCurveEditor ed;
    PrepareEditor(ed, s);
    QImage screen(static_cast<int>(550 * s), static_cast<int>(440 * s),
                  QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(s);
    ed.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ed.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(screen.constBits());
    }
    Report(state, start);
}
BENCHMARK(BM_CanvasPaint)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    AppCore core;
    core.SetUpPreferences(
        std::make_shared<UserDefaults>(dir.filePath(QStringLiteral("prefs.ini"))));
    AppCore::Register(&core);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AppCore::Register(nullptr);
    return 0;
}
