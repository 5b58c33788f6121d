// The program's start-up: the order of its steps and what each leaves behind, the open event, the
// files of the command line, and when the program may end.

#include "AppFixture.h"
#include "FeedServer.h"

#include "app/AppMenu.h"
#include "app/FlexApp.h"
#include "app/Updater.h"
#include "console/ConsoleConnection.h"
#include "core/FileTypes.h"
#include "core/UserDefaults.h"
#include "document/winCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "ui/ScriptedDialogs.h"
#include "windows/winAbout.h"
#include "windows/winOpenMultiple.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// What the start-up observer saw: each step's name, "+" when App() answered at that moment.
QStringList &steps()
{
    // A function-local static, so the observer installed in main can append to it before any test
    // runs; tests that call Event_Open or StartUp clear it first and see only their own steps,
    // while beforeTheEventLoop sees what _EarlyStartup left.
    static QStringList s;
    return s;
}

// Set in main from App() before _EarlyStartup; it stays true only if no app object answered before
// the program was made.
bool appBeforeStartUp = true;

// Both %1 take the same argument, so arg(3) gives "id":3 and "label":"Curve 3".
const char curveText[] =
    R"({"object":"FlexigraphCurve","version":1.0,"id":%1,"label":"Curve %1","data":{"mode":"bezier","controlPoints":[{"x":0.3,"y":0.6}]}})";

// Records what the program says, and what the start-up looked like while it said it.
class WatchingDialogs final : public Dialogs::Provider
{
public:
    // One record per message, taken while the message is being shown.
    struct Seen
    {
        QString text;
        bool startingUp;
        bool quitsOnLastClose;
    };
    QList<Seen> seen;

    // Installs itself for its own lifetime, so it must outlive the StartUp call it watches; the
    // destructor removes it again.
    WatchingDialogs() { Dialogs::setProvider(this); }
    ~WatchingDialogs() override { Dialogs::setProvider(nullptr); }

    void message(QWidget *, const QString &text, const QString &) override
    {
        // App() is the FlexApp made in main, so the cast yields it; both flags are read at the
        // moment of the message, not afterwards.
        auto *app = dynamic_cast<FlexApp *>(App());
        seen.append({text, app->startingUp(), app->quitOnLastWindowClosed()});
    }
    // Every alert is cancelled, so nothing in start-up is allowed to go ahead through an alert.
    Dialogs::Answer alert(QWidget *, const Dialogs::Alert &) override
    {
        return Dialogs::Answer::Cancel;
    }
    // File, colour and link requests all come back empty, as if the user dismissed them.
    QString saveFile(QWidget *, const Dialogs::FileRequest &) override { return {}; }
    QString openFile(QWidget *, const Dialogs::FileRequest &) override { return {}; }
    std::optional<QColor> color(QWidget *, const QString &, const QColor &) override
    {
        return std::nullopt;
    }
    bool openUrl(const QUrl &) override { return false; }
};

} // namespace

class tst_StartUp : public QObject
{
    Q_OBJECT

public:
    // Borrows the app that main's unique_ptr owns; that pointer outlives qExec.
    explicit tst_StartUp(FlexApp *app) : app(app) { }

private slots:
    void initTestCase();
    void cleanup();

    // QtTest runs these slots in declaration order, and the order matters: the first two check
    // state before Event_Open, openEvent creates the console and updater that
    // openEventMakesItsObjectsOnce reuses.
    void beforeTheEventLoop();
    void stateBeforeTheOpenEvent();
    void fileTypes_data();
    void fileTypes();
    void menuBar();
    void openEvent();
    void openEventMakesItsObjectsOnce();
    void splash();
    void startUpWithoutFiles();
    void startUpOpensTheFilesInOrder();
    void noQuittingWhileStartingUp();
    void theProgramEndsWithItsLastWindow();
    void cancellingTheOnlyWindowEnds();
    void startUpThatOpensNothingEnds();

private:
    QString writeCurve(const QString &name, int id);
    QList<winCurveEditor *> openWindows() const;

    FlexApp *app;
    QTemporaryDir dir;
};

void tst_StartUp::initTestCase()
{
    QVERIFY(dir.isValid());
    // Both switches are also set in main; setting them here keeps this fixture correct on its own.
    qputenv("FLEXIGRAPH_NO_SPLASH", "1");
    qputenv("FLEXIGRAPH_NO_UPDATE_CHECK", "1");
}

void tst_StartUp::cleanup()
{
    deleteAllWindows();
    // splash, openEvent and theProgramEndsWithItsLastWindow unset these, so they are put back for
    // the next test.
    qputenv("FLEXIGRAPH_NO_SPLASH", "1");
    qputenv("FLEXIGRAPH_NO_UPDATE_CHECK", "1");
    // StartUp turns quitting on the last window on; turning it off restores the state
    // beforeTheEventLoop expects.
    app->setQuitOnLastWindowClosed(false);
}

QString tst_StartUp::writeCurve(const QString &name, int id)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // An empty path signals that the file could not be created; the QFile closes and flushes when
    // it leaves scope.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QString::fromLatin1(curveText).arg(id).toUtf8());
    return path;
}

QList<winCurveEditor *> tst_StartUp::openWindows() const
{
    QList<winCurveEditor *> out;
    // Entries that became null or are hidden are skipped; the order of app->windows is kept, which
    // the order test relies on.
    for (const auto &w : app->windows) {
        if (w && w->isVisible())
            out << w;
    }
    return out;
}

void tst_StartUp::beforeTheEventLoop()
{
    QVERIFY(appBeforeStartUp);
    // The menu bar is made and attached before the object is registered; the handlers are bound
    // after.
    QCOMPARE(steps(), (QStringList{"FileTypes-", "MenuBar-", "Register-", "MenuHandlers+"}));
    // App() answers with this same object on every call, and it is also Qt's application instance.
    QCOMPARE(App(), static_cast<AppCore *>(app));
    QCOMPARE(App(), App());
    QCOMPARE(QCoreApplication::instance(), app);
    // Off until StartUp has finished opening documents.
    QVERIFY(!app->quitOnLastWindowClosed());
}

void tst_StartUp::stateBeforeTheOpenEvent()
{
    // Nothing here exists before Event_Open; openEvent then checks each is made.
    QVERIFY(app->windows.isEmpty());
    QVERIFY(app->exportWindows.isEmpty());
    QVERIFY(app->eosShowName.isEmpty());
    QCOMPARE(app->eosUser, 0);
    QVERIFY(!app->console);
    QVERIFY(!app->connectWindow);
    QVERIFY(!app->sparkle);
    QVERIFY(!app->prefs);
}

void tst_StartUp::fileTypes_data()
{
    QTest::addColumn<const FileType *>("type");
    QTest::addColumn<QStringList>("fields"); // Name .. UTI
    QTest::addColumn<bool>("imported");
    // The curv type's ConformsTo is this identifier itself and its UTI extends it with ".curv".
    const QString id = QLatin1String(FileTypes::ApplicationIdentifier);
    QTest::newRow("ascii") << FileTypes::ascii()
                           << QStringList{"Ascii",    "asc",        "",
                                          "",         "text/plain", "public.data, public.content",
                                          id + ".asc"}
                           << true;
    QTest::newRow("json") << FileTypes::json() << QStringList{"JSON",
                                                              "json",
                                                              "",
                                                              "",
                                                              "application/json",
                                                              "public.data, public.content",
                                                              "public.json"}
                          << true;
    QTest::newRow("curv") << FileTypes::curv()
                          << QStringList{"Flexigraph Files",         "curv", "CURV",      "",
                                         "application/x-flexigraph", id,     id + ".curv"}
                          << false;
}

void tst_StartUp::fileTypes()
{
    QFETCH(const FileType *, type);
    QFETCH(QStringList, fields);
    QFETCH(bool, imported);
    QVERIFY(type);
    // The seven fields are compared in the column's order: Name, Extensions, MacType, MacCreator,
    // MimeType, ConformsTo, UTI.
    QCOMPARE((QStringList{type->Name, type->Extensions, type->MacType, type->MacCreator,
                          type->MimeType, type->ConformsTo, type->UTI}),
             fields);
    QCOMPARE(type->Imported, imported);
    // curv() hands back the same object each time, not a fresh copy.
    QCOMPARE(FileTypes::curv(), FileTypes::curv());
    QCOMPARE(FileTypes::filter(*FileTypes::curv()), QStringLiteral("Flexigraph Files (*.curv)"));
    // With two types the names join with ';' and the patterns with a space inside one pair of
    // brackets.
    QCOMPARE(FileTypes::filter(*FileTypes::json(), *FileTypes::curv()),
             QStringLiteral("JSON;Flexigraph Files (*.json *.curv)"));
}

void tst_StartUp::menuBar()
{
    MainMenuBar *bar = app->MenuBar();
    QVERIFY(bar);
    // The bar is made once; later calls return it.
    QCOMPARE(app->MenuBar(), bar);

    // The five items reached by name, each inside its menu.
    const QList<QPair<QAction *, const char *>> lookups{
        {AppMenu::ConsoleDisconnect(), "ConsoleDisconnect"},
        {AppMenu::EditRedo(), "EditRedo"},
        {AppMenu::EditUndo(), "EditUndo"},
        {AppMenu::CheckForUpdates(), "CheckForUpdates"},
        {AppMenu::FileNewCurve(), "FileNewCurve"}};
    // Each action must be non-null, carry its name, be the one the bar returns for that name, and
    // sit in at least one menu.
    for (const auto &[item, name] : lookups) {
        QVERIFY2(item, name);
        QCOMPARE(item->objectName(), QLatin1String(name));
        QCOMPARE(item, bar->item(QLatin1String(name)));
        bool insideAMenu = false;
        for (QMenu *m : bar->menus())
            insideAMenu = insideAMenu || m->actions().contains(item);
        QVERIFY2(insideAMenu, name);
    }
    // Only the updates item has an application-specific role; NoRole on the other two keeps Qt
    // from moving them by text.
    QCOMPARE(AppMenu::CheckForUpdates()->menuRole(), QAction::ApplicationSpecificRole);
    QCOMPARE(AppMenu::FileNewCurve()->menuRole(), QAction::NoRole);
    QCOMPARE(AppMenu::ConsoleDisconnect()->menuRole(), QAction::NoRole);

    // Each of the eight names needs a bound handler, and the handlers must allow their items to be
    // enabled.
    const MenuHandlerTarget &handlers = bar->applicationHandlers();
    for (const char *name :
         {"FileNewCurve", "ConsoleDisconnect", "ConsoleConnectToConsole", "HelpDocs",
          "AboutFlexigraph", "CheckForUpdates", "FileOpenCurve", "FilePreferences"})
        QVERIFY2(handlers.hasMenuHandler(QLatin1String(name)), name);
    QVERIFY(handlers.enableMenuItems());
}

void tst_StartUp::openEvent()
{
    // A store from an earlier run: a unit set to something odd, one colour layer missing a key.
    const QString ini = dir.filePath(QStringLiteral("open-event.ini"));
    {
        // Written in its own block so the QSettings is destroyed, and its values reach the file,
        // before the program reads it.
        QSettings s(ini, QSettings::IniFormat);
        // Present but empty: the check below expects it left alone, not replaced by a default.
        s.setValue(QStringLiteral("UnitsTime"), QString());
        // Red, green and blue but no alpha: the layer counts as missing, so all four values come
        // from the default (0x000066FF), not 10, 20, 30.
        s.setValue(QStringLiteral("ColorBezier-R"), 10);
        s.setValue(QStringLiteral("ColorBezier-G"), 20);
        s.setValue(QStringLiteral("ColorBezier-B"), 30);
        // A complete layer is kept: A=4, R=1, G=2, B=3 read back as 0x04010203.
        s.setValue(QStringLiteral("ColorBG-R"), 1);
        s.setValue(QStringLiteral("ColorBG-G"), 2);
        s.setValue(QStringLiteral("ColorBG-B"), 3);
        s.setValue(QStringLiteral("ColorBG-A"), 4);
    }
    // The factory replaces main's store, so Event_Open reads and writes this file.
    app->preferenceStore = [ini] { return std::make_shared<UserDefaults>(ini); };
    FeedServer feed;
    // A body with no items, so the check finds nothing to offer and should say nothing.
    feed.body = "<rss/>";
    app->updateFeedURL = feed.url();
    // Without this switch Event_Open would skip the update check and the feed would see no
    // request.
    qunsetenv("FLEXIGRAPH_NO_UPDATE_CHECK");

    steps().clear();
    app->Event_Open();
    // Every step ends in '+' because the app object already answers by now.
    QCOMPARE(steps(),
             (QStringList{"Updater+", "WindowTabbing+", "Preferences+", "Console+", "Splash+"}));

    QVERIFY(app->sparkle);
    QCOMPARE(app->sparkle->feedURL, feed.url());
    QVERIFY(!app->sparkle->automaticallyDownloadsUpdates);
    QCOMPARE(app->sparkle->currentVersion, QCoreApplication::applicationVersion());
    // The background check went to the feed, and says nothing about a feed it cannot use.
    ScriptedDialogs dialogs;
    // Waits for the background request; the extra 50 ms lets its reply be handled before checking
    // that no dialog appeared.
    QTRY_COMPARE(feed.paths, QStringList{"/appcast/flexigraph.xml"});
    QTest::qWait(50);
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(QUrl(QLatin1String(Updater::DefaultFeedURL)).scheme(), QStringLiteral("https"));
    QCOMPARE(QUrl(QLatin1String(Updater::DefaultFeedURL)).path(),
             QStringLiteral("/appcast/flexigraph.xml"));

    // Defaults only where missing, a colour layer as a whole; the store reached the disk.
    QVERIFY(app->prefs);
    QSettings disk(ini, QSettings::IniFormat);
    // UnitsTime keeps its empty value, while the missing UnitsDistance gets the default "in"
    // written to disk.
    QCOMPARE(disk.value(QStringLiteral("UnitsTime")).toString(), QString());
    QCOMPARE(disk.value(QStringLiteral("UnitsDistance")).toString(), QStringLiteral("in"));
    QCOMPARE(app->EditorColorBezier(), 0x000066FFu);
    QCOMPARE(app->EditorColorBG(), 0x04010203u);
    QCOMPARE(app->EditorColorHDGrid(), 0xBBBBBBBBu);
    QCOMPARE(disk.value(QStringLiteral("ColorGuideCurve-R")).toInt(), 221);

    QVERIFY(app->console);
    // The console object exists but Event_Open does not connect it.
    QVERIFY(!app->console->IsConnected());
    QVERIFY(!app->ConsoleIsConnected());
    // The switch kept the splash away.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<winAbout *>(w) || !w->isVisible());
}

void tst_StartUp::openEventMakesItsObjectsOnce()
{
    // Relies on openEvent having run first and created both objects.
    ConsoleConnection *console = app->console;
    Updater *updater = app->sparkle;
    QVERIFY(console && updater);
    // A second open event must keep the same console and updater instead of making new ones.
    app->Event_Open();
    QCOMPARE(app->console, console);
    QCOMPARE(app->sparkle, updater);
}

void tst_StartUp::splash()
{
    // Lets this test's Event_Open show the splash; cleanup puts the switch back.
    qunsetenv("FLEXIGRAPH_NO_SPLASH");
    struct Seen
    {
        // Defaults chosen so a lambda that never ran fails the checks: not visible, quits true,
        // windows -1.
        bool visible = false, modal = false, timerActive = false, singleShot = false;
        int interval = 0, mode = 0;
        bool quits = true;
        qsizetype windows = -1;
    } seen;
    // Event_Open blocks while the modal splash is up, so this zero timer fires inside that wait,
    // records the state and clicks the splash closed.
    QTimer::singleShot(0, this, [&] {
        winAbout *w = winAbout::instance();
        seen.visible = w->isVisible();
        seen.modal = w->isModal() || w->windowModality() == Qt::ApplicationModal;
        seen.timerActive = w->windowCloseTimer()->isActive();
        seen.singleShot = w->windowCloseTimer()->isSingleShot();
        seen.interval = w->windowCloseTimer()->interval();
        seen.mode = w->windowCloseTimer()->Mode();
        seen.quits = app->quitOnLastWindowClosed();
        seen.windows = app->windows.size();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
    });
    steps().clear();
    app->Event_Open(); // returns once the splash has closed
    QCOMPARE(steps().last(), QStringLiteral("Splash+"));
    QVERIFY(seen.visible);
    QVERIFY(seen.modal);
    QVERIFY(seen.timerActive);
    QVERIFY(seen.singleShot);
    // The close timer is single-shot at 3000 ms and in Mode 1.
    QCOMPARE(seen.interval, 3000);
    QCOMPARE(seen.mode, 1);
    // While the splash shows, closing a window must not end the program, and no document window
    // exists yet.
    QVERIFY(!seen.quits);
    QCOMPARE(seen.windows, 0);
}

void tst_StartUp::startUpWithoutFiles()
{
    steps().clear();
    // With no files, start-up opens one untitled, changed window in the "flxgph" format and then
    // turns quitting on the last window on.
    app->StartUp({});
    QCOMPARE(steps().last(), QStringLiteral("Documents+"));
    const QList<winCurveEditor *> w = openWindows();
    QCOMPARE(w.size(), 1);
    QVERIFY(w[0]->File.isEmpty());
    QCOMPARE(w[0]->FileFormat, QStringLiteral("flxgph"));
    QVERIFY(w[0]->ContentsChanged());
    QVERIFY(app->quitOnLastWindowClosed());
    QVERIFY(!app->startingUp());
}

void tst_StartUp::startUpOpensTheFilesInOrder()
{
    // Written b first, then a, and passed as b, a: windows follow the argument order, not creation
    // or name order.
    const QString b = writeCurve(QStringLiteral("b.curv"), 2);
    const QString a = writeCurve(QStringLiteral("a.curv"), 1);
    app->StartUp({b, a});
    const QList<winCurveEditor *> w = openWindows();
    QCOMPARE(w.size(), 2);
    QCOMPARE(w[0]->Title(), QStringLiteral("b.curv"));
    QCOMPARE(w[1]->Title(), QStringLiteral("a.curv"));
    QCOMPARE(w[0]->File, b);
    QCOMPARE(w[1]->File, a);
    // A file just loaded is not marked changed.
    QVERIFY(!w[0]->ContentsChanged());
}

void tst_StartUp::noQuittingWhileStartingUp()
{
    WatchingDialogs dialogs;
    const QString good = writeCurve(QStringLiteral("good.curv"), 3);
    // The missing file gives one read error shown while still starting up and with last-window
    // quitting off; the good file still opens its window.
    app->StartUp({dir.filePath(QStringLiteral("missing.curv")), good});
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen[0].text, QStringLiteral("File read error."));
    QVERIFY(dialogs.seen[0].startingUp);
    QVERIFY(!dialogs.seen[0].quitsOnLastClose);
    QCOMPARE(openWindows().size(), 1);
    QVERIFY(app->quitOnLastWindowClosed());
}

void tst_StartUp::theProgramEndsWithItsLastWindow()
{
    // The whole run: the splash closes first (the program goes on), the file's window opens, and
    // closing that window ends the event loop.
    qunsetenv("FLEXIGRAPH_NO_SPLASH");
    const QString a = writeCurve(QStringLiteral("last.curv"), 4);
    bool splashSeen = false;
    QTimer splashCloser;
    connect(&splashCloser, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<winAbout *>(w) && w->isVisible()) {
                splashSeen = true;
                splashCloser.stop();
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
            }
        }
    });
    splashCloser.start(10);
    QTimer closer;
    // -1 tells a run in which the closer never fired from one with one window open.
    qsizetype windowsWhenClosed = -1;
    connect(&closer, &QTimer::timeout, this, [&] {
        const QList<winCurveEditor *> w = openWindows();
        // Waits until start-up has finished, so closing the window really is the last window
        // closing.
        if (w.isEmpty() || app->startingUp())
            return;
        windowsWhenClosed = w.size();
        closer.stop();
        w[0]->close();
    });
    closer.start(20);
    QTimer safety;
    safety.setSingleShot(true);
    // Exit code 3 makes a hung run fail the comparison with 0 instead of blocking.
    connect(&safety, &QTimer::timeout, app, [] { QCoreApplication::exit(3); });
    safety.start(20000);
    QCOMPARE(app->Run({a}), 0);
    QVERIFY(splashSeen);
    QCOMPARE(windowsWhenClosed, 1);
}

void tst_StartUp::cancellingTheOnlyWindowEnds()
{
    // A collection named on the command line opens the open-multiple window alone; cancelling it
    // leaves no window, and the program ends.
    const QString path = dir.filePath(QStringLiteral("pair.curv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A collection of two curves, which opens the open-multiple window instead of an editor.
    f.write(R"({"object":"FlexigraphCollection","version":1.0,"collection":[)"
            + QString::fromLatin1(curveText).arg(1).toUtf8() + ","
            + QString::fromLatin1(curveText).arg(2).toUtf8() + "]}");
    f.close();
    bool cancelled = false;
    QTimer canceller;
    connect(&canceller, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *pick = qobject_cast<winOpenMultiple *>(w);
            // Cancels only after start-up, so the cancelled window is the last one and the program
            // ends with 0.
            if (pick && pick->isVisible() && !app->startingUp()) {
                canceller.stop();
                cancelled = true;
                QTest::mouseClick(pick->btnCancel(), Qt::LeftButton);
            }
        }
    });
    canceller.start(10);
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, app, [] { QCoreApplication::exit(3); });
    safety.start(10000);
    QCOMPARE(app->Run({path}), 0);
    QVERIFY(cancelled);
}

void tst_StartUp::startUpThatOpensNothingEnds()
{
    ScriptedDialogs dialogs;
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, app, [] { QCoreApplication::exit(3); });
    safety.start(20000);
    // The file does not exist: one read error, no window, and Run still returns 0.
    QCOMPARE(app->Run({dir.filePath(QStringLiteral("nothing.curv"))}), 0);
    QCOMPARE(dialogs.messages(), QStringList{"File read error."});
}

int main(int argc, char *argv[])
{
    // An offscreen platform unless one was chosen, so the tests run without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("FLEXIGRAPH_NO_SPLASH", "1");
    qputenv("FLEXIGRAPH_NO_UPDATE_CHECK", "1");
    // Checked before the app object is created.
    appBeforeStartUp = App() == nullptr;
    // Installed before _EarlyStartup so its steps are recorded; "Register-" then "MenuHandlers+"
    // shows App() starts answering between those two steps.
    FlexApp::startupObserver = [](const char *step) {
        steps() << QString::fromLatin1(step) + (App() ? QLatin1Char('+') : QLatin1Char('-'));
    };
    // Lives in main's scope, so the preferences file survives until qExec returns.
    QTemporaryDir prefsDir;
    std::unique_ptr<FlexApp> app = FlexApp::_EarlyStartup(argc, argv);
    const QString ini = prefsDir.filePath(QStringLiteral("prefs.ini"));
    app->preferenceStore = [ini] { return std::make_shared<UserDefaults>(ini); };
    // A loopback address, so no test that runs the update check reaches the real feed unless it
    // sets its own.
    app->updateFeedURL = QStringLiteral("http://127.0.0.1:9/appcast/flexigraph.xml");
    tst_StartUp tc(app.get());
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_startup.moc"
