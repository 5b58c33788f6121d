// The time the program does not answer after a window saves its curve into a large collection
// file: the GUI thread's busy time (its processor time) from the end of the save until the file
// watch has had time to hear of the write (its settling time and more), while nothing else
// happens. The save itself (reading the collection, merging the curve, writing it) is outside the
// timed part; its time is the counter "save_ms". Goal: nothing beyond the save itself.
#include "DocumentTestApp.h"
#include "document/CollectionContent.h"
#include "document/winCurveEditor.h"
#include "editor/ctlCurveEditor.h"
#include "model/cCurve.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

// How long after a save the event loop runs: well past the watch's settling time.
constexpr int AfterSaveMs = 600;

// A collection of `count` cubic curves, numbered from 1.
QByteArray collectionOf(int count)
{
    QByteArray text = R"({"object":"FlexigraphCollection","version":1.0,"collection":[)";
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            text += ',';
        text += QStringLiteral(R"({"object":"FlexigraphCurve","version":1.0,"id":%1,)"
                               R"("label":"Curve number %1","data":{"mode":"bezier",)"
                               R"("controlPoints":[{"x":0.25,"y":0.1},{"x":0.75,"y":0.9}]}})")
                    .arg(i)
                    .toUtf8();
    }
    return text + "]}";
}

// The time the GUI thread spends working (its processor time, reading included) while its event
// loop runs for `ms` milliseconds.
double busySecondsFor(int ms)
{
    const auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    const double before = threadSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return threadSeconds() - before;
}

void busyAfterSave(benchmark::State &state)
{
    QTemporaryDir dir;
    DocumentTestApp app;
    app.setUp(dir);
    const int count = int(state.range(0));
    const QString file = dir.filePath(QStringLiteral("collection.curv"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(collectionOf(count)) < 0) {
            state.SkipWithError("the collection could not be written");
            return;
        }
    }

    // A window showing the collection's first curve, as opening it from the collection leaves it.
    winCurveEditor *w = app.openWindow();
    cCurve first;
    if (!first.CreateFromJSON(QJsonDocument::fromJson(collectionOf(1))["collection"][0])) {
        state.SkipWithError("the first curve does not read");
        return;
    }
    w->editor()->curve->setAsJSON(first.AsJSON());
    w->File = file;
    w->FileFormat = QStringLiteral("group");
    w->GroupEntry =
        winCurveEditor::CollectionEntry{0, CollectionContent::entryText(first.AsJSON())};
    w->LastSaveData.clear();
    w->UpdateUIFromCurve();
    busySecondsFor(AfterSaveMs);

    double saveSeconds = 0;
    int saved = 0;
    for (auto _ : state) {
        // A label of its own each time: every save writes something new.
        w->editor()->curve->label = QStringLiteral("Saved %1").arg(saved);
        QElapsedTimer clock;
        clock.start();
        if (!w->SaveCurve()) {
            state.SkipWithError("the save failed");
            break;
        }
        saveSeconds += double(clock.nsecsElapsed()) / 1e9;
        ++saved;
        state.SetIterationTime(busySecondsFor(AfterSaveMs));
    }
    state.counters["save_ms"] = saved ? saveSeconds * 1000 / saved : 0;
    state.counters["file_MB"] = double(QFile(file).size()) / (1 << 20);
    if (w->ContentsChanged())
        state.SkipWithError("the window does not show as saved");
    app.closeAll();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::RegisterBenchmark("GuiBusyAfterSave", busyAfterSave)
        ->Arg(1000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
