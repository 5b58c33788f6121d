// Start-up never waits for the update check: with the splash up, files named on the command line
// and a feed on this machine that offers a newer version, the files' windows open first; the
// check goes out after them, and its news is a window that blocks nothing. (The updater is made
// once per process, so this start-up has a test program of its own.)

#include "AppFixture.h"
#include "FeedServer.h"

#include "app/FlexApp.h"
#include "app/Updater.h"
#include "document/winCurveEditor.h"
#include "windows/winAbout.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const char curveText[] =
    R"({"object":"FlexigraphCurve","version":1.0,"id":%1,"label":"Curve %1","data":{"mode":"bezier","controlPoints":[{"x":0.3,"y":0.6}]}})";

QStringList windowTitles()
{
    QStringList out;
    for (const auto &w : flexApp()->windows) {
        if (w && !w->Closing && w->isVisible())
            out << w->Title();
    }
    return out;
}

QMessageBox *news()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box && box->isVisible()
            && box->text().startsWith(QLatin1String("A new version of Flexigraph is available!")))
            return box;
    }
    return nullptr;
}

} // namespace

class tst_StartUpUpdate : public QObject
{
    Q_OBJECT

private slots:
    void theWindowsComeBeforeTheNews();
};

void tst_StartUpUpdate::theWindowsComeBeforeTheNews()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList files;
    for (int i = 1; i <= 2; ++i) {
        files << dir.filePath(QStringLiteral("f%1.curv").arg(i));
        QFile f(files.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString::fromLatin1(curveText).arg(i).toUtf8());
    }

    FeedServer feed;
    feed.body = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
<item><title>Flexigraph 99.0</title><link>https://flexigraph.org/releases/99.0</link>
<sparkle:version>99.0</sparkle:version></item></channel></rss>)";
    FlexApp *app = flexApp();
    QVERIFY(!app->sparkle);
    app->updateFeedURL = feed.url();
    qunsetenv("FLEXIGRAPH_NO_SPLASH");
    qunsetenv("FLEXIGRAPH_NO_UPDATE_CHECK");

    struct Seen
    {
        bool splash = false;
        qsizetype requests = 0;
        QStringList windowsAtRequest{"?"};
        bool startingUpAtRequest = true;
        QStringList windowsAtNews{"?"};
        bool startingUpAtNews = true;
        bool blockingAtNews = true;
        bool answered = false;
    } seen;
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        // The user looks at the splash for a moment, then clicks it away; long before that, a
        // check started with the splash would have had its answer.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<winAbout *>(w) && w->isVisible()) {
                seen.splash = true;
                if (clock.elapsed() > 600)
                    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
            }
        }
        if (feed.paths.size() > seen.requests && seen.requests == 0) {
            seen.windowsAtRequest = windowTitles();
            seen.startingUpAtRequest = app->startingUp();
        }
        seen.requests = feed.paths.size();
        QMessageBox *box = news();
        if (!box || seen.answered)
            return;
        seen.answered = true;
        seen.windowsAtNews = windowTitles();
        seen.startingUpAtNews = app->startingUp();
        seen.blockingAtNews = box->isModal() || QApplication::activeModalWidget() != nullptr;
        QTimer::singleShot(0, this, [box = QPointer<QMessageBox>(box)] {
            if (box)
                QTest::keyClick(box, Qt::Key_Escape); // "Later"
            QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
        });
    });
    watch.start(10);
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, app, [] { QCoreApplication::exit(3); });
    safety.start(20000);

    QCOMPARE(app->Run(files), 0);
    watch.stop();

    QVERIFY(seen.splash);
    QCOMPARE(seen.requests, 1);
    QCOMPARE(seen.windowsAtRequest, (QStringList{"f1.curv", "f2.curv"}));
    QVERIFY(!seen.startingUpAtRequest);
    QVERIFY(seen.answered);
    QCOMPARE(seen.windowsAtNews, (QStringList{"f1.curv", "f2.curv"}));
    QVERIFY(!seen.startingUpAtNews);
    QVERIFY(!seen.blockingAtNews);
    QVERIFY(app->sparkle);
    QTRY_VERIFY(!app->sparkle->notice());
    deleteAllWindows();
}

FLEX_APP_TEST_MAIN(tst_StartUpUpdate)
#include "tst_startupupdate.moc"
