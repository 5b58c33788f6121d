// The application's own menu commands, with and without a document window in front; their
// enabling; the console state every document window shows; the window lists; the store at quit;
// and the collection reader with its messages.

#include "AppFixture.h"
#include "FeedServer.h"
#include "FileSizeLimit.h"

#include "app/AppMenu.h"
#include "app/FlexApp.h"
#include "app/Updater.h"
#include "console/ConnectConsole.h"
#include "console/ConsoleConnection.h"
#include "console/winCurveExportEOS.h"
#include "document/winCurveEditor.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "prefs/winPrefs.h"
#include "ui/ScriptedDialogs.h"
#include "windows/winAbout.h"
#include "windows/winDocumentation.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// The application's document window list in its own order, without entries whose window is gone or
// marked Closing. A window listed twice comes out twice, and a window opened later is found after
// the ones before it, which is why newCurve can index the new windows from `before`.
QList<winCurveEditor *> liveWindows()
{
    QList<winCurveEditor *> out;
    for (const auto &w : flexApp()->windows) {
        if (w && !w->Closing)
            out << w;
    }
    return out;
}

// Only visible About windows count, so "one About box" means one on screen, whatever hidden ones
// still exist among the top-level widgets.
QList<winAbout *> shownAboutWindows()
{
    QList<winAbout *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *a = qobject_cast<winAbout *>(w); a && a->isVisible())
            out << a;
    }
    return out;
}

// Runs a menu item by its name through the application's menu bar, as choosing it would. Every
// test requires the result to be true for the items it uses.
bool dispatch(const char *item)
{
    return flexApp()->MenuBar()->dispatch(QLatin1String(item));
}

} // namespace

// QTest runs these slots in the order they are declared. checkForUpdatesWithoutAnUpdater must
// therefore come before openEventForTheRest, which makes the updater, console link and preference
// store that every later test uses. cleanup deletes every window after each test function and each
// data row, so each one starts with no windows.
class tst_AppCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    // Runs after every test function and every data row; tests may leave windows, sheets and list
    // entries behind.
    void cleanup();

    // Before the open event: no updater yet.
    void checkForUpdatesWithoutAnUpdater();
    // Kept out of initTestCase so that the test before it still sees the application as it is
    // before its open event.
    void openEventForTheRest();

    void newCurve_data();
    void newCurve();
    void openCurve_data();
    void openCurve();
    void aboutBox_data();
    void aboutBox();
    void preferences_data();
    void preferences();
    void connectToConsole();
    void connectFromAWindowIsASheetOnIt();
    void documentation_data();
    void documentation();
    void exportSheet();
    void sheetsGoWithTheirWindow_data();
    void sheetsGoWithTheirWindow();
    void checkForUpdates_data();
    void checkForUpdates();
    void enabling();
    void consoleFollowsTheLink();
    void consoleReportsReachEveryWindow();
    void connectedClosesTheConnectSheet();
    void removeClosingWindows();
    void storeSynchronisedAtQuit();
    void storeThatCannotBeWrittenSaysSoOnce();
    void loadFileStructure_data();
    void loadFileStructure();

private:
    // A new document window, shown and made active so that dispatch finds it as the window in
    // front.
    winCurveEditor *frontWindow();

    // Shared by all tests for the files they write; it lasts as long as the test object.
    QTemporaryDir dir;
};

void tst_AppCommands::cleanup()
{
    // Besides the windows, this also tidies the application's lists, so no test inherits entries
    // from the one before.
    deleteAllWindows();
}

winCurveEditor *tst_AppCommands::frontWindow()
{
    auto *w = new winCurveEditor;
    w->show();
    w->activateWindow();
    // A window that does not become active only gives a warning; the test goes on, and its own
    // checks decide.
    if (!QTest::qWaitForWindowActive(w))
        qWarning("document window did not become active");
    return w;
}

void tst_AppCommands::checkForUpdatesWithoutAnUpdater()
{
    // With no updater yet, the command is still handled and shows no dialog, and the menu item
    // stays enabled.
    QVERIFY(!flexApp()->sparkle);
    ScriptedDialogs dialogs;
    QVERIFY(dispatch("CheckForUpdates"));
    QVERIFY(dialogs.calls.isEmpty());
    flexApp()->MenuBar()->refresh();
    QVERIFY(AppMenu::CheckForUpdates()->isEnabled());
}

void tst_AppCommands::openEventForTheRest()
{
    // Makes the updater, the console link and the preference store; all three must exist
    // afterwards.
    flexApp()->Event_Open();
    QVERIFY(flexApp()->sparkle && flexApp()->console && flexApp()->prefs);
}

void tst_AppCommands::newCurve_data()
{
    // The one column shared by newCurve, openCurve, aboutBox, preferences, documentation and
    // checkForUpdates, whose _data functions call this one.
    QTest::addColumn<bool>("withFront");
    QTest::newRow("no window in front") << false;
    QTest::newRow("a document window in front") << true;
}

void tst_AppCommands::newCurve()
{
    QFETCH(bool, withFront);
    // The comma expression opens the front window and yields 1. With a front window the two new
    // ones are therefore at indices 1 and 2; without one, at 0 and 1.
    const qsizetype before = withFront ? (frontWindow(), 1) : 0;
    QVERIFY(dispatch("FileNewCurve"));
    QVERIFY(dispatch("FileNewCurve"));
    const QList<winCurveEditor *> w = liveWindows();
    QCOMPARE(w.size(), before + 2);
    QVERIFY(w[before]->isVisible() && w[before + 1]->isVisible());
    // Each New Curve gets a curve object of its own; the pointers are compared, not the contents.
    QVERIFY(w[before]->editor()->curve != w[before + 1]->editor()->curve);
    // The newest window has no file yet and takes the default format.
    QVERIFY(w[before + 1]->File.isEmpty());
    QCOMPARE(w[before + 1]->FileFormat, QStringLiteral("flxgph"));
}

void tst_AppCommands::openCurve_data()
{
    newCurve_data();
}

void tst_AppCommands::openCurve()
{
    QFETCH(bool, withFront);
    if (withFront)
        frontWindow();
    // A curve with id 42, written as its JSON text, so the opened window can be recognised by that
    // id.
    cCurve c;
    c.id = 42;
    const QString path = dir.filePath(QStringLiteral("menu.curv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(*Json::write(c.AsJSON()));
    f.close();

    // The scripted open-file dialog answers with this path; exactly one such dialog must have been
    // asked.
    ScriptedDialogs dialogs;
    dialogs.files << path;
    QVERIFY(dispatch("FileOpenCurve"));
    QCOMPARE(dialogs.count(ScriptedDialogs::Kind::OpenFile), 1);
    // The opened curve becomes the last live window, bound to the chosen file.
    QCOMPARE(liveWindows().last()->File, path);
    QCOMPARE(liveWindows().last()->editor()->curve->id, 42);
}

void tst_AppCommands::aboutBox_data()
{
    newCurve_data();
}

void tst_AppCommands::aboutBox()
{
    QFETCH(bool, withFront);
    if (withFront)
        frontWindow();
    QVERIFY(dispatch("AboutFlexigraph"));
    QCOMPARE(shownAboutWindows().size(), 1);
    winAbout *about = shownAboutWindows().first();
    // The About box has no countdown: only the start-up splash starts it.
    QCOMPARE(about->windowCloseTimer()->Mode(), 0);
    QVERIFY(!about->windowCloseTimer()->isActive());
    // Choosing About again brings back the same window rather than a second one.
    QVERIFY(dispatch("AboutFlexigraph"));
    QCOMPARE(shownAboutWindows(), QList<winAbout *>{about});
}

void tst_AppCommands::preferences_data()
{
    newCurve_data();
}

namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    // Counts paint events only; returning false lets the editor still receive every event.
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

void tst_AppCommands::preferences()
{
    QFETCH(bool, withFront);
    winCurveEditor *doc = withFront ? frontWindow() : nullptr;
    QVERIFY(dispatch("FilePreferences"));
    // A QPointer, so the comparison after the second command would show a deleted window as null.
    QPointer<winPrefs> prefs = winPrefs::instance();
    QVERIFY(prefs->isVisible());
    QVERIFY(dispatch("FilePreferences"));
    // The second command reuses the same preference window, and exactly one of them is shown.
    QCOMPARE(winPrefs::instance(), prefs.data());
    int shown = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        shown += qobject_cast<winPrefs *>(w) && w->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);

    if (doc) {
        // A colour changed in the window reaches the open editors at once.
        PaintCounter counter;
        doc->editor()->installEventFilter(&counter);
        // Lets the paints still pending from showing the window go through, so that any paint
        // counted after the reset follows the signal.
        QTest::qWait(50);
        counter.paints = 0;
        emit prefs->EditorColorsChanged();
        // QTRY_VERIFY polls for up to five seconds while the event loop runs, since repaints are
        // not immediate.
        QTRY_VERIFY(counter.paints > 0);
        doc->editor()->removeEventFilter(&counter);
    }
}

namespace {

// The same search as shownAboutWindows, for any window class that qobject_cast can recognise.
template <class T>
QList<T *> shown()
{
    QList<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            out << t;
    }
    return out;
}

} // namespace

void tst_AppCommands::connectToConsole()
{
    // No document window in front: the application's handler shows the sheet as a window of its
    // own; choosing it again leaves one sheet, the new one.
    QVERIFY(dispatch("ConsoleConnectToConsole"));
    QCOMPARE(shown<ConnectConsole>().size(), 1);
    QPointer<ConnectConsole> first = shown<ConnectConsole>().first();
    // Without a front window the sheet has no parent, and the application keeps it as
    // connectWindow.
    QVERIFY(!first->parentWidget());
    QCOMPARE(flexApp()->connectWindow.data(), first.data());
    QVERIFY(dispatch("ConsoleConnectToConsole"));
    // The old sheet may not be gone at once, so this waits until one shown sheet is left. It must
    // be a new one, and the application must now point at it.
    QTRY_COMPARE(shown<ConnectConsole>().size(), 1);
    QVERIFY(shown<ConnectConsole>().first() != first.data());
    QCOMPARE(flexApp()->connectWindow.data(), shown<ConnectConsole>().first());
}

void tst_AppCommands::connectFromAWindowIsASheetOnIt()
{
    winCurveEditor *w = frontWindow();
    QVERIFY(dispatch("ConsoleConnectToConsole")); // the window's own handler asks the application
    QCOMPARE(shown<ConnectConsole>().size(), 1);
    // From a front window the connect sheet is parented to that window.
    QCOMPARE(shown<ConnectConsole>().first()->parentWidget(), w);
}

void tst_AppCommands::documentation_data()
{
    newCurve_data();
}

void tst_AppCommands::documentation()
{
    QFETCH(bool, withFront);
    if (withFront)
        frontWindow();
    QVERIFY(dispatch("HelpDocs"));
    QCOMPARE(shown<winDocumentation>().size(), 1);
    winDocumentation *docs = shown<winDocumentation>().first();
    QVERIFY(dispatch("HelpDocs"));
    QCOMPARE(shown<winDocumentation>(), QList<winDocumentation *>{docs});
}

void tst_AppCommands::exportSheet()
{
    winCurveEditor *w = frontWindow();
    // The id, label, console user and show name set here are the values the sheet must show.
    w->editor()->curve->id = 5;
    w->editor()->curve->label = QStringLiteral("Five");
    w->UpdateUIFromCurve();
    w->consoleUser()->setText(QStringLiteral("2"));
    flexApp()->eosShowName = QStringLiteral("Matinee");

    flexApp()->OpenExportSheet(w);
    QCOMPARE(flexApp()->exportWindows.size(), 1);
    QPointer<winCurveExportEOS> sheet = flexApp()->exportWindows.first();
    QVERIFY(sheet && sheet->isVisible());
    QCOMPARE(sheet->parentWidget(), w);
    QCOMPARE(sheet->lblShowName()->text(), QStringLiteral("Matinee"));
    QCOMPARE(sheet->lblUserID()->text(), QStringLiteral("2"));
    QCOMPARE(sheet->tfCurveNumber()->text(), QStringLiteral("5"));
    QCOMPARE(sheet->tfCurveLabel()->text(), QStringLiteral("Five"));
    // The sheet's levels are what the curve gives for the arguments 100 and 10, and the output
    // shows one row per level.
    QCOMPARE(sheet->levels, w->editor()->curve->GetRawCurveData(100, 10));
    QCOMPARE(sheet->output()->topLevelItemCount(), sheet->levels.size());

    // What reached the console comes back into the curve, and the window shows it.
    emit sheet->Exported(12, QStringLiteral("Twelve"));
    QCOMPARE(w->editor()->curve->id, 12);
    QCOMPARE(w->editor()->curve->label, QStringLiteral("Twelve"));
    QCOMPARE(w->tfCurveNumber()->text(), QStringLiteral("12"));
    QCOMPARE(w->tfCurveName()->text(), QStringLiteral("Twelve"));

    // A closed sheet leaves the list.
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Escape closes the sheet, and it leaves exportWindows at once, before any event loop runs.
    QVERIFY(flexApp()->exportWindows.isEmpty());
}

void tst_AppCommands::sheetsGoWithTheirWindow_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");     // the save prompt's answer, -1 for no prompt
    QTest::addColumn<bool>("viaDelete"); // the window is deleted, as at the program's end
    QTest::addColumn<bool>("sheetsStay");
    // Each row gives: the window changed, the queued answer to the save prompt, whether the window
    // is deleted rather than closed, and whether window and sheets must survive.
    QTest::newRow("unchanged window closes") << false << -1 << false << false;
    QTest::newRow("changed window, Don't Save")
        << true << int(Dialogs::Answer::Alternate) << false << false;
    QTest::newRow("changed window, Cancel keeps window and sheets")
        << true << int(Dialogs::Answer::Cancel) << false << true;
    QTest::newRow("window deleted with its sheets open") << false << -1 << true << false;
}

void tst_AppCommands::sheetsGoWithTheirWindow()
{
    // A closed window's export sheet would still send that window's curve: it closes with the
    // window, as its Cancel does, and so does the window's connect sheet.
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, viaDelete);
    QFETCH(bool, sheetsStay);

    // The answer is queued before anything opens. It is used only if a save prompt appears, which
    // the Alert count later checks.
    ScriptedDialogs dialogs;
    if (answer >= 0)
        dialogs.answers << Dialogs::Answer(answer);
    winCurveEditor *w = frontWindow();
    // The last saved text is set to the curve's current JSON, so an unchanged window reads as
    // clean. Setting id 77 makes ContentsChanged true once the indicator has been updated.
    w->File = dir.filePath(QStringLiteral("sheets.curv"));
    w->LastSaveData = Json::text(w->editor()->curve->AsJSON()).value_or(QString());
    if (changed)
        w->editor()->curve->id = 77;
    w->UpdateContentIndicator();
    QCOMPARE(w->ContentsChanged(), changed);

    flexApp()->OpenExportSheet(w);
    QCOMPARE(flexApp()->exportWindows.size(), 1);
    QPointer<winCurveExportEOS> sheet = flexApp()->exportWindows.first();
    // Proves afterwards that the sheet never exported the curve of a window that went away.
    QSignalSpy exported(sheet.data(), &winCurveExportEOS::Exported);
    flexApp()->ShowConnectSheet(w);
    QPointer<QWidget> connectSheet = flexApp()->connectWindow;
    QVERIFY(sheet && sheet->isVisible() && connectSheet && connectSheet->isVisible());

    // Watches whether the window itself is deleted.
    QPointer<winCurveEditor> window(w);
    if (viaDelete)
        delete w;
    else
        QCOMPARE(w->close(), !sheetsStay);
    // A prompt appears only for a changed window, and a deleted window is never asked.
    QCOMPARE(dialogs.count(ScriptedDialogs::Kind::Alert), changed ? 1 : 0);

    if (sheetsStay) {
        QVERIFY(window && window->isVisible());
        QVERIFY(sheet && sheet->isVisible() && !sheet->closing);
        QVERIFY(connectSheet && connectSheet->isVisible());
        QCOMPARE(flexApp()->exportWindows.size(), 1);
        return;
    }
    // A sheet may already be deleted; if not, it must be marked closing and hidden.
    QVERIFY(!sheet || (sheet->closing && !sheet->isVisible()));
    QVERIFY(!connectSheet || !connectSheet->isVisible());
    // Tidying drops the closing sheet from exportWindows.
    flexApp()->RemoveClosingWindows();
    QVERIFY(flexApp()->exportWindows.isEmpty());
    // Deletion may come only after the event loop runs, so this waits for the window and both
    // sheets to be gone.
    QTRY_VERIFY(!sheet && !connectSheet && !window);
    QCOMPARE(exported.size(), 0);
}

void tst_AppCommands::checkForUpdates_data()
{
    newCurve_data();
}

void tst_AppCommands::checkForUpdates()
{
    QFETCH(bool, withFront);
    if (withFront)
        frontWindow();
    // A local feed whose only item carries version 99.0; the test expects it to be announced as a
    // newer version.
    FeedServer feed;
    feed.body =
        R"(<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><item><sparkle:version>99.0</sparkle:version><link>https://flexigraph.org/99</link></item></channel></rss>)";
    flexApp()->sparkle->feedURL = feed.url();
    ScriptedDialogs dialogs;
    // The single queued answer dismisses the announcement.
    dialogs.answers << Dialogs::Answer::Cancel;
    QSignalSpy finished(flexApp()->sparkle, &Updater::checkFinished);
    QVERIFY(dispatch("CheckForUpdates"));
    // The check goes over a real local socket; this waits up to ten seconds for it to finish.
    QVERIFY(finished.wait(10000));
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Alert),
             QStringList{"A new version of Flexigraph is available!"});
    // The explanation names the running version as the program reports it.
    QVERIFY(dialogs.calls.first().alert.explanation.contains(
        QStringLiteral("(you have %1)").arg(QCoreApplication::applicationVersion())));
}

void tst_AppCommands::enabling()
{
    // Windows are not deleted between the two passes, so the second pass runs with the window it
    // opened in front.
    for (bool withFront : {false, true}) {
        if (withFront)
            frontWindow();
        MainMenuBar *bar = flexApp()->MenuBar();
        bar->refresh();
        QVERIFY(AppMenu::FileNewCurve()->isEnabled());
        QVERIFY(AppMenu::CheckForUpdates()->isEnabled());
        // With no link, Disconnect is disabled but still handled quietly when dispatched.
        QVERIFY(!AppMenu::ConsoleDisconnect()->isEnabled());
        // Disconnecting without a link does nothing, and says nothing.
        ScriptedDialogs dialogs;
        QVERIFY(dispatch("ConsoleDisconnect"));
        QVERIFY(dialogs.calls.isEmpty());
    }
}

void tst_AppCommands::consoleFollowsTheLink()
{
    // A listening TCP server stands in for the console; it accepts the connection and never sends
    // anything.
    QTcpServer console;
    QVERIFY(console.listen(QHostAddress::LocalHost));
    const QList<winCurveEditor *> w{frontWindow(), frontWindow()};
    // Both windows start on page 0 of the console state.
    for (winCurveEditor *each : w)
        QCOMPARE(each->consoleState()->currentIndex(), 0);

    ConsoleConnection *link = flexApp()->console;
    QSignalSpy up(link, &ConsoleConnection::ConsoleConnected);
    QSignalSpy down(link, &ConsoleConnection::ConsoleDisconnected);
    link->Address = QStringLiteral("127.0.0.1");
    link->Port = console.serverPort();
    link->Connect();
    // Waits up to five seconds for the link to report it is up, then checks that every window
    // switched to page 1 with the address.
    QVERIFY(up.wait(5000));
    for (winCurveEditor *each : w) {
        QCOMPARE(each->consoleState()->currentIndex(), 1);
        QCOMPARE(each->consoleIP()->text(), QStringLiteral("127.0.0.1"));
        // A new link starts without the show and user of the one before.
        QVERIFY(flexApp()->eosShowName.isEmpty());
        QCOMPARE(each->consoleShowName()->text(), QStringLiteral("Waiting for Console..."));
        QCOMPARE(each->consoleUser()->text(), QString());
    }
    flexApp()->MenuBar()->refresh();
    QVERIFY(AppMenu::ConsoleDisconnect()->isEnabled());
    QVERIFY(flexApp()->ConsoleIsConnected());
    QCOMPARE(flexApp()->ConsoleRemoteAddress(), QStringLiteral("127.0.0.1"));

    // The angle brackets check that a late window shows the show name as given.
    flexApp()->eosShowName = QStringLiteral("Spring <Gala>");
    flexApp()->eosUser = 3;
    flexApp()->ConsoleStateChanged();
    // A window that opens while the link is up shows it at once.
    winCurveEditor *late = frontWindow();
    QCOMPARE(late->consoleState()->currentIndex(), 1);
    QCOMPARE(late->consoleIP()->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(late->consoleShowName()->text(), QStringLiteral("Spring <Gala>"));
    QCOMPARE(late->consoleUser()->text(), QStringLiteral("3"));
    QVERIFY(dispatch("ConsoleDisconnect"));
    // Disconnecting is reported asynchronously, so this waits for exactly one report.
    QTRY_COMPARE(down.size(), 1);
    for (winCurveEditor *each : w) {
        QCOMPARE(each->consoleState()->currentIndex(), 0);
        // After the link ends, the address stays shown while page 0 returns.
        QCOMPARE(each->consoleIP()->text(), QStringLiteral("127.0.0.1"));
        // The link forgets what its console said when it ends, and every window shows the
        // same "nothing reported yet" as on the first connect.
        QVERIFY(flexApp()->eosShowName.isEmpty());
        QCOMPARE(flexApp()->eosUser, qint64(0));
        QCOMPARE(each->consoleShowName()->text(), QStringLiteral("Waiting for Console..."));
        QCOMPARE(each->consoleUser()->text(), QString());
    }
    flexApp()->MenuBar()->refresh();
    QVERIFY(!AppMenu::ConsoleDisconnect()->isEnabled());
}

void tst_AppCommands::consoleReportsReachEveryWindow()
{
    winCurveEditor *a = frontWindow();
    winCurveEditor *b = frontWindow();
    flexApp()->windows.append(QPointer<winCurveEditor>()); // a gone window is passed over
    flexApp()->windows.append(a);                          // and one listed twice is fine

    // The user first: no show name yet, so the strip still waits for one.
    flexApp()->eosShowName.clear();
    flexApp()->eosUser = 7;
    // The report goes to every listed window; the empty entry is skipped, and the window listed
    // twice simply gets it twice.
    flexApp()->ConsoleStateChanged();
    for (winCurveEditor *w : {a, b}) {
        QCOMPARE(w->consoleShowName()->text(), QStringLiteral("Waiting for Console..."));
        QCOMPARE(w->consoleUser()->text(), QStringLiteral("7"));
        // Plain text, so a show name with markup characters appears as typed.
        QCOMPARE(w->consoleShowName()->textFormat(), Qt::PlainText);
    }
    flexApp()->eosShowName = QStringLiteral("Matinee");
    // A negative user number is shown as is.
    flexApp()->eosUser = -12;
    flexApp()->ConsoleStateChanged();
    for (winCurveEditor *w : {a, b}) {
        QCOMPARE(w->consoleShowName()->text(), QStringLiteral("Matinee"));
        QCOMPARE(w->consoleUser()->text(), QStringLiteral("-12"));
        QCOMPARE(w->consoleState()->currentIndex(), 0); // the page is not the reports' business
    }
    flexApp()->ConsoleDisconnected();
    flexApp()->RemoveClosingWindows();
    // The list was a, b, an empty entry and a again. Tidying removes only the empty entry and
    // keeps the duplicate, which leaves 3.
    QCOMPARE(flexApp()->windows.size(), 3);
}

void tst_AppCommands::connectedClosesTheConnectSheet()
{
    // With no document window, connecting only closes the connect sheet and forgets it; a sheet
    // the user already cancelled is closed again without harm.
    for (bool alreadyClosed : {false, true}) {
        // A plain widget stands in for the sheet. WA_DeleteOnClose deletes it through deleteLater,
        // so a sheet that is already closed still exists when it is handed over.
        auto *sheet = new QWidget;
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        if (alreadyClosed)
            sheet->close();
        flexApp()->connectWindow = sheet;
        flexApp()->ConsoleConnected();
        // Connecting clears connectWindow in both cases, and the widget is then deleted once the
        // event loop runs.
        QVERIFY(!flexApp()->connectWindow);
        QPointer<QWidget> gone(sheet);
        QTRY_VERIFY(gone.isNull());
    }
}

void tst_AppCommands::removeClosingWindows()
{
    winCurveEditor *a = frontWindow();
    winCurveEditor *b = frontWindow();
    winCurveEditor *c = frontWindow();
    flexApp()->windows.append(b);
    flexApp()->exportWindows.append(QPointer<winCurveExportEOS>());
    // b is listed twice and exportWindows holds one empty entry before the close.
    QCOMPARE(flexApp()->windows, (QList<QPointer<winCurveEditor>>{a, b, c, b}));
    ScriptedDialogs dialogs;
    dialogs.answers << Dialogs::Answer::Alternate; // "Don't Save": the new curve is not kept
    b->close(); // marks itself closing and asks the application to tidy the lists
    // Both entries for b and the empty export entry are gone after b's close.
    QCOMPARE(flexApp()->windows, (QList<QPointer<winCurveEditor>>{a, c}));
    QVERIFY(flexApp()->exportWindows.isEmpty());
    delete c; // a window gone without closing leaves no empty entry behind
    flexApp()->RemoveClosingWindows();
    QCOMPARE(flexApp()->windows, (QList<QPointer<winCurveEditor>>{a}));
}

void tst_AppCommands::storeSynchronisedAtQuit()
{
    // The new value is not on disk until the store is synchronised; Event_Close is what writes it.
    flexApp()->prefs->setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("pc"));
    QFile disk(testPreferencesFile());
    QVERIFY(disk.open(QIODevice::ReadOnly));
    QVERIFY(!disk.readAll().contains("UnitsDistance=pc"));
    disk.close();
    flexApp()->Event_Close();
    QVERIFY(disk.open(QIODevice::ReadOnly));
    QVERIFY(disk.readAll().contains("UnitsDistance=pc"));
}

void tst_AppCommands::storeThatCannotBeWrittenSaysSoOnce()
{
    ScriptedDialogs dialogs;
    const QString file = testPreferencesFile();
    // Synchronising first makes `before` the file as the store now stands, the baseline the failed
    // write must leave untouched.
    QVERIFY(flexApp()->prefs->synchronize());
    QFile disk(file);
    QVERIFY(disk.open(QIODevice::ReadOnly));
    const QByteArray before = disk.readAll();
    disk.close();
    flexApp()->prefs->setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("ft"));
    {
        // Room for the lock file, not for the preferences.
        FileSizeLimit limit(rlim_t(before.size() / 2));
        QVERIFY(limit.isSet());
        flexApp()->Event_Close();
        // Two failed attempts produce only one message.
        flexApp()->Event_Close();
    }
    QCOMPARE(dialogs.messages(),
             QStringList{QStringLiteral("The preferences could not be saved to \"%1\".\n%2")
                             .arg(QDir::toNativeSeparators(file),
                                  QStringLiteral("The preferences could not be written out "
                                                 "completely."))});
    QVERIFY(disk.open(QIODevice::ReadOnly));
    // The failed write leaves the earlier file content as it was.
    QCOMPARE(disk.readAll(), before);
    disk.close();
    // Written once it can be.
    flexApp()->Event_Close();
    // The write that succeeds adds no further message.
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY(disk.open(QIODevice::ReadOnly));
    QVERIFY(disk.readAll().contains("UnitsDistance=ft"));
}

void tst_AppCommands::loadFileStructure_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("aFile"); // false: not a collection file at all
    QTest::addColumn<int>("curves");
    QTest::addColumn<QStringList>("messages");
    const QByteArray entry =
        R"({"object":"FlexigraphCurve","version":1.0,"id":1,"label":"A","data":{"mode":"bezier","controlPoints":[{"x":0.1,"y":0.2}]}})";
    // An entry the reader rejects; it must leave the readable entries around it in place.
    const QByteArray bad = R"({"id":2,"label":"B","data":{"mode":"spline"}})";
    QTest::newRow("two curves")
        << R"({"object":"FlexigraphCollection","version":1.0,"collection":[)" + entry + "," + entry
            + "]}"
        << true << 2 << QStringList{};
    // Three entries with one rejected give 2 curves, and one message counts the rejected one
    // against all three.
    QTest::newRow("one unreadable of three")
        << R"({"object":"FlexigraphCollection","version":1.0,"collection":[)" + entry + "," + bad
            + "," + entry + "]}"
        << true << 2 << QStringList{"1 of 3 curves in this file could not be read."};
    // Version 1.01 is refused as newer: the result is still a file, but with no curves and one
    // message.
    QTest::newRow("newer") << QByteArray(
        R"({"object":"FlexigraphCollection","version":1.01,"collection":[]})")
                           << true << 0
                           << QStringList{"This file was made with a newer version of flexigraph."};
    // "collection" holds an object instead of an array, which the reader reports as damage.
    QTest::newRow("damaged") << R"({"object":"FlexigraphCollection","version":1.0,"collection":)"
            + entry + "}" << true
                             << 0
                             << QStringList{"This file's array structure appears to be damaged."};
    // A single curve document counts as a file with no curves, and no message is shown.
    QTest::newRow("a single curve") << entry << true << 0 << QStringList{};
    // Without a version the object is not taken as a collection at all: no list comes back, and
    // nothing is said.
    QTest::newRow("no version") << QByteArray(
        R"({"object":"FlexigraphCollection","collection":[]})")
                                << false << 0 << QStringList{};
}

void tst_AppCommands::loadFileStructure()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, aFile);
    QFETCH(int, curves);
    QFETCH(QStringList, messages);
    ScriptedDialogs dialogs;
    // The reader works on the parsed object and returns no value when the object is not a
    // collection.
    const auto list = flexApp()->LoadFileStructure(QJsonDocument::fromJson(text).object());
    QCOMPARE(list.has_value(), aFile);
    QCOMPARE(list ? int(list->size()) : 0, curves);
    QCOMPARE(dialogs.messages(), messages);
    if (list && !list->isEmpty()) {
        // What the reader made writes back as the collection it came from.
        const Json::Object again = flexApp()->CreateFileStructure(*list);
        QCOMPARE(again.toQt().value(QLatin1String("collection")).toArray().size(), curves);
    }
}

// The test object runs inside the application made by the program's own start-up, with the private
// store that testPreferencesFile names.
FLEX_APP_TEST_MAIN(tst_AppCommands)
#include "tst_appcommands.moc"
