// The console link through the program's own objects, against a stand-in console on this machine:
// the real application object, real document windows, the connect sheet and the export sheet,
// driven with the mouse and keys as a user drives them.
//
// - Every open document window's status strip follows the link: connect through a window's
//   button and the connect sheet, then the end of the link by the console going away, by the
//   window's Disconnect button and by the Console menu's Disconnect (chosen and by its shortcut);
//   the menus follow at once, so Connect to Console works again by its shortcut.
// - The worked export: a window's "Save Curve As..." opens the export sheet, Export Now types the
//   curve into the console; every byte that arrives is compared with bytes written out here, in
//   both framings; then the curve's number and label in the window, the sheet gone, the window's
//   modified state.
// - Export Curve via OSC by its shortcut: first the connect sheet, then the export sheet, Return
//   pressing Connect and Export Now.
// - Return in the connect sheet, the export sheet and the window that picks a collection's
//   curves: on a Cancel reached with Tab it cancels (nothing connected, sent or opened), from a
//   field or the list it presses the sheet's default button.
//
// The connect sheet always connects to port 3032, so every test here needs 127.0.0.1:3032 for its
// stand-in console (ctest runs the tests that need it one at a time). A test that finds the port
// taken fails and says so: a skipped test would hide a feature that stopped working.

#include "AppFixture.h"
#include "TestConsole.h"
#include "WorkedExport.h"

#include "app/AppMenu.h"
#include "app/FlexApp.h"
#include "console/ConnectConsole.h"
#include "console/ConsoleConnection.h"
#include "console/winCurveExportEOS.h"
#include "document/winCurveEditor.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "model/Numbers.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"
#include "windows/winOpenMultiple.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cmath>
#include <memory>

namespace {

constexpr quint16 kConsolePort = 3032;

const QKeySequence kExportViaOSC(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E);
const QKeySequence kConnectToConsole(Qt::CTRL | Qt::Key_K);
const QKeySequence kDisconnect(Qt::CTRL | Qt::Key_BracketRight);

QString portTakenMessage()
{
    return QStringLiteral("port %1 on 127.0.0.1 is taken by another program; the connect sheet "
                          "always connects there, so this test needs it free")
        .arg(kConsolePort);
}

// The stand-in console where the connect sheet connects.
bool listenOnConsolePort(TestConsole &console)
{
    return console.QTcpServer::listen(QHostAddress::LocalHost, kConsolePort);
}

QList<winCurveEditor *> liveWindows()
{
    QList<winCurveEditor *> out;
    for (const QPointer<winCurveEditor> &w : std::as_const(flexApp()->windows)) {
        if (w && !w->Closing && !out.contains(w.data()))
            out << w.data();
    }
    return out;
}

void refreshMenus()
{
    QCoreApplication::processEvents();
    flexApp()->MenuBar()->refresh();
}

QAction *menuItem(const char *name)
{
    return flexApp()->MenuBar()->item(QLatin1String(name));
}

// Replaces what a field holds by typing, as the user does after selecting all of it.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Presses Tab in `window` until `target` has the focus, as a keyboard user does; false when it
// never comes round to it.
bool tabTo(QWidget *window, QWidget *target)
{
    for (int tabs = 0; tabs < 12; ++tabs) {
        QWidget *focus = window->focusWidget();
        if (!focus)
            return false;
        if (focus == target)
            return true;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return window->focusWidget() == target;
}

// The window's strip as the user reads it: "page 1, address, show, user" or "page 0".
QString strip(const winCurveEditor *w)
{
    if (w->consoleState()->currentIndex() == 0)
        return QStringLiteral("page 0");
    return QStringLiteral("page 1, %1, %2, %3")
        .arg(w->consoleIP()->text(), w->consoleShowName()->text(), w->consoleUser()->text());
}

} // namespace

class tst_ConsoleLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stripsFollowTheLink_data();
    void stripsFollowTheLink();
    void workedExport_data();
    void workedExport();
    void exportViaOscByItsShortcut_data();
    void exportViaOscByItsShortcut();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();

private:
    winCurveEditor *frontWindow();
    // Connects through w's "Connect Via OSC..." button and the connect sheet, as the user does:
    // the address typed, the console's framing chosen with the keys, Connect clicked. True once
    // the link is up, the console's greeting has arrived and the sheet is gone.
    bool connectThroughTheWindow(winCurveEditor *w, const TestConsole &console);
    // The window saved to a file of its own, so that its modified state means something.
    bool saved(winCurveEditor *w, const QString &name);

    QTemporaryDir dir;
    std::unique_ptr<ScriptedDialogs> dialogs;
};

void tst_ConsoleLink::initTestCase()
{
    QVERIFY(dir.isValid());
    flexApp()->Event_Open();
    QVERIFY(flexApp()->console);
}

void tst_ConsoleLink::init()
{
    dialogs = std::make_unique<ScriptedDialogs>();
}

void tst_ConsoleLink::cleanup()
{
    ConsoleConnection *link = flexApp()->console;
    link->Disconnect();
    QTRY_COMPARE(link->state(), QAbstractSocket::UnconnectedState);
    deleteAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(flexApp()->exportWindows.isEmpty());
    const QList<ScriptedDialogs::Call> calls = dialogs->calls;
    dialogs.reset();
    // No test here expects a message: each would be a failure the user was told of.
    for (const ScriptedDialogs::Call &c : calls)
        qWarning("unexpected dialog: %s", qPrintable(c.text));
    QVERIFY(calls.isEmpty());
}

winCurveEditor *tst_ConsoleLink::frontWindow()
{
    auto *w = new winCurveEditor;
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the document window did not become active");
    return w;
}

bool tst_ConsoleLink::connectThroughTheWindow(winCurveEditor *w, const TestConsole &console)
{
    QTest::mouseClick(w->btnConsoleConnect(), Qt::LeftButton);
    QPointer<ConnectConsole> sheet =
        qobject_cast<ConnectConsole *>(flexApp()->connectWindow.data());
    if (!sheet || sheet->parentWidget() != w || !sheet->isVisible()
        || sheet->windowModality() != Qt::WindowModal) {
        qWarning("no connect sheet over the window");
        return false;
    }
    typeInto(sheet->tfIP(), QStringLiteral("127.0.0.1"));
    // The sheet offers SLIP first; OSC 1.0 is the entry above it.
    sheet->pmOSCFormat()->setFocus(Qt::TabFocusReason);
    if (!console.slip)
        QTest::keyClick(sheet->pmOSCFormat(), Qt::Key_Up);
    if (sheet->pmOSCFormat()->currentIndex() != (console.slip ? 1 : 0)) {
        qWarning("the framing was not chosen");
        return false;
    }
    QTest::mouseClick(sheet->btnConnect(), Qt::LeftButton);
    const bool up = QTest::qWaitFor(
        [&] {
            return flexApp()->ConsoleIsConnected() && !sheet
                && flexApp()->eosShowName == QString::fromUtf8(console.showName)
                && flexApp()->eosUser == console.user;
        },
        5000);
    if (!up) {
        qWarning("the link did not come up with the console's greeting");
        return false;
    }
    // A window manager gives the window back its activation when the sheet goes; the offscreen
    // platform of the tests does not.
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) {
        qWarning("the document window did not become active again");
        return false;
    }
    return true;
}

bool tst_ConsoleLink::saved(winCurveEditor *w, const QString &name)
{
    w->File = dir.filePath(name);
    return w->SaveCurve() && !w->ContentsChanged();
}

// ---------------------------------------------------------------------------------------------
// The strips

void tst_ConsoleLink::stripsFollowTheLink_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("slip");
    QTest::newRow("the console goes away") << "peer" << true;
    QTest::newRow("the window's Disconnect button") << "button" << false;
    QTest::newRow("Console > Disconnect chosen") << "menu" << true;
    QTest::newRow("Console > Disconnect by its shortcut") << "shortcut" << false;
}

void tst_ConsoleLink::stripsFollowTheLink()
{
    QFETCH(QString, end);
    QFETCH(bool, slip);
    TestConsole console;
    console.slip = slip;
    console.showName = "Spring <Gala>";
    console.user = 7;
    QVERIFY2(listenOnConsolePort(console), qPrintable(portTakenMessage()));

    winCurveEditor *a = frontWindow();
    winCurveEditor *b = frontWindow();
    QVERIFY(flexApp()->MenuBar()->dispatch(QStringLiteral("FileNewCurve")));
    QCOMPARE(liveWindows().size(), 3);
    for (winCurveEditor *w : liveWindows())
        QCOMPARE(strip(w), QStringLiteral("page 0"));

    // Connected from the window at the back; every window shows the console.
    a->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(a));
    QVERIFY(connectThroughTheWindow(a, console));
    QVERIFY(!flexApp()->connectWindow);
    const QString shown = QStringLiteral("page 1, 127.0.0.1, Spring <Gala>, 7");
    for (winCurveEditor *w : liveWindows()) {
        QCOMPARE(strip(w), shown);
        QCOMPARE(w->consoleShowName()->textFormat(), Qt::PlainText);
    }
    // One that opens now shows it from the start.
    winCurveEditor *late = frontWindow();
    QCOMPARE(strip(late), shown);
    // The menus follow without waiting for a menu to open.
    QVERIFY(menuItem("ConsoleDisconnect")->isEnabled());
    QVERIFY(!menuItem("ConsoleConnectToConsole")->isEnabled());

    // The end, however it comes, reaches every window once.
    QSignalSpy ended(flexApp()->console, &ConsoleConnection::ConsoleDisconnected);
    if (end == QLatin1String("peer")) {
        console.closePeer();
    } else if (end == QLatin1String("button")) {
        b->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b));
        QTest::mouseClick(b->btnConsoleDisconnect(), Qt::LeftButton);
    } else if (end == QLatin1String("menu")) {
        refreshMenus();
        menuItem("ConsoleDisconnect")->trigger();
    } else {
        QTest::keySequence(late, kDisconnect);
    }
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(liveWindows().size(), 4);
    for (winCurveEditor *w : liveWindows())
        QCOMPARE(strip(w), QStringLiteral("page 0"));
    QVERIFY(!flexApp()->ConsoleIsConnected());
    // What the console said belongs to the link that ended.
    QVERIFY(flexApp()->eosShowName.isEmpty());
    QCOMPARE(flexApp()->eosUser, 0);
    QTest::qWait(50);
    QCOMPARE(ended.size(), 1);

    // At once, with no menu opened and the focus where it was: Disconnect is off and Connect to
    // Console answers its shortcut with the connect sheet over the front window.
    QVERIFY(!menuItem("ConsoleDisconnect")->isEnabled());
    QVERIFY(menuItem("ConsoleConnectToConsole")->isEnabled());
    QWidget *front = QApplication::activeWindow();
    QVERIFY(qobject_cast<winCurveEditor *>(front));
    QTest::keySequence(front, kConnectToConsole);
    QPointer<ConnectConsole> again =
        qobject_cast<ConnectConsole *>(flexApp()->connectWindow.data());
    QVERIFY(again && again->isVisible());
    QCOMPARE(again->parentWidget(), front);
    QTest::keyClick(again, Qt::Key_Escape);
    QTRY_VERIFY(!again);
}

// ---------------------------------------------------------------------------------------------
// Exporting

void tst_ConsoleLink::workedExport_data()
{
    QTest::addColumn<bool>("slip");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("OSC 1.0: length prefix") << false << WorkedExport::LengthPrefixed();
    QTest::newRow("OSC 1.1: SLIP") << true << WorkedExport::Slip();
}

void tst_ConsoleLink::workedExport()
{
    QFETCH(bool, slip);
    QFETCH(QByteArray, expected);
    TestConsole console;
    console.slip = slip;
    console.user = 1;
    QVERIFY2(listenOnConsolePort(console), qPrintable(portTakenMessage()));

    winCurveEditor *w = frontWindow();
    QVERIFY(saved(w, QStringLiteral("worked-%1.curv").arg(slip ? "slip" : "length")));
    const QString title = w->Title();
    QVERIFY(connectThroughTheWindow(w, console));
    QCOMPARE(w->consoleUser()->text(), QStringLiteral("1"));
    // The program says nothing to a console until it is asked to.
    QTest::qWait(20);
    QCOMPARE(console.received, QByteArray());

    // "Save Curve As..." opens the sheet over the window, filled from the window.
    const cCurve &curve = *w->editor()->curve;
    const size_t undoSteps = w->editor()->undo.size();
    QTest::mouseClick(w->btnConsoleSave(), Qt::LeftButton);
    QCOMPARE(flexApp()->exportWindows.size(), 1);
    QPointer<winCurveExportEOS> sheet = flexApp()->exportWindows.first();
    QVERIFY(sheet && sheet->isVisible());
    QCOMPARE(sheet->parentWidget(), w);
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QCOMPARE(sheet->lblShowName()->text(), QStringLiteral("Test Show"));
    QCOMPARE(sheet->lblIP()->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(sheet->lblUserID()->text(), QStringLiteral("1"));
    QCOMPARE(sheet->tfCurveNumber()->text(), QStringLiteral("1"));
    QCOMPARE(sheet->tfCurveLabel()->text(), QStringLiteral("Untitled Curve"));
    QCOMPARE(sheet->levels, curve.GetRawCurveData(100, 10));
    QCOMPARE(sheet->output()->topLevelItemCount(), sheet->levels.size());

    // A real curve always has a level at every input level; the worked example has three. This
    // is the one step no user takes.
    sheet->setLevels({Point(0, 0, -1), Point(50, 75, -1), Point(100, 100, -1)});
    typeInto(sheet->tfCurveNumber(), QStringLiteral("5"));
    typeInto(sheet->tfCurveLabel(), QStringLiteral(" Slow Start "));
    QTest::mouseClick(sheet->btnExport(), Qt::LeftButton);

    QTRY_COMPARE(console.received.size(), expected.size());
    QCOMPARE(console.received, expected);
    QTRY_VERIFY(!sheet);
    QVERIFY(flexApp()->exportWindows.isEmpty());
    QCOMPARE(curve.id, 5);
    QCOMPARE(curve.label, QStringLiteral("Slow Start"));
    QCOMPARE(w->tfCurveNumber()->text(), QStringLiteral("5"));
    QCOMPARE(w->tfCurveName()->text(), QStringLiteral("Slow Start"));
    // The curve is no longer what the file holds; the change is the console's, not an edit.
    QVERIFY(w->ContentsChanged());
    QCOMPARE(w->Title(), title);
    QCOMPARE(w->editor()->undo.size(), undoSteps);
    QVERIFY(flexApp()->ConsoleIsConnected());
    QCOMPARE(strip(w), QStringLiteral("page 1, 127.0.0.1, Test Show, 1"));
    // Nothing went out after the sequence.
    QTest::qWait(20);
    QCOMPARE(console.received, expected);
}

void tst_ConsoleLink::exportViaOscByItsShortcut_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("OSC 1.0: length prefix") << false;
    QTest::newRow("OSC 1.1: SLIP") << true;
}

void tst_ConsoleLink::exportViaOscByItsShortcut()
{
    QFETCH(bool, slip);
    TestConsole console;
    console.slip = slip;
    console.user = 3;
    QVERIFY2(listenOnConsolePort(console), qPrintable(portTakenMessage()));

    winCurveEditor *w = frontWindow();
    w->editor()->curve->id = 250;
    w->editor()->curve->label = QStringLiteral("Über slow");
    w->UpdateUIFromCurve();
    QVERIFY(saved(w, QStringLiteral("shortcut-%1.curv").arg(slip ? "slip" : "length")));
    w->editor()->setFocus();
    refreshMenus();
    QVERIFY(menuItem("FileExportCurveViaOSC")->isEnabled());

    // Not connected: the connect sheet over the window. Return presses Connect.
    QTest::keySequence(w, kExportViaOSC);
    QPointer<ConnectConsole> connectSheet =
        qobject_cast<ConnectConsole *>(flexApp()->connectWindow.data());
    QVERIFY(connectSheet && connectSheet->isVisible());
    QCOMPARE(connectSheet->parentWidget(), w);
    QVERIFY(flexApp()->exportWindows.isEmpty());
    QTest::keyClicks(connectSheet->tfIP(), QStringLiteral("127.0.0.1"));
    if (!slip) {
        connectSheet->pmOSCFormat()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(connectSheet->pmOSCFormat(), Qt::Key_Up);
    }
    QTest::keyClick(connectSheet->focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(flexApp()->ConsoleIsConnected());
    QTRY_VERIFY(!connectSheet);
    QTRY_COMPARE(w->consoleUser()->text(), QStringLiteral("3"));
    w->activateWindow(); // as a window manager does when the sheet goes
    QVERIFY(QTest::qWaitForWindowActive(w));

    // Connected: the export sheet; Return presses Export Now, which sends the whole curve.
    const QList<Point> levels = w->editor()->curve->GetRawCurveData(100, 10);
    QVERIFY(levels.size() > 50);
    // The user's next key comes after what the event loop has queued (the menus' update).
    QCoreApplication::processEvents();
    QTest::keySequence(w, kExportViaOSC);
    QCOMPARE(flexApp()->exportWindows.size(), 1);
    QPointer<winCurveExportEOS> sheet = flexApp()->exportWindows.first();
    QVERIFY(sheet && sheet->isVisible());
    QCOMPARE(sheet->parentWidget(), w);
    QCOMPARE(sheet->levels, levels);
    QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);

    QByteArray expected;
    const auto add = [&](const QByteArray &packet) { expected += TestOSC::frame(packet, slip); };
    add(TestOSC::message("/eos/user/3"));
    add(TestOSC::message("/eos/newcmd/Blind/Curve/250/Enter"));
    add(TestOSC::message("/eos/newcmd/Clear_Points/Enter"));
    for (const Point &p : levels) {
        // Whole levels, written as their digits after a 0.
        QVERIFY(p.X == std::trunc(p.X) && p.Y == std::trunc(p.Y));
        add(TestOSC::message("/eos/newcmd/0" + QByteArray::number(qint64(p.X)) + "/At/0"
                             + QByteArray::number(qint64(p.Y)) + "/Enter"));
    }
    add(TestOSC::message("/eos/set/curve/250/label", "s", TestOSC::str("Über slow")));
    QTRY_COMPARE(console.received.size(), expected.size());
    QCOMPARE(console.received, expected);
    QCOMPARE(console.packets().size(), 3 + levels.size() + 1);

    QTRY_VERIFY(!sheet);
    QVERIFY(flexApp()->exportWindows.isEmpty());
    // Sent as it stood: the curve and the file still agree.
    QCOMPARE(w->editor()->curve->id, 250);
    QCOMPARE(w->editor()->curve->label, QStringLiteral("Über slow"));
    QVERIFY(!w->ContentsChanged());
}

// ---------------------------------------------------------------------------------------------
// Return in the sheets and the picker

void tst_ConsoleLink::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("window"); // "connect", "export" or "picker"
    QTest::addColumn<bool>("onCancel");  // Tab to Cancel first, else Return where the typing was

    for (const char *window : {"connect", "export", "picker"}) {
        QTest::addRow("%s: Tab to Cancel, Return cancels", window) << window << true;
        QTest::addRow("%s: Return from the field presses the default button", window)
            << window << false;
    }
}

void tst_ConsoleLink::returnPressesTheFocusedButton()
{
    QFETCH(QString, window);
    QFETCH(bool, onCancel);
    TestConsole console;
    console.slip = true;
    console.user = 1;
    QVERIFY2(listenOnConsolePort(console), qPrintable(portTakenMessage()));

    if (window == QLatin1String("picker")) {
        QFile file(dir.filePath(QStringLiteral("pick.curv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"object":"FlexigraphCollection","version":1.0,"collection":[)"
                   R"({"object":"FlexigraphCurve","version":1.0,"id":1,"label":"One","data":)"
                   R"({"mode":"bezier","controlPoints":[{"x":0.3,"y":0.6}]}},)"
                   R"({"object":"FlexigraphCurve","version":1.0,"id":2,"label":"Two","data":)"
                   R"({"mode":"bezier","controlPoints":[{"x":0.6,"y":0.3}]}}]})");
        file.close();
        QVERIFY(flexApp()->OpenFile(file.fileName()));
        QPointer<winOpenMultiple> pick = shownPicker();
        QVERIFY(pick);
        QVERIFY(QTest::qWaitForWindowExposed(pick));
        // A row ticked with the keys, as the list offers it.
        pick->list()->setFocus(Qt::MouseFocusReason);
        pick->list()->setCurrentItem(pick->list()->topLevelItem(1));
        QTest::keyClick(pick->list(), Qt::Key_Space);
        QCOMPARE(pick->list()->topLevelItem(1)->checkState(0), Qt::Checked);
        if (onCancel)
            QVERIFY(tabTo(pick, pick->btnCancel()));
        QTest::keyClick(pick->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!pick || pick->isClosed());
        const QList<winCurveEditor *> opened = liveWindows();
        if (onCancel) {
            QVERIFY(opened.isEmpty());
        } else {
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened.first()->editor()->curve->label, QStringLiteral("Two"));
        }
        return;
    }

    winCurveEditor *w = frontWindow();
    if (window == QLatin1String("connect")) {
        QTest::mouseClick(w->btnConsoleConnect(), Qt::LeftButton);
        QPointer<ConnectConsole> sheet =
            qobject_cast<ConnectConsole *>(flexApp()->connectWindow.data());
        QVERIFY(sheet && sheet->isVisible());
        typeInto(sheet->tfIP(), QStringLiteral("127.0.0.1"));
        if (onCancel)
            QVERIFY(tabTo(sheet, sheet->btnCancel()));
        QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!sheet);
        if (onCancel) {
            QTest::qWait(300);
            QCOMPARE(console.connections, 0);
            QVERIFY(!flexApp()->ConsoleIsConnected());
        } else {
            QTRY_VERIFY(flexApp()->ConsoleIsConnected());
            QCOMPARE(console.connections, 1);
        }
        return;
    }

    // The export sheet, over a saved window connected to the console.
    QVERIFY(saved(w, QStringLiteral("return-%1.curv").arg(onCancel)));
    QVERIFY(connectThroughTheWindow(w, console));
    QTest::mouseClick(w->btnConsoleSave(), Qt::LeftButton);
    QCOMPARE(flexApp()->exportWindows.size(), 1);
    QPointer<winCurveExportEOS> sheet = flexApp()->exportWindows.first();
    QVERIFY(sheet && sheet->isVisible());
    typeInto(sheet->tfCurveNumber(), QStringLiteral("12"));
    if (onCancel)
        QVERIFY(tabTo(sheet, sheet->btnCancel()));
    QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!sheet);
    const cCurve &curve = *w->editor()->curve;
    if (onCancel) {
        QTest::qWait(300);
        QCOMPARE(console.received, QByteArray());
        QCOMPARE(curve.id, 1);
        QCOMPARE(w->tfCurveNumber()->text(), QStringLiteral("1"));
        QVERIFY(!w->ContentsChanged());
    } else {
        const QByteArray label =
            TestOSC::message("/eos/set/curve/12/label", "s", TestOSC::str("Untitled Curve"));
        QTRY_VERIFY(console.packets().contains(label));
        QCOMPARE(console.packets().last(), label);
        QVERIFY(console.packets().contains(TestOSC::message("/eos/newcmd/Blind/Curve/12/Enter")));
        QCOMPARE(curve.id, 12);
        QCOMPARE(w->tfCurveNumber()->text(), QStringLiteral("12"));
    }
}

FLEX_APP_TEST_MAIN(tst_ConsoleLink)
#include "tst_consolelink.moc"
