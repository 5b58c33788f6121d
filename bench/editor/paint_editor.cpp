// Writes the editor picture, as the canvas paints it, to PNG files for a few typical states and
// backing scales, so that two builds can be compared pixel by pixel:
//
//   QT_QPA_PLATFORM=offscreen paint_editor OUTDIR
//   paint_editor --compare BEFORE AFTER
//
// The second form reports, for every picture of BEFORE, how many pixels differ in AFTER, the
// largest difference of a colour channel and where it lies, and the pixels that differ by more
// than 16 levels; it writes the differences, magnified, next to the AFTER files as diff-*.png.
// Each file is named <state>-s<scale>.png. The canvas is 550 x 440 points and renders into an
// image of its backing size through its own paint, over a grey window background.

#include "editor/ctlCurveEditor.h"

#include "core/AppCore.h"
#include "core/UserDefaults.h"
#include "model/Point.h"
#include "model/cCurve.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Turns on every layer flag except DrawAcelDecel, which only the automation state adds.
void AllLayers(ctlCurveEditor &ed)
{
    ed.DrawHDGrid = ed.DrawSDGrid = ed.DrawBezier = ed.DrawEOSCurve = ed.Draw8BCurve = true;
    ed.DrawHandles = ed.DrawHandlePaths = ed.DrawGuideCurve = true;
}

// Sets the same four control points that the benchmark paints, so the full and colours pictures
// show the curve whose paint time is measured.
void Quintic(cCurve &c)
{
    c.ControlPoints = 4;
    const double pts[4][2] = {{0.1, 0.6}, {0.35, 0.1}, {0.6, 0.95}, {0.85, 0.4}};
    for (int i = 0; i < 4; ++i) {
        c.controlPoint[i]->X = pts[i][0];
        c.controlPoint[i]->Y = pts[i][1];
    }
}

// One named picture setup. prepare runs after the editor is sized and scaled and before it
// renders, with the AppCore made for that picture passed in and registered.
struct State
{
    const char *name;
    std::function<void(ctlCurveEditor &, AppCore &)> prepare;
};

// Each state is painted at scales 1, 1.5 and 2, so five states give fifteen files.
const State kStates[] = {
    {"full",
     [](ctlCurveEditor &ed, AppCore &) {
         AllLayers(ed);
         Quintic(*ed.curve);
         ed.guideCurve = std::make_shared<cCurve>();
         ed.guideCurve->ControlPoints = 2;
     }},
    {"defaults", [](ctlCurveEditor &, AppCore &) {}},
    {"handles",
     [](ctlCurveEditor &ed, AppCore &) {
         ed.DrawHandles = ed.DrawHandlePaths = ed.DrawBezier = true;
         ed.curve->ControlPoints = 2;
         ed.curve->controlPoint[0]->X = 0.3;
         ed.curve->controlPoint[0]->Y = 1.0;
         ed.curve->controlPoint[1]->X = 0.6;
         ed.curve->controlPoint[1]->Y = 1.0;
     }},
    {"automation",
     [](ctlCurveEditor &ed, AppCore &) {
         AllLayers(ed);
         ed.DrawAcelDecel = true;
         ed.curve->ControlPoints = 0;
         ed.curve->autoAcel = 20;
         ed.curve->autoDecel = 10;
         ed.curve->autoVelocity = 30;
         ed.curve->autoDistance = 100;
         ed.curve->CalculatePointArray();
         ed.curve->timeAcel = 0.3;
         ed.curve->timeTravel = 0.8;
         ed.guideCurve = std::make_shared<cCurve>();
         Quintic(*ed.guideCurve);
     }},
    {"colours",
     [](ctlCurveEditor &ed, AppCore &core) {
         AllLayers(ed);
         Quintic(*ed.curve);
         core.setEditorColorBG(0x80203040); // half see-through background
         // Colours are read with alpha in the top byte, as the comment above shows, so this grid
         // is fully transparent and the next two are partly see-through.
         core.setEditorColorHDGrid(0x00FFFFFF);
         core.setEditorColorSDGrid(0x40FFFF00);
         core.setEditorColorBezier(0x20FF0000);
     }},
};

// Walks BEFORE's PNG files in name order and looks each up in AFTER. Files found only in AFTER are
// never reported. Only a missing or resized picture makes the result 1; pixel differences alone
// still return 0.
int Compare(const QDir &before, const QDir &after)
{
    int missing = 0;
    for (const QString &name :
         before.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        // Diff images are skipped because a directory once used as AFTER holds them, and it may be
        // passed as BEFORE later.
        if (name.startsWith(QLatin1String("diff-")))
            continue;
        // Converting to ARGB32 makes pixel() give straight, non-premultiplied channels whatever
        // format the file was saved in. A file that cannot be read stays null and is caught below.
        const QImage a = QImage(before.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        const QImage b = QImage(after.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        if (a.isNull() || b.isNull() || a.size() != b.size()) {
            std::printf("%-22s missing or of another size\n", qPrintable(name));
            ++missing;
            continue;
        }
        QImage diff(a.size(), QImage::Format_RGB32);
        diff.fill(Qt::black);
        int differ = 0, large = 0, worst = 0;
        QPoint at;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                // d is the largest difference over the four channels, alpha included. For example,
                // (a255, r10, g10, b10) against (a250, r10, g12, b10) gives d = 5.
                const int d =
                    std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
                if (!d)
                    continue;
                ++differ;
                if (d > 16)
                    ++large;
                // The strict comparison keeps the first pixel, in row order, that reaches the
                // worst difference.
                if (d > worst) {
                    worst = d;
                    at = QPoint(x, y);
                }
                // Magnified eight times and capped. A difference of 5 shows as 40, and any
                // difference of 32 or more shows as white. Equal pixels stay black.
                const int v = std::min(255, d * 8);
                diff.setPixel(x, y, qRgb(v, v, v));
            }
        }
        diff.save(after.filePath(QStringLiteral("diff-") + name));
        std::printf("%-22s %7d differ, %5d by more than 16, worst %3d at (%d, %d)\n",
                    qPrintable(name), differ, large, worst, at.x(), at.y());
    }
    return missing ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The compare form needs exactly three arguments after the program name, so it is tested
    // before the single OUTDIR form.
    if (argc == 4 && QLatin1String(argv[1]) == QLatin1String("--compare"))
        return Compare(QDir(QString::fromLocal8Bit(argv[2])),
                       QDir(QString::fromLocal8Bit(argv[3])));
    if (argc != 2) {
        std::fprintf(stderr, "usage: paint_editor OUTDIR | paint_editor --compare BEFORE AFTER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path()))
        return 1;

    int failures = 0;
    for (const State &state : kStates) {
        for (const double s : {1.0, 1.5, 2.0}) {
            // A fresh preferences directory and AppCore for every picture keep the colours set by
            // one state from reaching the next.
            QTemporaryDir dir;
            AppCore core;
            core.SetUpPreferences(
                std::make_shared<UserDefaults>(dir.filePath(QStringLiteral("prefs.ini"))));
            AppCore::Register(&core);
            {
                // The inner scope destroys the editor before its core is unregistered.
                ctlCurveEditor ed;
                ed.resize(550, 440);
                ed.setBackingScaleForTesting(s);
                state.prepare(ed, core);
                // Backing pixels are the point size times the scale. At 1.5 this gives 825 x 660.
                QImage img(static_cast<int>(550 * s), static_cast<int>(440 * s),
                           QImage::Format_ARGB32_Premultiplied);
                img.setDevicePixelRatio(s);
                // The grey shows through wherever the editor paints with partial alpha, as the
                // colours background does.
                img.fill(QColor(0x80, 0x80, 0x80));
                ed.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
                // arg of a double gives "1", "1.5" and "2", so the files are named like
                // colours-s1.5.png.
                const QString file = out.filePath(
                    QStringLiteral("%1-s%2.png").arg(QLatin1String(state.name)).arg(s));
                if (!img.save(file)) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                    ++failures;
                }
            }
            AppCore::Register(nullptr);
        }
    }
    // A failed save is counted and painting goes on, so one unwritable file still leaves the rest
    // written.
    return failures ? 1 : 0;
}
