// The connect sheet, driven with keys and the mouse: its face and cue text, the address as typed
// and what Connect takes of it, the framing choice, port 3032, success closing it through the
// application's fan-out, failure leaving it open, Return and Escape, and one sheet at a time.
#include "ConsoleTestApp.h"
#include "TestConsole.h"
#include "console/ConnectConsole.h"
#include "console/ConsoleConnection.h"
#include "menus/MainMenuBar.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTestEventList>
#include <QWindow>

#include <memory>

namespace {

// A shown top-level window standing in for a document window.
std::unique_ptr<QWidget> documentWindow()
{
    // Shown, so a window-modal sheet opened over it has a visible parent. The caller's unique_ptr
    // deletes it when the test function returns, and with it any sheet still parented to it.
    auto w = std::make_unique<QWidget>();
    w->resize(400, 300);
    w->show();
    return w;
}

// The next widget that Tab reaches after w.
QWidget *nextTabStop(QWidget *w)
{
    // Walks the focus chain and skips every widget whose focus policy lacks the Tab bit, so labels
    // are passed over. If no other widget takes Tab, the walk comes back round and returns w
    // itself.
    QWidget *n = w->nextInFocusChain();
    while (n != w && !(n->focusPolicy() & Qt::TabFocus))
        n = n->nextInFocusChain();
    return n;
}

// Keys as a user presses them: text typed, and named keys between.
struct Keys
{
    // type and press both return *this, so one chain of calls builds a single event list. A data
    // row takes that list through .events.
    QTestEventList events;

    Keys &type(const QString &text)
    {
        events.addKeyClicks(text);
        return *this;
    }
    // Adds `times` clicks of the key. A count of zero or less adds nothing. For example,
    // press(Qt::Key_Left, none, 2) adds two Left clicks.
    Keys &press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1)
    {
        while (times-- > 0)
            events.addKeyClick(key, modifiers);
        return *this;
    }
};

// Select all first, so the typed text replaces whatever the field held instead of being inserted
// into it. keyClicks then sends one key per character through the field's own key handling, so the
// field filters the text just as it would for a user.
void typeAddress(ConnectConsole *sheet, const QString &text)
{
    sheet->tfIP()->setFocus();
    sheet->tfIP()->selectAll();
    QTest::keyClicks(sheet->tfIP(), text);
}

// Presses a key with its modifiers ("Alt+V", "Alt+Shift+2") on the window as the window system
// delivers it.
void pressKey(QWindow *win, const QString &key)
{
    // QKeySequence parses the text and [0] takes its first combination. For example, "Alt+Shift+2"
    // gives key Key_2 with the Alt and Shift modifiers. The click goes to the QWindow rather than
    // the field, so window-level key handling sees it first.
    const QKeyCombination k = QKeySequence(key)[0];
    QTest::keyClick(win, k.key(), k.keyboardModifiers());
}

} // namespace

// QtTest runs the private slots in declaration order and calls init before each test and cleanup
// after it. Each slot ending in _data supplies the rows for the slot of the same name.
class TestConnectConsole : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshSheet();
    void cueShowsWhileTheFieldHasTheFocus();
    void addressFieldKeepsItsGroups_data();
    void addressFieldKeepsItsGroups();
    void connectTakesOnlyAWholeAddress_data();
    void connectTakesOnlyAWholeAddress();
    void altKeysTypeNothing_data();
    void altKeysTypeNothing();
    void longAddressIsQuotedShort_data();
    void longAddressIsQuotedShort();
    void connectSetsAddressPortAndFraming_data();
    void connectSetsAddressPortAndFraming();
    void successClosesTheSheet_data();
    void successClosesTheSheet();
    void failureLeavesTheSheetOpen();
    void connectTwiceBeforeTheOutcome();
    void cancelLetsTheAttemptGoOn();
    void returnAndEscape();
    void secondSheetReplacesTheFirst();
    void withoutParentAWindowOfItsOwn();

private:
    // Port 3032 on 127.0.0.1 is where the sheet connects; the tests that need a console there
    // bring one up, the others make sure nothing listens. A test that finds the port taken fails
    // and says so: skipped, it would hide a connect sheet that stopped working.
    bool port3032Free();
    static constexpr const char *portTaken =
        "port 3032 on 127.0.0.1 is taken by another program; the connect sheet always connects "
        "there, so this test needs it free";

    // Rebuilt by init and dropped by cleanup, so every test starts with a fresh connection, a
    // fresh event record and no registered sheet.
    std::unique_ptr<ConsoleTestApp> app;
};

void TestConnectConsole::init()
{
    app = std::make_unique<ConsoleTestApp>();
}

void TestConnectConsole::cleanup()
{
    // connectWindow reads as null once its sheet is gone, and the tests rely on that after a
    // close. So only a sheet still alive is deleted here, and it goes before the app object it
    // registered with.
    if (app->connectWindow)
        delete app->connectWindow.data();
    app.reset();
}

bool TestConnectConsole::port3032Free()
{
    // Listening succeeds only if nothing holds the port. The probe closes when it is destroyed at
    // return, so afterwards nothing listens and a connect attempt to 3032 is refused.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 3032);
}

void TestConnectConsole::freshSheet()
{
    auto window = documentWindow();
    QPointer<ConnectConsole> sheet = ConnectConsole::Open(window.get());
    // Open shows the sheet itself; the test never calls show.
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Console Connect"));
    QCOMPARE(sheet->size(), QSize(250, 140));
    // Equal minimum and maximum sizes mean the user cannot resize the sheet.
    QCOMPARE(sheet->minimumSize(), sheet->maximumSize());
    QCOMPARE(sheet->Label1()->text(), QStringLiteral("IP Address:"));
    QCOMPARE(sheet->Label3()->text(), QStringLiteral("OSC Format:"));
    QCOMPARE(sheet->Label2()->text(),
             QStringLiteral("Console connection supports ETC EOS Family "
                            "consoles running version 2.4.0 or later."));
    // The field starts empty but carries a cue text, which the next test checks pixel by pixel.
    QCOMPARE(sheet->tfIP()->text(), QString());
    QVERIFY(!sheet->tfIP()->placeholderText().isEmpty());
    QCOMPARE(sheet->pmOSCFormat()->count(), 2);
    QCOMPARE(sheet->pmOSCFormat()->itemText(0), QStringLiteral("OSC 1.0"));
    QCOMPARE(sheet->pmOSCFormat()->itemText(1), QStringLiteral("OSC 1.1 (SLIP)"));
    // Index 1, OSC 1.1 (SLIP), is the framing a fresh sheet offers.
    QCOMPARE(sheet->pmOSCFormat()->currentIndex(), 1);
    QCOMPARE(sheet->btnConnect()->text(), QStringLiteral("Connect"));
    // As the default button, Connect is what Return presses. The returnAndEscape test relies on
    // this.
    QVERIFY(sheet->btnConnect()->isDefault());
    QCOMPARE(sheet->btnCancel()->text(), QStringLiteral("Cancel"));
    // It registered itself when it opened.
    QCOMPARE(app->connectWindow.data(), sheet.data());
    // Focus order: the address, Connect, Cancel, the framing.
    QCOMPARE(nextTabStop(sheet->tfIP()), sheet->btnConnect());
    QCOMPARE(nextTabStop(sheet->btnConnect()), sheet->btnCancel());
    QCOMPARE(nextTabStop(sheet->btnCancel()), sheet->pmOSCFormat());
}

void TestConnectConsole::cueShowsWhileTheFieldHasTheFocus()
{
    // A steady caret: both pictures hold it at the same place.
    const int flash = QApplication::cursorFlashTime();
    // A flash time of zero stops the caret from blinking, so the two grabs below differ only by
    // the placeholder.
    QApplication::setCursorFlashTime(0);
    auto window = documentWindow();
    // The document window must be active first, so the sheet opens over an active window, as it
    // does in the program.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QPointer<ConnectConsole> sheet = ConnectConsole::Open(window.get());
    // The window system gives the new sheet the keyboard; the offscreen platform needs telling.
    sheet->activateWindow();
    // Activation arrives through the event loop, so the comparison is polled until it holds.
    QTRY_COMPARE(QApplication::activeWindow(), sheet.data());
    QLineEdit *field = sheet->tfIP();
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->placeholderText(), QStringLiteral("192.168.1.100"));

    const QImage withCue = field->grab().toImage();
    // Clearing the cue gives a picture of the same field without it. The cue is put back at once,
    // so the typing check at the end sees the field as the sheet left it.
    field->setPlaceholderText(QString());
    const QImage without = field->grab().toImage();
    field->setPlaceholderText(QStringLiteral("192.168.1.100"));
    // The flash time is restored before any check, so a failing check cannot leave the caret
    // steady for later tests.
    QApplication::setCursorFlashTime(flash);

    // The cue's glyphs: many pixels that the empty field does not have.
    QCOMPARE(withCue.size(), without.size());
    // Counts the pixels that differ between the two pictures. More than 40 asks for more than a
    // stray pixel or two, as drawn glyphs give.
    int differing = 0;
    for (int y = 0; y < withCue.height(); ++y) {
        for (int x = 0; x < withCue.width(); ++x)
            differing += withCue.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
    }
    QVERIFY2(differing > 40, qPrintable(QString::number(differing)));
    // Typing replaces the cue.
    QTest::keyClicks(field, QStringLiteral("1"));
    QCOMPARE(field->text(), QStringLiteral("1"));
}

void TestConnectConsole::addressFieldKeepsItsGroups_data()
{
    // Each row is run on a new sheet. The held text and the beep count are read once all of the
    // row's keys have been pressed.
    QTest::addColumn<QTestEventList>("keys"); // pressed with the focus in the empty field
    QTest::addColumn<QString>("clipboard");   // put there first when not empty; Ctrl+V pastes it
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("beeps");

    // A short name for the default modifiers, used by rows that pass a repeat count to press.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("a whole address") << Keys().type("10.0.12.250").events << ""
                                     << "10.0.12.250" << 0;
    QTest::newRow("part of one, kept as it stands") << Keys().type("192.168.").events << ""
                                                    << "192.168." << 0;
    QTest::newRow("letters are refused, with a beep each") << Keys().type("1a0.b0.0.1").events << ""
                                                           << "10.0.0.1" << 2;
    // What cannot be an address stays as typed, for Connect to refuse: refusing the key would
    // send the digits after it into the group before, another host.
    QTest::newRow("a fourth digit stays in its group") << Keys().type("1234.5").events << ""
                                                       << "1234.5" << 0;
    QTest::newRow("a number too long for the last group")
        << Keys().type("192.168.1.1000").events << ""
        << "192.168.1.1000" << 0;
    QTest::newRow("a fifth group") << Keys().type("1.2.3.4.5").events << ""
                                   << "1.2.3.4.5" << 0;
    QTest::newRow("an empty group") << Keys().type("1..2").events << ""
                                    << "1..2" << 0;
    // Digits already typed keep their groups; a dot typed into a group splits it where the user
    // sees it, while the address then has at most four groups of one to three digits.
    QTest::newRow("a dot typed inside a group splits it")
        << Keys().type("192.168").press(Qt::Key_Left, none, 2).type(".").events << ""
        << "192.1.68" << 0;
    QTest::newRow("a dot deleted is typed back") << Keys()
                                                        .type("10.0.0.1")
                                                        .press(Qt::Key_Home)
                                                        .press(Qt::Key_Right, none, 2)
                                                        .press(Qt::Key_Delete)
                                                        .type(".")
                                                        .events
                                                 << ""
                                                 << "10.0.0.1" << 0;
    // Trace: the caret sits after the first "1". A dot there would give "1.0.0.0.1", which has
    // five groups, so the dot is refused.
    QTest::newRow("control: a dot that would make a fifth group is refused")
        << Keys().type("10.0.0.1").press(Qt::Key_Home).press(Qt::Key_Right).type(".").events << ""
        << "10.0.0.1" << 1;
    // Trace: typing "1.2345" is kept as typed. Left four times and Backspace remove the dot,
    // leaving "12345" with the caret after "1". A dot there would split off the group "2345", so
    // it is refused.
    QTest::newRow("control: a dot that would leave a group of four digits is refused")
        << Keys()
               .type("1.2345")
               .press(Qt::Key_Left, none, 4)
               .press(Qt::Key_Backspace)
               .type(".")
               .events
        << ""
        << "12345" << 1;
    // The caret sits between the last dot and "3". A dot there would give "1.2..3", with an empty
    // group.
    QTest::newRow("a dot before a group's first digit is refused")
        << Keys().type("1.2.3").press(Qt::Key_Left).type(".").events << ""
        << "1.2.3" << 1;
    QTest::newRow("a dot at the start is refused")
        << Keys().type("12.3").press(Qt::Key_Home).type(".").events << ""
        << "12.3" << 1;
    QTest::newRow("typing goes on after a refused key")
        << Keys().type("10.1").press(Qt::Key_Left).type(".").press(Qt::Key_End).type(".2.3").events
        << ""
        << "10.1.2.3" << 1;
    QTest::newRow("a digit typed inside a group joins it")
        << Keys().type("10.0.0.2").press(Qt::Key_Left).type("5").events << ""
        << "10.0.0.52" << 0;
    // Trace: one Left puts the caret before "3". Shift+Left twice selects "2.", and typing "5"
    // over it would give "1.53", losing a dot the user typed, so it is refused.
    QTest::newRow("a digit typed over a dot is refused")
        << Keys()
               .type("1.2.3")
               .press(Qt::Key_Left)
               .press(Qt::Key_Left, Qt::ShiftModifier, 2)
               .type("5")
               .events
        << ""
        << "1.2.3" << 1;
    // Trace: Shift+Left twice selects ".3". "4" replaces the selection, giving "1.24", and "5"
    // then gives "1.245". The user's own replacement of a dot is allowed.
    QTest::newRow("typed over the last group")
        << Keys().type("1.2.3").press(Qt::Key_Left, Qt::ShiftModifier, 2).type("45").events << ""
        << "1.245" << 0;
    QTest::newRow("deleting a dot is the user's own edit")
        << Keys().type("1.2.3").press(Qt::Key_Left).press(Qt::Key_Backspace).events << ""
        << "1.23" << 0;
    QTest::newRow("a paste at the end")
        << Keys().type("10.").press(Qt::Key_V, Qt::ControlModifier).events << "0.0.7"
        << "10.0.0.7" << 0;
    // Pasting "7.8." at the start would turn the typed groups 1 and 2 into the third and fourth
    // groups, so the paste is refused.
    QTest::newRow("a paste that would move the groups is refused")
        << Keys().type("1.2").press(Qt::Key_Home).press(Qt::Key_V, Qt::ControlModifier).events
        << "7.8."
        << "1.2" << 1;
    // A copied address loses the blanks around it and one line break at its end first.
    QTest::newRow("a copied address with a line break")
        << Keys().press(Qt::Key_V, Qt::ControlModifier).events << "10.0.0.1\n"
        << "10.0.0.1" << 0;
    // The blank before and after " 0.0.7 " is dropped before the paste is checked.
    QTest::newRow("an address between blanks, Shift+Insert")
        << Keys().type("10.").press(Qt::Key_Insert, Qt::ShiftModifier).events << " 0.0.7 "
        << "10.0.0.7" << 0;
    // Two lines are not one address, so nothing is inserted and the field stays empty.
    QTest::newRow("control: two lines are refused")
        << Keys().press(Qt::Key_V, Qt::ControlModifier).events << "10.0.0.1\n10.0.0.2"
        << "" << 1;
    QTest::newRow("a paste of a host name is refused")
        << Keys().type("10").press(Qt::Key_V, Qt::ControlModifier).events << "console.local"
        << "10" << 1;
}

void TestConnectConsole::addressFieldKeepsItsGroups()
{
    QFETCH(QTestEventList, keys);
    QFETCH(QString, clipboard);
    QFETCH(QString, held);
    QFETCH(int, beeps);
    auto window = documentWindow();
    ConnectConsole *sheet = ConnectConsole::Open(window.get());
    // The clipboard is set only for paste rows. Rows without a paste leave whatever is there and
    // never read it.
    if (!clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(clipboard);
    // Made before the keys are pressed, so the beeps of refused keys land in its count.
    ScriptedDialogs dialogs;
    sheet->tfIP()->setFocus();
    // Replays the recorded clicks on the field in the order they were added.
    keys.simulate(sheet->tfIP());
    QCOMPARE(sheet->tfIP()->text(), held);
    QCOMPARE(dialogs.beeps, beeps);
}

void TestConnectConsole::connectTakesOnlyAWholeAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address"); // what the connection is aimed at; empty: refused

    // Each row is typed into the sheet and then submitted with Return. An empty address column
    // means Connect must refuse the text.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("numbers above 255") << "999.999.999.999"
                                       << "";
    QTest::newRow("one number above 255") << "10.0.0.256"
                                          << "";
    // A resolver would read "127.1" as 127.0.0.1. The sheet asks for four groups and refuses it.
    QTest::newRow("a short form a resolver would expand") << "127.1"
                                                          << "";
    QTest::newRow("half typed") << "192.168.1"
                                << "";
    QTest::newRow("a trailing dot") << "192.168.1."
                                    << "";
    QTest::newRow("a number too long for the last group") << "127.0.0.1000"
                                                          << "";
    QTest::newRow("a fifth group") << "127.0.0.1.5"
                                   << "";
    QTest::newRow("leading zeros are decimal, not octal") << "127.000.000.001"
                                                          << "127.0.0.1";
    QTest::newRow("a whole address") << "127.0.0.1"
                                     << "127.0.0.1";
}

void TestConnectConsole::connectTakesOnlyAWholeAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, address);
    // The console the typed host names; a connection anywhere else does not reach it.
    QTcpServer console;
    // The server listening on 3032 shows, through hasPendingConnections, whether the sheet made
    // any connection at all.
    QVERIFY2(console.listen(QHostAddress::LocalHost, 3032), portTaken);
    ScriptedDialogs dialogs;
    auto window = documentWindow();
    QPointer<ConnectConsole> sheet = ConnectConsole::Open(window.get());
    // A marker value: if it is still there afterwards, Connect never set the address.
    app->connection.Address = QStringLiteral("untouched");
    typeAddress(sheet, typed);
    // The field kept the text as typed, so the refusal or acceptance is Connect's and not the
    // field's.
    QCOMPARE(sheet->tfIP()->text(), typed);
    QTest::keyClick(sheet->tfIP(), Qt::Key_Return);

    if (address.isEmpty()) {
        // Refused on the sheet, with a message; nothing is connected or looked up.
        QCOMPARE(dialogs.messages(), QStringList{ConnectConsole::invalidAddressMessage(typed)});
        QCOMPARE(dialogs.calls.first().parent.data(), sheet.data());
        QCOMPARE(app->connection.Address, QStringLiteral("untouched"));
        QCOMPARE(app->connection.state(), QAbstractSocket::UnconnectedState);
        // A short wait, so a connection or lookup started late would still show up in the checks
        // that follow.
        QTest::qWait(50);
        QVERIFY(app->events.isEmpty());
        QVERIFY(!console.hasPendingConnections());
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->tfIP()->text(), typed);
        return;
    }
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(app->connection.Address, address);
    QCOMPARE(app->connection.Port, quint16(3032));
    QTRY_COMPARE(app->count("connected"), 1);
    QVERIFY(console.hasPendingConnections());
    // After a successful connect the sheet closes, and the QPointer goes null once it is deleted.
    QTRY_VERIFY(!sheet);
}

void TestConnectConsole::altKeysTypeNothing_data()
{
    QTest::addColumn<QString>("key"); // pressed after "127.0.0." was typed

    // Keys the field would take, or refuse with a beep, without Alt: with it they are no typing.
    QTest::newRow("Alt+1") << "Alt+1";
    QTest::newRow("Alt+.") << "Alt+.";
    QTest::newRow("Alt+V") << "Alt+V";
    QTest::newRow("Alt+Shift+C") << "Alt+Shift+C";
}

void TestConnectConsole::altKeysTypeNothing()
{
    QFETCH(QString, key);
    // As in the program, the menus watch every key of every window.
    MainMenuBar menus;
    auto window = documentWindow();
    QPointer<ConnectConsole> sheet = ConnectConsole::Open(window.get());
    // Waiting for exposure gives the sheet a window handle, which the key is sent to.
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    ScriptedDialogs dialogs;
    typeAddress(sheet, QStringLiteral("127.0.0."));

    pressKey(sheet->windowHandle(), key);

    QCOMPARE(sheet->tfIP()->text(), QStringLiteral("127.0.0."));
    QCOMPARE(dialogs.beeps, 0);
    QVERIFY(dialogs.calls.isEmpty());
    // No menu popped up in response to the Alt key.
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(sheet && sheet->isVisible());
    QCOMPARE(QApplication::focusWidget(), sheet->tfIP());
    // A plain key afterwards still types into the field, so the Alt key left focus and input where
    // they were.
    QTest::keyClick(sheet->windowHandle(), Qt::Key_1);
    QCOMPARE(sheet->tfIP()->text(), QStringLiteral("127.0.0.1"));
}

void TestConnectConsole::longAddressIsQuotedShort_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("quoted"); // how the message quotes it

    // Text of up to 40 characters is quoted whole. Longer text is quoted as its first 39
    // characters followed by an ellipsis, so 5,000 digits show as 39 ones and "…".
    QTest::newRow("5,000 digits") << QString(5000, QLatin1Char('1'))
                                  << QStringLiteral("\"111111111111111111111111111111111111111…\"");
    QTest::newRow("41 characters: cut after the 39th")
        << "12345678.12345678.12345678.12345678.12345"
        << QStringLiteral("\"12345678.12345678.12345678.12345678.123…\"");
    QTest::newRow("40 characters: whole (control)")
        << "12345678.12345678.12345678.12345678.1234"
        << "\"12345678.12345678.12345678.12345678.1234\"";
}

void TestConnectConsole::longAddressIsQuotedShort()
{
    QFETCH(QString, typed);
    QFETCH(QString, quoted);
    auto window = documentWindow();
    QPointer<ConnectConsole> sheet = ConnectConsole::Open(window.get());
    ScriptedDialogs dialogs;
    typeAddress(sheet, typed);
    QCOMPARE(sheet->tfIP()->text(), typed);
    QTest::keyClick(sheet->tfIP(), Qt::Key_Return);
    QCOMPARE(dialogs.messages(),
             QStringList{quoted
                         + QStringLiteral(" is not an IP address. Type the console's IP address "
                                          "as four numbers from 0 to 255 separated by dots, such "
                                          "as 192.168.1.100.")});
    QVERIFY(sheet && sheet->isVisible());
    QCOMPARE(sheet->tfIP()->text(), typed);
}

void TestConnectConsole::connectSetsAddressPortAndFraming_data()
{
    // A code, not a count. 0 leaves the pop-up alone, -1 presses Up once to reach index 0, and -2
    // presses Up then Down to return to index 1.
    QTest::addColumn<int>("downPresses"); // Up/Down presses on the framing pop-up
    QTest::addColumn<bool>("slip");
    QTest::newRow("untouched: SLIP") << 0 << true;
    QTest::newRow("OSC 1.0 chosen: length prefix") << -1 << false;
    QTest::newRow("chosen back: SLIP") << -2 << true;
}

void TestConnectConsole::connectSetsAddressPortAndFraming()
{
    QFETCH(int, downPresses);
    QFETCH(bool, slip);
    // With nothing listening on 3032, the attempt fails and ends in exactly one disconnect.
    QVERIFY2(port3032Free(), portTaken);
    auto window = documentWindow();
    ConnectConsole *sheet = ConnectConsole::Open(window.get());
    // The connection is preset to the opposite framing and to port 1, so the checks prove that
    // Connect overwrites both.
    app->connection.UseSLIP = !slip;
    app->connection.Port = 1;
    typeAddress(sheet, QStringLiteral("127.0.0.1"));
    sheet->pmOSCFormat()->setFocus();
    if (downPresses == -1) {
        QTest::keyClick(sheet->pmOSCFormat(), Qt::Key_Up);
    } else if (downPresses == -2) {
        QTest::keyClick(sheet->pmOSCFormat(), Qt::Key_Up);
        QTest::keyClick(sheet->pmOSCFormat(), Qt::Key_Down);
    }
    QTest::mouseClick(sheet->btnConnect(), Qt::LeftButton);
    QCOMPARE(app->connection.Address, QStringLiteral("127.0.0.1"));
    QCOMPARE(app->connection.Port, quint16(3032));
    QCOMPARE(app->connection.UseSLIP, slip);
    // Right after the click, the attempt is either still running or has already failed with its
    // one disconnect.
    QVERIFY(app->connection.state() != QAbstractSocket::UnconnectedState
            || app->count("disconnected") == 1);
    QTRY_COMPARE(app->count("disconnected"), 1);
}

void TestConnectConsole::successClosesTheSheet_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("OSC 1.0") << false;
    QTest::newRow("OSC 1.1 (SLIP)") << true;
}

void TestConnectConsole::successClosesTheSheet()
{
    QFETCH(bool, slip);
    TestConsole console;
    console.slip = slip;
    console.showName = "On 3032";
    // The qualified call reaches QTcpServer's listen, with its address and port, past
    // TestConsole's own listen, which the other test file calls with no arguments.
    QVERIFY2(console.QTcpServer::listen(QHostAddress::LocalHost, 3032), portTaken);
    auto window = documentWindow();
    QPointer<ConnectConsole> sheet = ConnectConsole::Open(window.get());
    typeAddress(sheet, QStringLiteral("127.0.0.1"));
    if (!slip) {
        sheet->pmOSCFormat()->setFocus();
        // Up moves from index 1 to index 0, OSC 1.0.
        QTest::keyClick(sheet->pmOSCFormat(), Qt::Key_Up);
    }
    QTest::mouseClick(sheet->btnConnect(), Qt::LeftButton);
    QTRY_COMPARE(app->count("connected"), 1);
    QTRY_VERIFY(!sheet);
    QVERIFY(!app->connectWindow);
    // The framing chosen is the one the console is spoken to in.
    QTRY_COMPARE(app->eosShowName, QStringLiteral("On 3032"));
    // The message reaches the console framed in the framing the sheet chose, length prefix or
    // SLIP.
    QVERIFY(app->connection.SendMessage(QStringLiteral("/hi")));
    QTRY_COMPARE(console.received, TestOSC::frame(TestOSC::str("/hi"), slip));
}

void TestConnectConsole::failureLeavesTheSheetOpen()
{
    QVERIFY2(port3032Free(), portTaken);
    auto window = documentWindow();
    QPointer<ConnectConsole> sheet = ConnectConsole::Open(window.get());
    typeAddress(sheet, QStringLiteral("127.0.0.1"));
    QTest::mouseClick(sheet->btnConnect(), Qt::LeftButton);
    // The refused attempt ends in one disconnect, and the sheet stays up afterwards.
    QTRY_COMPARE(app->count("disconnected"), 1);
    // A short wait, so a close that came late would still show up.
    QTest::qWait(50);
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->tfIP()->text(), QStringLiteral("127.0.0.1"));
    // A failure leaves the user's choices on the sheet as they were.
    QCOMPARE(sheet->pmOSCFormat()->currentIndex(), 1);
    QCOMPARE(app->connectWindow.data(), sheet.data());
    QCOMPARE(app->count("connected"), 0);

    // Corrected and pressed again, it connects and closes.
    TestConsole console;
    console.slip = true;
    // Now something listens, so the same sheet and the same button connect on the second press.
    QVERIFY(console.QTcpServer::listen(QHostAddress::LocalHost, 3032));
    QTest::mouseClick(sheet->btnConnect(), Qt::LeftButton);
    QTRY_COMPARE(app->count("connected"), 1);
    QTRY_VERIFY(!sheet);
}

void TestConnectConsole::connectTwiceBeforeTheOutcome()
{
    TestConsole console;
    console.slip = true;
    QVERIFY2(console.QTcpServer::listen(QHostAddress::LocalHost, 3032), portTaken);
    auto window = documentWindow();
    QPointer<ConnectConsole> sheet = ConnectConsole::Open(window.get());
    typeAddress(sheet, QStringLiteral("127.0.0.1"));
    // The second press starts over with the values the sheet holds; no warning, one link.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // Called twice in a row, with no events processed between, so the second call arrives while
    // the first attempt is still pending.
    sheet->btnConnect_Action();
    sheet->btnConnect_Action();
    QTRY_COMPARE(app->count("connected"), 1);
    QTRY_VERIFY(!sheet);
    // A wait long enough for a second link to show up, if one were made.
    QTest::qWait(50);
    QCOMPARE(app->count("connected"), 1);
    QVERIFY(app->connection.IsConnected());
}

void TestConnectConsole::cancelLetsTheAttemptGoOn()
{
    TestConsole console;
    console.slip = true;
    QVERIFY2(console.QTcpServer::listen(QHostAddress::LocalHost, 3032), portTaken);
    auto window = documentWindow();
    QPointer<ConnectConsole> sheet = ConnectConsole::Open(window.get());
    typeAddress(sheet, QStringLiteral("127.0.0.1"));
    // Starts the attempt without waiting for it. Cancel follows at once.
    sheet->btnConnect_Action();
    QTest::mouseClick(sheet->btnCancel(), Qt::LeftButton);
    // The sheet may already be deleted, or only hidden.
    QVERIFY(!sheet || !sheet->isVisible());
    // The attempt that was already started still comes up after Cancel.
    QTRY_COMPARE(app->count("connected"), 1);
    QTRY_VERIFY(!sheet);
    // The registration is cleared once the sheet is gone.
    QVERIFY(!app->connectWindow);
}

void TestConnectConsole::returnAndEscape()
{
    QVERIFY2(port3032Free(), portTaken);
    auto window = documentWindow();
    QPointer<ConnectConsole> sheet = ConnectConsole::Open(window.get());
    typeAddress(sheet, QStringLiteral("127.0.0.1"));
    // Return in the address field presses Connect.
    QTest::keyClick(sheet->tfIP(), Qt::Key_Return);
    QCOMPARE(app->connection.Address, QStringLiteral("127.0.0.1"));
    QCOMPARE(app->connection.Port, quint16(3032));
    // Port 3032 is free, so the attempt fails, and the sheet stays open for another try.
    QTRY_COMPARE(app->count("disconnected"), 1);
    QVERIFY(sheet && sheet->isVisible());

    // Escape presses Cancel: the sheet closes, the connection is not touched.
    app->connection.Address = QStringLiteral("untouched");
    QTest::keyClick(sheet->tfIP(), Qt::Key_Escape);
    QVERIFY(!sheet || !sheet->isVisible());
    QTRY_VERIFY(!sheet);
    QCOMPARE(app->connection.Address, QStringLiteral("untouched"));
    // Still one disconnect, so Escape started no new attempt.
    QCOMPARE(app->count("disconnected"), 1);
}

void TestConnectConsole::secondSheetReplacesTheFirst()
{
    auto first = documentWindow();
    auto second = documentWindow();
    QPointer<ConnectConsole> a = ConnectConsole::Open(first.get());
    typeAddress(a, QStringLiteral("10.1.1.1"));
    // The framing is changed here so that the check on the new sheet shows it does not carry over.
    a->pmOSCFormat()->setCurrentIndex(0);
    QCOMPARE(a->windowModality(), Qt::WindowModal);

    // The new sheet's parent is the second window, not the first.
    QPointer<ConnectConsole> b = ConnectConsole::Open(second.get());
    QVERIFY(b != a);
    QVERIFY(!a || !a->isVisible());
    // The first sheet is hidden at once but deleted later, so its pointer is polled.
    QTRY_VERIFY(!a);
    QCOMPARE(app->connectWindow.data(), b.data());
    QCOMPARE(b->parentWidget(), second.get());
    QCOMPARE(b->windowModality(), Qt::WindowModal);
    QVERIFY(b->isVisible());
    // Nothing typed in the first carries over.
    QCOMPARE(b->tfIP()->text(), QString());
    QCOMPARE(b->pmOSCFormat()->currentIndex(), 1);
}

void TestConnectConsole::withoutParentAWindowOfItsOwn()
{
    auto window = documentWindow();
    QPointer<ConnectConsole> over = ConnectConsole::Open(window.get());
    // The null parent is what separates this case from the first sheet. Opening it still replaces
    // the sheet that was over the window.
    QPointer<ConnectConsole> own = ConnectConsole::Open(nullptr);
    QTRY_VERIFY(!over);
    QVERIFY(own->isWindow());
    QVERIFY(own->isVisible());
    QCOMPARE(own->parentWidget(), nullptr);
    // With no parent, the sheet is non-modal.
    QCOMPARE(own->windowModality(), Qt::NonModal);
    QCOMPARE(app->connectWindow.data(), own.data());
    // A window of its own blocks no document window.
    QVERIFY(!QApplication::activeModalWidget());
}

// Generates main, with the QApplication the widgets need, and runs every private slot.
QTEST_MAIN(TestConnectConsole)
#include "tst_connectconsole.moc"
