// The about window: its face, the version label, the two link areas and their cursor, the ways
// it closes, and its life as the start-up splash and as the About box.

#include "menus/MainMenuBar.h"
#include "ui/ScriptedDialogs.h"
#include "windows/winAbout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <limits>
#include <memory>

namespace {

winAbout *shownAbout()
{
    winAbout *w = winAbout::instance();
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return nullptr;
    return w;
}

// A press where the user would make it: on the innermost control at that point of the window,
// whence what the control leaves unclaimed goes on to the controls under it and the window.
void clickAt(QWidget *window, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *target = window->childAt(at);
    if (!target)
        target = window;
    const QPoint local = target->mapFrom(window, at);
    QTest::mouseClick(target, button, {}, local);
}

int openAboutWindows()
{
    int n = 0;
    for (QWidget *t : QApplication::topLevelWidgets()) {
        if (auto *a = qobject_cast<winAbout *>(t); a && !a->isClosed())
            ++n;
    }
    return n;
}

} // namespace

class tst_AboutWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void face();
    void picture();
    void versionText_data();
    void versionText();
    void versionLabelShowsTheBuild();
    void linkAreas_data();
    void linkAreas();
    void clickElsewhereCloses_data();
    void clickElsewhereCloses();
    void pointingHandOverLinks();
    void oneWindowAtATime();
    void splashClosesAfterItsCountdown();
    void splashClosesEarlierOnAClick();
    void aboutBoxDoesNotCloseByTimer();
    void losingActivationCloses();
    void lateEventsDoNothing();
    void closeTimerKnowsItsWindowWeakly();
    void quitFromTheAboutBox();
};

void tst_AboutWindow::cleanup()
{
    // Deleting one window may take others with it: hold them weakly.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows << w;
    qDeleteAll(windows);
}

void tst_AboutWindow::face()
{
    winAbout *w = winAbout::instance();
    QVERIFY(!w->isVisible()); // the accessor shows nothing
    QCOMPARE(w->windowTitle(), QString());
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w->size(), QSize(600, 300));
    QCOMPARE(w->minimumSize(), QSize(600, 300)); // not resizable
    QCOMPARE(w->maximumSize(), QSize(600, 300));
    QCOMPARE(w->palette().color(QPalette::Window), QColor(0xBB, 0xBB, 0xBB));

    QCOMPARE(w->bg()->parentWidget(), w);
    QCOMPARE(w->bg()->geometry(), QRect(0, 0, 600, 300));
    QCOMPARE(w->lblVersion()->parentWidget(), w->bg());
    QCOMPARE(w->lblVersion()->geometry(), QRect(291, 51, 292, 20));
    QCOMPARE(w->hyperlinkCorlenVusk()->parentWidget(), w->bg());
    QCOMPARE(w->hyperlinkCorlenVusk()->geometry(), QRect(356, 150, 179, 23));
    QCOMPARE(w->hyperlinkPelko()->parentWidget(), w->bg());
    QCOMPARE(w->hyperlinkPelko()->geometry(), QRect(294, 268, 157, 19));
    for (QWidget *c :
         {static_cast<QWidget *>(w->lblVersion()), w->hyperlinkCorlenVusk(), w->hyperlinkPelko()})
        QVERIFY(w->bg()->rect().contains(c->geometry()));

    const QLabel *label = w->lblVersion();
    QCOMPARE(label->font().family(), QStringLiteral("Arial"));
    QCOMPARE(label->font().pixelSize(), 18);
    QVERIFY(label->font().bold());
    QVERIFY(label->font().italic());
    QVERIFY(!label->font().underline());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QVERIFY(!label->autoFillBackground()); // the picture shows around the text

    // The link areas paint nothing of their own: the picture's link texts show through.
    QVERIFY(!w->hyperlinkCorlenVusk()->autoFillBackground());
    QVERIFY(!w->hyperlinkPelko()->autoFillBackground());

    ModeTimer *timer = w->windowCloseTimer();
    QCOMPARE(timer->parent(), w);
    QCOMPARE(timer->interval(), 3000);
    QCOMPARE(timer->Mode(), 0);
    QVERIFY(!timer->isActive());
}

void tst_AboutWindow::picture()
{
    const QImage first = AboutBox();
    QVERIFY(!first.isNull());
    QCOMPARE(first.deviceIndependentSize().toSize(), QSize(600, 300));
    // Loaded once: every later call hands out the same picture.
    QCOMPARE(AboutBox().cacheKey(), first.cacheKey());

    winAbout *w = shownAbout();
    QVERIFY(w);
    const QPixmap shown = w->bg()->pixmap();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(600, 300));

    // What the window shows is the picture: sample its face away from the label and links.
    const QImage grabbed = w->grab().toImage();
    QCOMPARE(grabbed.deviceIndependentSize().toSize(), QSize(600, 300));
    const QImage scaled =
        first.scaled(grabbed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const QPoint p : {QPoint(5, 5), QPoint(150, 150), QPoint(590, 290), QPoint(437, 20)}) {
        const QPoint at = p * grabbed.devicePixelRatio();
        const QColor a = grabbed.pixelColor(at), b = scaled.pixelColor(at);
        QVERIFY2(qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24
                     && qAbs(a.blue() - b.blue()) < 24,
                 qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }
    // The face is not the window's grey: the picture covers it.
    QVERIFY(grabbed.pixelColor(QPoint(5, 5)) != QColor(0xBB, 0xBB, 0xBB));
}

void tst_AboutWindow::versionText_data()
{
    QTest::addColumn<qint64>("major");
    QTest::addColumn<qint64>("minor");
    QTest::addColumn<qint64>("bug");
    QTest::addColumn<QString>("text");
    QTest::newRow("2.0.11") << qint64(2) << qint64(0) << qint64(11) << "Version 2.0.11";
    QTest::newRow("0.0.0") << qint64(0) << qint64(0) << qint64(0) << "Version 0.0.0";
    QTest::newRow("several digits") << qint64(12) << qint64(345) << qint64(6) << "Version 12.345.6";
    QTest::newRow("no grouping") << qint64(1234567) << qint64(1000) << qint64(10000)
                                 << "Version 1234567.1000.10000";
}

void tst_AboutWindow::versionText()
{
    QFETCH(qint64, major);
    QFETCH(qint64, minor);
    QFETCH(qint64, bug);
    QFETCH(QString, text);
    QCOMPARE(winAbout::VersionText(major, minor, bug), text);
}

void tst_AboutWindow::versionLabelShowsTheBuild()
{
    // The build's project version, as CMake knows it, on the label of every new window.
    QCOMPARE(winAbout::VersionText(), QStringLiteral(FLEX_EXPECTED_VERSION));
    winAbout *w = winAbout::instance();
    QCOMPARE(w->lblVersion()->text(), QStringLiteral(FLEX_EXPECTED_VERSION));
    QCOMPARE(w->lblVersion()->textFormat(), Qt::PlainText);
    w->close();
    QCOMPARE(winAbout::instance()->lblVersion()->text(), QStringLiteral(FLEX_EXPECTED_VERSION));
}

void tst_AboutWindow::linkAreas_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("url");
    const QString author = QLatin1String(winAbout::AuthorURL);
    const QString maker = QLatin1String(winAbout::MakerURL);
    QTest::newRow("author, middle") << QPoint(445, 161) << author;
    QTest::newRow("author, top left") << QPoint(356, 150) << author;
    QTest::newRow("author, bottom right") << QPoint(534, 172) << author;
    QTest::newRow("maker, middle") << QPoint(372, 277) << maker;
    QTest::newRow("maker, top left") << QPoint(294, 268) << maker;
    QTest::newRow("maker, bottom right") << QPoint(450, 286) << maker;
}

void tst_AboutWindow::linkAreas()
{
    QFETCH(QPoint, at);
    QFETCH(QString, url);
    QVERIFY(url.startsWith(QLatin1String("https://")));
    ScriptedDialogs dialogs;
    winAbout *w = shownAbout();
    QVERIFY(w);
    clickAt(w, at);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::OpenUrl), QStringList{url});
    QCOMPARE(dialogs.calls.size(), 1);
    // The press belonged to the link: the window stays.
    QVERIFY(w->isVisible());
    QVERIFY(!w->isClosed());
    QCOMPARE(winAbout::instance(), w);

    // Other buttons open nothing and close nothing.
    clickAt(w, at, Qt::RightButton);
    QCOMPARE(dialogs.count(ScriptedDialogs::Kind::OpenUrl), 1);
    QVERIFY(!w->isClosed());
}

void tst_AboutWindow::clickElsewhereCloses_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::newRow("picture") << QPoint(10, 10);
    QTest::newRow("plot on the picture") << QPoint(150, 150);
    QTest::newRow("version label") << QPoint(437, 61);
    QTest::newRow("left of the author's link") << QPoint(355, 160);
    QTest::newRow("under the author's link") << QPoint(445, 173);
    QTest::newRow("right of the maker's link") << QPoint(451, 277);
    QTest::newRow("bottom right corner") << QPoint(599, 299);
}

void tst_AboutWindow::clickElsewhereCloses()
{
    QFETCH(QPoint, at);
    ScriptedDialogs dialogs;
    QPointer<winAbout> w = shownAbout();
    QVERIFY(w);
    clickAt(w, at);
    QVERIFY(w.isNull() || w->isClosed());
    QVERIFY(w.isNull() || !w->isVisible());
    QVERIFY(dialogs.calls.isEmpty());
    QTRY_VERIFY(w.isNull()); // a closed window is gone
    // The next request makes a new window, with its timer off.
    winAbout *next = winAbout::instance();
    QVERIFY(!next->isClosed());
    QCOMPARE(next->windowCloseTimer()->Mode(), 0);
}

void tst_AboutWindow::pointingHandOverLinks()
{
    winAbout *w = shownAbout();
    QVERIFY(w);
    QWindow *window = w->windowHandle();
    QVERIFY(window);

    // The cursor each place shows, as the pointer moves there; straight from one link area to
    // the other as well.
    const struct
    {
        QPoint at;
        Qt::CursorShape shape;
    } path[] = {
        {{100, 100}, Qt::ArrowCursor},        {{445, 161}, Qt::PointingHandCursor},
        {{372, 277}, Qt::PointingHandCursor}, {{437, 61}, Qt::ArrowCursor},
        {{294, 268}, Qt::PointingHandCursor}, {{293, 268}, Qt::ArrowCursor},
        {{534, 172}, Qt::PointingHandCursor}, {{535, 172}, Qt::ArrowCursor},
    };
    for (const auto &step : path) {
        QTest::mouseMove(w, step.at);
        const QString where = QStringLiteral("%1,%2").arg(step.at.x()).arg(step.at.y());
        QTRY_VERIFY2(w->childAt(step.at) && w->childAt(step.at)->underMouse(), qPrintable(where));
        QCOMPARE(w->childAt(step.at)->cursor().shape(), step.shape);
        QTRY_COMPARE(window->cursor().shape(), step.shape);
    }
    // The window and the picture keep the arrow.
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(w->bg()->cursor().shape(), Qt::ArrowCursor);
}

void tst_AboutWindow::oneWindowAtATime()
{
    winAbout *w = winAbout::instance();
    QCOMPARE(winAbout::instance(), w);
    w->show();
    QCOMPARE(winAbout::instance(), w);
    // Asking while it is open changes nothing of it.
    QCOMPARE(w->windowCloseTimer()->Mode(), 0);
    QVERIFY(!w->windowCloseTimer()->isActive());
    QCOMPARE(openAboutWindows(), 1);

    QPointer<winAbout> closed = w;
    w->close();
    QVERIFY(w->isClosed());
    winAbout *second = winAbout::instance();
    QVERIFY(second != closed.data());
    QCOMPARE(second->windowCloseTimer()->Mode(), 0);
    QCOMPARE(openAboutWindows(), 1);
}

void tst_AboutWindow::splashClosesAfterItsCountdown()
{
    // Start-up's three steps, each through the accessor, with a short countdown.
    winAbout *splash = winAbout::instance();
    splash->windowCloseTimer()->setInterval(150);
    splash->setWindowModality(Qt::ApplicationModal);
    splash->show();
    QSignalSpy fired(splash->windowCloseTimer(), &QTimer::timeout);
    QElapsedTimer clock;
    clock.start();
    winAbout::instance()->windowCloseTimer()->setMode(1);
    QCOMPARE(winAbout::instance(), splash);
    QVERIFY(splash->windowCloseTimer()->isActive());
    QVERIFY(splash->windowCloseTimer()->isSingleShot());

    QPointer<winAbout> guard = winAbout::instance();
    guard->exec(); // returns once the countdown closed it
    QVERIFY(clock.elapsed() >= 140);
    QVERIFY(clock.elapsed() < 2500);
    QCOMPARE(fired.size(), 1);
    QVERIFY(guard.isNull() || guard->isClosed());
    QVERIFY(guard.isNull() || !guard->isVisible());
    QTest::qWait(400);
    QCOMPARE(fired.size(), 1); // one countdown only

    // The About command afterwards gets a new window whose timer is off.
    winAbout *about = winAbout::instance();
    QVERIFY(about != guard.data());
    QCOMPARE(about->windowCloseTimer()->Mode(), 0);
}

void tst_AboutWindow::splashClosesEarlierOnAClick()
{
    winAbout *splash = winAbout::instance();
    splash->setWindowModality(Qt::ApplicationModal);
    splash->show();
    winAbout::instance()->windowCloseTimer()->setMode(1); // the real 3000 ms
    QTimer::singleShot(100, splash, [splash] { clickAt(splash, QPoint(20, 280)); });
    QElapsedTimer clock;
    clock.start();
    winAbout::instance()->exec();
    QVERIFY(clock.elapsed() < 2500);
}

void tst_AboutWindow::aboutBoxDoesNotCloseByTimer()
{
    winAbout *w = shownAbout();
    QVERIFY(w);
    w->windowCloseTimer()->setInterval(50);
    QTest::qWait(300);
    QVERIFY(w->isVisible());
    QVERIFY(!w->isClosed());
    QCOMPARE(winAbout::instance(), w);
}

void tst_AboutWindow::losingActivationCloses()
{
    QPointer<winAbout> w = shownAbout();
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(!w->isClosed()); // becoming active closes nothing
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(w.isNull() || w->isClosed());
    QTRY_VERIFY(w.isNull()); // a closed window is gone
}

void tst_AboutWindow::lateEventsDoNothing()
{
    // The splash closes on a click before its countdown ends: the countdown is over with it.
    QPointer<winAbout> splash = shownAbout();
    QVERIFY(splash);
    splash->windowCloseTimer()->setInterval(150);
    splash->windowCloseTimer()->setMode(1);
    QSignalSpy fired(splash->windowCloseTimer(), &QTimer::timeout);
    clickAt(splash, QPoint(5, 5));
    QVERIFY(splash->isClosed());
    QVERIFY(!splash->windowCloseTimer()->isActive());

    // An About box shown meanwhile is not closed by the old countdown, nor by late events
    // reaching the closed window.
    winAbout *about = shownAbout();
    QVERIFY(about && about != splash.data());
    if (splash) {
        splash->windowCloseTimer_Action();
        clickAt(splash, QPoint(5, 5));
    }
    QTest::qWait(400);
    QCOMPARE(fired.size(), 0);
    QVERIFY(about->isVisible());
    QVERIFY(!about->isClosed());
    QCOMPARE(winAbout::instance(), about);
    QCOMPARE(openAboutWindows(), 1);
}

void tst_AboutWindow::closeTimerKnowsItsWindowWeakly()
{
    // The window's timer knows the window that holds it, without keeping it alive, and carries
    // the index 0 that nothing in the program changes.
    QPointer<winAbout> w = shownAbout();
    QVERIFY(w);
    auto *timer = dynamic_cast<EmbeddedTimer *>(w->windowCloseTimer());
    QVERIFY(timer);
    QCOMPARE(timer->objectName(), QStringLiteral("windowCloseTimer"));
    QCOMPARE(timer->Window(), static_cast<QWidget *>(w.data()));
    QCOMPARE(timer->Index, 0);
    QCOMPARE(timer->_Index(), 0);

    // A timer outlives a window it was given and takes the last one given.
    EmbeddedTimer loose;
    QCOMPARE(loose.Window(), nullptr);
    QCOMPARE(loose._Index(), 0);
    auto other = std::make_unique<QWidget>();
    loose._SetWindow(w);
    QCOMPARE(loose.Window(), static_cast<QWidget *>(w.data()));
    loose._SetWindow(other.get());
    loose._SetWindow(w);
    QCOMPARE(loose.Window(), static_cast<QWidget *>(w.data()));
    other.reset(); // an earlier window going leaves the link alone
    QCOMPARE(loose.Window(), static_cast<QWidget *>(w.data()));
    for (const qint64 index : {qint64(-7), std::numeric_limits<qint64>::min(),
                               std::numeric_limits<qint64>::max(), qint64(0)}) {
        loose._SetIndex(index);
        QCOMPARE(loose.Index, index);
        QCOMPARE(loose._Index(), index);
    }

    // Closed, the about window goes and takes its own timer with it; the loose timer, which
    // held it only weakly, is left without a window.
    QPointer<QTimer> own = timer;
    clickAt(w, QPoint(20, 280));
    QTRY_VERIFY(w.isNull());
    QVERIFY(own.isNull());
    QCOMPARE(loose.Window(), nullptr);
}

void tst_AboutWindow::quitFromTheAboutBox()
{
    // The About box shows no menus; the quit shortcut works there all the same.
    MainMenuBar bar;
    QStringList log;
    // The application's handler stands in for the quit itself.
    bar.applicationHandlers().addMenuHandler(QStringLiteral("FileQuit"), [&log] {
        log << QStringLiteral("quit");
        return true;
    });
    winAbout *about = shownAbout();
    QVERIFY(about);
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about));

    QTest::keyClick(about->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(log, QStringList{QStringLiteral("quit")});
}

QTEST_MAIN(tst_AboutWindow)
#include "tst_aboutwindow.moc"
