// The whole Export Now of a 101-level curve to the test console on loopback: from the press of the
// sheet's button to the last byte of the export arriving at the console, in both framings. The
// console answers each command with its command line, as an Eos console does, so the program also
// reads and dispatches those answers while it sends.
//
// Making and filling the sheet is outside the timed part; pressing Export Now, building, encoding,
// framing and writing 105 messages, the socket's flushes and the console's reading are inside.
#include "TestConsole.h"
#include "console/ConsoleConnection.h"
#include "console/winCurveExportEOS.h"
#include "core/AppCore.h"
#include "model/cCurve.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <string>

namespace {

class BenchApp : public AppCore
{
public:
    void RemoveClosingWindows() override
    {
        exportWindows.removeIf(
            [](const QPointer<winCurveExportEOS> &s) { return !s || s->closing; });
    }
};

// Runs the event loop until `done` or five seconds have passed.
template <typename F>
bool spinUntil(F done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

void exportNow(benchmark::State &state, bool slip, bool answers)
{
    BenchApp app;
    ConsoleConnection connection;
    app.console = &connection;
    AppCore::Register(&app);

    TestConsole console;
    console.slip = slip;
    console.answerCommands = answers;
    if (!console.listen()) {
        state.SkipWithError("the test console cannot listen");
        return;
    }
    connection.Address = QStringLiteral("127.0.0.1");
    connection.Port = console.port();
    connection.UseSLIP = slip;
    connection.Connect();
    if (!spinUntil([&] { return connection.IsConnected() && app.eosUser == console.user; })) {
        state.SkipWithError("no link to the test console");
        return;
    }

    // A straight line: one level per input level, 101 in all.
    cCurve curve;
    curve.controlPoint[0]->X = 0.5;
    curve.controlPoint[0]->Y = 0.5;
    curve.id = 4321;
    curve.label = QStringLiteral("Benchmark Curve");
    const winCurveExportEOS::Contents contents{
        app.eosShowName, connection.RemoteAddress(),    QString::number(app.eosUser), curve.id,
        curve.label,     curve.GetRawCurveData(100, 10)};
    if (contents.levels.size() != 101) {
        state.SkipWithError("the curve does not have 101 levels");
        return;
    }
    QWidget window;
    window.show();

    qsizetype perExport = 0;
    int exported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<winCurveExportEOS> sheet = winCurveExportEOS::Open(&window, contents);
        QObject::connect(sheet, &winCurveExportEOS::Exported, [&] { ++exported; });
        QCoreApplication::processEvents();
        const qsizetype before = console.received.size();
        state.ResumeTiming();

        sheet->btnExport()->click();
        const bool arrived = spinUntil([&] {
            return perExport > 0 ? console.received.size() >= before + perExport
                                 : !sheet && console.packets().size() >= 105;
        });

        state.PauseTiming();
        if (!arrived) {
            state.SkipWithError("the export did not arrive");
            break;
        }
        if (perExport == 0)
            perExport = console.received.size() - before;
        // Let the sheet close and go before the next one.
        spinUntil([&] { return !sheet; });
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(perExport);
    state.counters["messages"] = 105;
    if (exported != int(state.iterations()))
        state.SkipWithError("not every export reported itself as done");
    AppCore::Register(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // "answering": the console answers every command with its command line, as Eos does;
    // "quiet": it only reads, which leaves the program's own sending.
    for (bool answers : {true, false}) {
        for (bool slip : {false, true}) {
            const std::string name = std::string("ExportNow101Levels/") + (slip ? "slip" : "length")
                + (answers ? "/answering" : "/quiet");
            benchmark::RegisterBenchmark(name.c_str(), exportNow, slip, answers)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->Repetitions(5);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
