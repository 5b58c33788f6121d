// The export sheet, driven as the document window's "Save Curve As..." opens it and as a user
// presses its buttons and keys, sending to a test console on 127.0.0.1 in both framings: every
// byte that arrives is compared with byte strings written out here. Its face, the number, label,
// user and link checks, its closing, and bad peers.
#include "ConsoleTestApp.h"
#include "TestConsole.h"
#include "WorkedExport.h"
#include "console/ConsoleConnection.h"
#include "console/winCurveExportEOS.h"
#include "menus/MainMenuBar.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTestEventList>
#include <QTreeWidget>
#include <QWindow>

#include <memory>

namespace {

// Three levels, one input and output pair each. The worked export writes each number with a
// leading 0, so (50, 75) goes out as "/eos/newcmd/050/At/075/Enter" and (0, 0) as
// "/eos/newcmd/00/At/00/Enter". Sheets filled with these levels send 3 + 4 = 7 packets.
QList<Point> workedLevels()
{
    return {Point(0, 0, -1), Point(50, 75, -1), Point(100, 100, -1)};
}

// Stands in for a document window.
std::unique_ptr<QWidget> documentWindow()
{
    // Shown at once and owned by the caller. Resetting the pointer deletes the widget, and with it
    // any sheet opened on it, which is how sheetDestroyedWithItsWindow ends a sheet.
    auto w = std::make_unique<QWidget>();
    w->resize(600, 500);
    w->show();
    return w;
}

// One export's world: the application with its connection, scripted dialogs, a test console the
// connection is linked to, a document window with its curve, and what the sheet exported.
struct Fixture
{
    // Members are built in declaration order and destroyed in reverse. So the window, and any
    // sheet parented to it, goes before the console, the dialogs and the application.
    ConsoleTestApp app;
    ScriptedDialogs dialogs;
    TestConsole console;
    std::unique_ptr<QWidget> window = documentWindow();
    cCurve curve;
    QList<QPair<qint64, QString>> exported;

    // `slip` picks the framing the console expects and `connect` whether the application links to
    // it. Tests that only look at the sheet's face pass false. The console's user is 1 to match
    // the default user text "1" in contents(). qFatal stops the whole run, not just one test.
    explicit Fixture(bool slip = false, bool connect = true)
    {
        // A straight line: one level per input level, 101 in all.
        curve.controlPoint[0]->X = 0.5;
        curve.controlPoint[0]->Y = 0.5;
        console.slip = slip;
        console.user = 1;
        if (!console.listen())
            qFatal("the test console cannot listen");
        if (connect && !app.connectTo(console))
            qFatal("the test console did not answer");
    }

    // Opens a sheet as the window's "Save Curve As..." does, and applies what it exports to the
    // curve as the opener does.
    QPointer<winCurveExportEOS> open(const winCurveExportEOS::Contents &c)
    {
        // Held in a QPointer so a test can see the sheet's deletion as a null pointer. The
        // lambda's connection goes when the sheet does, and it writes into the fixture, so the
        // fixture must outlive every sheet it opens.
        QPointer<winCurveExportEOS> sheet = winCurveExportEOS::Open(window.get(), c);
        QObject::connect(sheet, &winCurveExportEOS::Exported, [this](qint64 n, const QString &l) {
            exported.append({n, l});
            curve.id = n;
            curve.label = l;
        });
        return sheet;
    }

    // Filled from the fixture's curve and the application's console state.
    winCurveExportEOS::Contents contents(const QString &user = QStringLiteral("1"))
    {
        // Fields in the order the sheet takes them: show name, console address, user text, curve
        // number, label, levels. The levels come from the same GetRawCurveData call that
        // fillingAsTheDocumentWindowDoes compares with sheet->levels.
        return {app.eosShowName, app.connection.RemoteAddress(), user, curve.id,
                curve.label,     curve.GetRawCurveData(100, 10)};
    }

    // True when, after the sheet's press, nothing more reached the console: a marker sent now
    // arrives as the first thing after `before` bytes.
    bool nothingSentSince(qsizetype before)
    {
        // The marker goes through the same connection, so it queues behind anything the sheet
        // wrote. Returns false if the marker cannot be sent or has not arrived within 5 s.
        if (!app.connection.SendMessage(QStringLiteral("/marker")))
            return false;
        // Framed the way the console was set up (SLIP or length prefix), so its bytes match what
        // arrives.
        const QByteArray marker = TestOSC::frame(TestOSC::str("/marker"), console.slip);
        if (!QTest::qWaitFor([&] { return console.received.size() >= before + marker.size(); },
                             5000))
            return false;
        // Once at least `before` plus the marker's size have arrived, the tail must be exactly the
        // marker. Any frame the sheet sent would sit in front of it and break the equality.
        return console.received.mid(before) == marker;
    }
};

void pressExportNow(winCurveExportEOS *sheet)
{
    // A real click, not a call, so a disabled button ignores it; secondPressWhileSending depends
    // on that.
    QTest::mouseClick(sheet->btnExport(), Qt::LeftButton);
}

// Presses keys on the window as the window system delivers them: "AltGr+@" (a layout's third
// level: the character with the group-switch modifier that X11 sends instead of Alt), or a key
// with its modifiers ("Alt+V", "Alt+Shift+E").
void pressKey(QWindow *win, const QString &key)
{
    // For "AltGr+@" the key is the last character, '@', sent as its Latin-1 code with
    // GroupSwitchModifier and no Alt.
    if (key.startsWith(QLatin1String("AltGr+"))) {
        QTest::keyClick(win, key.back().toLatin1(), Qt::GroupSwitchModifier);
        return;
    }
    // QKeySequence parses "Alt+Shift+E" into one combination. Index 0 is its only key, split into
    // key and modifiers for keyClick.
    const QKeyCombination k = QKeySequence(key)[0];
    QTest::keyClick(win, k.key(), k.keyboardModifiers());
}

} // namespace

// QtTest runs the slots in declaration order. Each test builds its own Fixture, so no state
// carries from one test to the next. Each `_data` slot supplies rows to the test of the same name.
class TestExportSheet : public QObject
{
    Q_OBJECT

private slots:
    void freshSheet();
    void resizingFollowsTheEdgeLocks();
    void numberFieldTakesFourDigits();
    void numberFieldKeys_data();
    void numberFieldKeys();
    void fillingAsTheDocumentWindowDoes();

    void workedExport_data();
    void workedExport();
    void wholeCurve_data();
    void wholeCurve();
    void returnPressesExportNow();

    void numberChecks_data();
    void numberChecks();
    void labels_data();
    void labels();
    void labelHasNoLengthLimit();
    void labelIsOneLine_data();
    void labelIsOneLine();
    void altKeysTypeNothing_data();
    void altKeysTypeNothing();
    void consoleTextsOnOneLine_data();
    void consoleTextsOnOneLine();
    void emptyLevels();
    void userNumber_data();
    void userNumber();
    void linkDown();

    void closing_data();
    void closing();
    void sheetDestroyedWithItsWindow();
    void secondPressWhileSending();
    void writeFailureIsReported();
    void linkEndsBeforeTheBytesLeave();
    void commandLinesWhileOpen();

    void peerClosesMidExport_data();
    void peerClosesMidExport();
    void peerSendsGarbageDuringExport_data();
    void peerSendsGarbageDuringExport();
    void peerFloodsDuringExport_data();
    void peerFloodsDuringExport();
};

void TestExportSheet::freshSheet()
{
    Fixture f(false, false);
    // Built directly, not through Open, so nothing fills it. The value labels keep "Waiting...",
    // the number field keeps "1", and the label field stays empty.
    winCurveExportEOS sheet;
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Export To Eos"));
    QCOMPARE(sheet.size(), QSize(476, 206));
    QCOMPARE(sheet.minimumSize(), QSize(64, 64));
    QVERIFY(sheet.levels.isEmpty());
    QVERIFY(!sheet.closing);
    QCOMPARE(sheet.output()->topLevelItemCount(), 0);
    QCOMPARE(sheet.output()->headerItem()->text(0), QStringLiteral("Control Input"));
    QCOMPARE(sheet.output()->headerItem()->text(1), QStringLiteral("Output"));
    for (QLabel *l :
         {sheet.lblIP(), sheet.lblShowName(), sheet.lblUserID(), sheet.lblCommandLine()})
        QCOMPARE(l->text(), QStringLiteral("Waiting..."));
    QCOMPARE(sheet.tfCurveNumber()->text(), QStringLiteral("1"));
    QCOMPARE(sheet.tfCurveLabel()->text(), QString());
    QCOMPARE(sheet.tfCurveLabel()->placeholderText(), QStringLiteral("No Label"));
    QCOMPARE(sheet.btnExport()->text(), QStringLiteral("Export Now"));
    QVERIFY(sheet.btnExport()->isDefault());
    QCOMPARE(sheet.btnCancel()->text(), QStringLiteral("Cancel"));
    QCOMPARE(sheet.Label1()->text(), QStringLiteral("Console IP Address:"));
    QCOMPARE(sheet.Label2()->text(), QStringLiteral("Showfile Name:"));
    QCOMPARE(sheet.Label3()->text(), QStringLiteral("User ID:"));
    QCOMPARE(sheet.Label7()->text(), QStringLiteral("Curve Number:"));
    QCOMPARE(sheet.Label9()->text(), QStringLiteral("Command Line:"));
    QCOMPARE(sheet.Label10()->text(), QStringLiteral("Curve Label:"));
    QCOMPARE(sheet.Label8()->text(), QStringLiteral("Don't be a jerk, warn this user first."));
    // The warning caption's red colour and italic font are checked alongside its text, so a
    // restyle fails here, not just a reword.
    QCOMPARE(sheet.Label8()->palette().color(QPalette::WindowText), QColor(0xFF, 0x06, 0x00));
    QVERIFY(sheet.Label8()->font().italic());
    QVERIFY(sheet.Label1()->font().bold());
    QCOMPARE(sheet.lblIP()->geometry(), QRect(267, 22, 197, 20));
    QCOMPARE(sheet.btnExport()->geometry(), QRect(381, 174, 83, 20));
    QCOMPARE(sheet.output()->geometry(), QRect(0, 0, 120, 206));
    // The controls that take the focus, in order.
    QWidget *w = sheet.btnExport();
    QList<QWidget *> order;
    // Walks the focus chain once around, from the export button back to it, keeping only widgets
    // that take Tab focus. Labels fall out, leaving the five controls in tab order.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w;
        w = w->nextInFocusChain();
    } while (w != sheet.btnExport());
    QCOMPARE(order,
             (QList<QWidget *>{sheet.btnExport(), sheet.btnCancel(), sheet.output(),
                               sheet.tfCurveNumber(), sheet.tfCurveLabel()}));
}

void TestExportSheet::resizingFollowsTheEdgeLocks()
{
    Fixture f(false, false);
    winCurveExportEOS sheet;
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    // Grows the sheet by 100 in width and 40 in height, so each right- or bottom-locked edge moves
    // by those amounts. The export button goes from (381, 174) to (481, 214); the list's height
    // goes from 206 to 246.
    sheet.resize(476 + 100, 206 + 40);
    // QTRY because a shown window's resize can be applied later by the window system.
    QTRY_COMPARE(sheet.size(), QSize(576, 246));
    // Buttons follow the bottom-right corner.
    QCOMPARE(sheet.btnExport()->geometry(), QRect(481, 214, 83, 20));
    QCOMPARE(sheet.btnCancel()->geometry(), QRect(389, 214, 80, 20));
    // The list grows in height only; value labels, warning and label field stretch in width.
    QCOMPARE(sheet.output()->geometry(), QRect(0, 0, 120, 246));
    // Value labels keep their left edge at 267 and widen by 100, from 197 to 297.
    QCOMPARE(sheet.lblShowName()->geometry(), QRect(267, 2, 297, 20));
    QCOMPARE(sheet.lblCommandLine()->geometry(), QRect(267, 62, 297, 20));
    QCOMPARE(sheet.Label8()->geometry(), QRect(267, 82, 297, 18));
    QCOMPARE(sheet.tfCurveLabel()->geometry(), QRect(225, 137, 339, 24));
    // Captions and the number field stay.
    QCOMPARE(sheet.Label7()->geometry(), QRect(130, 109, 93, 22));
    QCOMPARE(sheet.tfCurveNumber()->geometry(), QRect(225, 109, 81, 24));
    // The first column is 60 % of the list.
    QCOMPARE(sheet.output()->columnWidth(0), sheet.output()->viewport()->width() * 60 / 100);
}

void TestExportSheet::numberFieldTakesFourDigits()
{
    Fixture f(false, false);
    winCurveExportEOS sheet;
    sheet.show();
    // Selecting all first makes the typing replace the initial "1". Of "1a2-3.4 56", the letter,
    // minus, dot and space are refused, and 5 and 6 are refused by the four-digit limit, leaving
    // "1234".
    sheet.tfCurveNumber()->selectAll();
    QTest::keyClicks(sheet.tfCurveNumber(), QStringLiteral("1a2-3.4 56"));
    QCOMPARE(sheet.tfCurveNumber()->text(), QStringLiteral("1234"));
}

void TestExportSheet::numberFieldKeys_data()
{
    QTest::addColumn<qint64>("number"); // the curve's number the sheet is filled with
    QTest::addColumn<QString>("clipboard");
    // Each row starts with the whole text selected, so plain typing replaces it; a row that starts
    // with End appends instead.
    QTest::addColumn<QTestEventList>("keys"); // pressed with all of the field's text selected
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps"); // one for each key refused

    // With `atTheEnd`, End first moves the cursor past the text, so the keys add to it rather than
    // replace the selection.
    const auto typing = [](const char *text, bool atTheEnd = false) {
        QTestEventList keys;
        if (atTheEnd)
            keys.addKeyClick(Qt::Key_End);
        keys.addKeyClicks(QString::fromLatin1(text));
        return keys;
    };
    QTestEventList ctrlV;
    ctrlV.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    QTestEventList shiftInsert;
    shiftInsert.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
    QTestEventList backspaceAtTheEnd;
    backspaceAtTheEnd.addKeyClick(Qt::Key_End);
    backspaceAtTheEnd.addKeyClick(Qt::Key_Backspace);

    // Every key the field refuses beeps.
    QTest::newRow("a-12345") << qint64(1) << "" << typing("a-12345") << "1234" << 3;
    // A number the curve had that a user could not type is shown whole, and every key after it
    // that would leave another such text is refused.
    QTest::newRow("123456, abc-e9 after it")
        << qint64(123456) << "" << typing("abc-e9", true) << "123456" << 6;
    QTest::newRow("123456, 7 after it")
        << qint64(123456) << "" << typing("7", true) << "123456" << 1;
    QTest::newRow("123456, Backspace")
        << qint64(123456) << "" << backspaceAtTheEnd << "123456" << 1;
    QTest::newRow("control: 123456, typed over")
        << qint64(123456) << "" << typing("77") << "77" << 0;
    // A pasted number loses the blanks around it and one line break at its end first.
    QTest::newRow("a spreadsheet cell, Ctrl+V") << qint64(1) << " 77\n" << ctrlV << "77" << 0;
    QTest::newRow("a copied line, Shift+Insert") << qint64(1) << "12\r\n"
                                                 << shiftInsert << "12" << 0;
    // Text that is not a number after trimming is refused whole with one beep, and the field keeps
    // its "1".
    QTest::newRow("words, Shift+Insert") << qint64(1) << "Curve 5" << shiftInsert << "1" << 1;
}

void TestExportSheet::numberFieldKeys()
{
    QFETCH(qint64, number);
    QFETCH(QString, clipboard);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, shown);
    QFETCH(int, beeps);

    Fixture f(false, false);
    QPointer<winCurveExportEOS> sheet = f.open(
        {QString(), QString(), QStringLiteral("1"), number, QStringLiteral("L"), workedLevels()});
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(sheet->tfCurveNumber()->text(), QString::number(number));
    // Only paste rows set the clipboard; the other rows leave it as it is.
    if (!clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(clipboard);
    sheet->tfCurveNumber()->setFocus();
    sheet->tfCurveNumber()->selectAll();
    // Replays the row's keys on the field, which was focused and fully selected just above.
    keys.simulate(sheet->tfCurveNumber());
    QCOMPARE(sheet->tfCurveNumber()->text(), shown);
    // The beep count belongs to this fixture's scripted dialogs, so it starts at 0 for each row.
    QCOMPARE(f.dialogs.beeps, beeps);
}

void TestExportSheet::fillingAsTheDocumentWindowDoes()
{
    Fixture f;
    f.curve.id = 12;
    f.curve.label = QStringLiteral("  Blanks kept  ");
    // Two control points reshape the default curve, so the levels checked below are not just the
    // straight line.
    f.curve.ControlPoints = 2;
    const QList<Point> levels = f.curve.GetRawCurveData(100, 10);
    QVERIFY(levels.size() > 50);
    // An empty user text, so the user label shows nothing rather than "Waiting...".
    QPointer<winCurveExportEOS> sheet = f.open(f.contents(QString()));
    QCOMPARE(sheet->parentWidget(), f.window.get());
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QVERIFY(sheet->isVisible());
    // Open lists each sheet in the application's exportWindows: one here, two after the second
    // open below.
    QCOMPARE(f.app.exportWindows.size(), 1);
    QCOMPARE(f.app.exportWindows.first().data(), sheet.data());
    QCOMPARE(sheet->lblShowName()->text(), QStringLiteral("Test Show"));
    QCOMPARE(sheet->lblIP()->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(sheet->lblUserID()->text(), QString());
    QCOMPARE(sheet->tfCurveNumber()->text(), QStringLiteral("12"));
    QCOMPARE(sheet->tfCurveLabel()->text(), QStringLiteral("  Blanks kept  "));
    // Shown from its start: scrolled to its end, a long label reads as another one.
    QCOMPARE(sheet->tfCurveLabel()->cursorPosition(), 0);
    QCOMPARE(sheet->levels, levels);
    QCOMPARE(sheet->output()->topLevelItemCount(), levels.size());
    // One row per level: input X in column 0, output Y in column 1, each truncated to a whole
    // number through qint64.
    for (int i = 0; i < levels.size(); ++i) {
        const QTreeWidgetItem *row = sheet->output()->topLevelItem(i);
        QCOMPARE(row->text(0), QString::number(qint64(levels[i].X)));
        QCOMPARE(row->text(1), QString::number(qint64(levels[i].Y)));
    }
    // A curve numbered 0 shows 0 (Export Now refuses it later).
    f.curve.id = 0;
    QPointer<winCurveExportEOS> second = f.open(f.contents());
    QCOMPARE(second->tfCurveNumber()->text(), QStringLiteral("0"));
    QCOMPARE(f.app.exportWindows.size(), 2);
}

void TestExportSheet::workedExport_data()
{
    QTest::addColumn<bool>("slip");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("OSC 1.0, length prefix") << false << WorkedExport::LengthPrefixed();
    QTest::newRow("OSC 1.1, SLIP") << true << WorkedExport::Slip();
}

void TestExportSheet::workedExport()
{
    QFETCH(bool, slip);
    QFETCH(QByteArray, expected);
    // The curve's own 3 and "Old" differ from the sheet's 5 and " Slow Start ". The later checks
    // therefore show the curve took the sheet's values.
    Fixture f(slip);
    f.curve.id = 3;
    f.curve.label = QStringLiteral("Old");
    QPointer<winCurveExportEOS> sheet =
        f.open({f.app.eosShowName, f.app.connection.RemoteAddress(), QStringLiteral("1"), 5,
                QStringLiteral(" Slow Start "), workedLevels()});
    QVERIFY(QTest::qWaitForWindowExposed(sheet));

    pressExportNow(sheet);
    // Waits for the byte count first, so the full comparison runs only once the whole stream has
    // arrived.
    QTRY_COMPARE(f.console.received.size(), expected.size());
    QCOMPARE(f.console.received, expected);
    // The order is: select the user, open the curve in Blind, clear its points, one command per
    // level, then the label, trimmed.
    QCOMPARE(f.console.addresses(),
             (QStringList{"/eos/user/1", "/eos/newcmd/Blind/Curve/5/Enter",
                          "/eos/newcmd/Clear_Points/Enter", "/eos/newcmd/00/At/00/Enter",
                          "/eos/newcmd/050/At/075/Enter", "/eos/newcmd/0100/At/0100/Enter",
                          "/eos/set/curve/5/label"}));
    // Then the curve takes the number and label, and the sheet is closed and unlisted.
    QTRY_VERIFY(!sheet);
    // Exported is emitted once with the trimmed label, and the opener's lambda copies it into the
    // curve.
    QCOMPARE(f.exported, (QList<QPair<qint64, QString>>{{5, QStringLiteral("Slow Start")}}));
    QCOMPARE(f.curve.id, qint64(5));
    QCOMPARE(f.curve.label, QStringLiteral("Slow Start"));
    QVERIFY(f.app.exportWindows.isEmpty());
    QVERIFY(f.dialogs.calls.isEmpty());
    QVERIFY(f.app.connection.IsConnected());
}

void TestExportSheet::wholeCurve_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("OSC 1.0, length prefix") << false;
    QTest::newRow("OSC 1.1, SLIP") << true;
}

void TestExportSheet::wholeCurve()
{
    QFETCH(bool, slip);
    // Three control points give a curve whose outputs differ from their inputs at many levels,
    // which the count below checks.
    Fixture f(slip);
    f.curve.ControlPoints = 3;
    f.curve.id = 240;
    f.curve.label = QStringLiteral("Quartic");
    // Some input levels have no point of their own on this curve: what is sampled is sent.
    const QList<Point> levels = f.curve.GetRawCurveData(100, 10);
    QVERIFY(levels.size() > 50 && levels.size() <= 101);

    // The expected stream, from the levels, with the test console's own encoder.
    QByteArray expected = TestOSC::frame(TestOSC::str("/eos/user/1"), slip)
        + TestOSC::frame(TestOSC::str("/eos/newcmd/Blind/Curve/240/Enter"), slip)
        + TestOSC::frame(TestOSC::str("/eos/newcmd/Clear_Points/Enter"), slip);
    int differing = 0;
    for (const Point &p : levels) {
        // Levels are sent as whole numbers with a leading 0, so X 37.6 would go out as "037".
        const QByteArray in = QByteArray::number(qint64(p.X));
        const QByteArray out = QByteArray::number(qint64(p.Y));
        // Counts levels whose output differs from their input; more than 10 shows the curve is not
        // the straight line.
        differing += in != out;
        expected +=
            TestOSC::frame(TestOSC::str("/eos/newcmd/0" + in + "/At/0" + out + "/Enter"), slip);
    }
    QVERIFY(differing > 10);
    expected += TestOSC::frame(
        TestOSC::message("/eos/set/curve/240/label", "s", TestOSC::str("Quartic")), slip);

    QPointer<winCurveExportEOS> sheet = f.open(f.contents());
    pressExportNow(sheet);
    QTRY_COMPARE(f.console.received.size(), expected.size());
    QCOMPARE(f.console.received, expected);
    // One packet per level plus four: user, Blind curve, Clear_Points and label.
    QCOMPARE(f.console.packets().size(), levels.size() + 4);
    QTRY_VERIFY(!sheet);
    QCOMPARE(f.exported.size(), 1);
    QCOMPARE(f.curve.id, qint64(240));
}

void TestExportSheet::returnPressesExportNow()
{
    Fixture f;
    QPointer<winCurveExportEOS> sheet = f.open(f.contents());
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    sheet->tfCurveNumber()->setFocus();
    // The export button is the sheet's default button, so Return in a line edit presses it.
    QTest::keyClick(sheet->tfCurveNumber(), Qt::Key_Return);
    QTRY_VERIFY(!sheet);
    QCOMPARE(f.exported.size(), 1);
    // The default curve is the straight line of 101 levels, so 101 + 4 = 105 packets.
    QTRY_COMPARE(f.console.packets().size(), 105);
}

void TestExportSheet::numberChecks_data()
{
    QTest::addColumn<QString>("text");
    // The number sent for a row: "0042" goes out as 42, without its leading zeros.
    QTest::addColumn<qint64>("sent"); // 0: refused

    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("0") << "0" << qint64(0);
    QTest::newRow("00") << "00" << qint64(0);
    QTest::newRow("0000") << "0000" << qint64(0);
    // Values no one can type in the four-digit field, set directly as a window's fill could. The
    // check at Export Now still refuses them.
    QTest::newRow("12000, as a window fills it") << "12000" << qint64(0);
    QTest::newRow("negative, as a window fills it") << "-3" << qint64(0);
    QTest::newRow("0042") << "0042" << qint64(42);
    QTest::newRow("1") << "1" << qint64(1);
    QTest::newRow("9999") << "9999" << qint64(9999);
}

void TestExportSheet::numberChecks()
{
    QFETCH(QString, text);
    QFETCH(qint64, sent);
    Fixture f;
    f.curve.id = 77;
    f.curve.label = QStringLiteral("Keep");
    QPointer<winCurveExportEOS> sheet =
        f.open({QString(), QString(), QStringLiteral("1"), 1, QStringLiteral("L"), workedLevels()});
    // setText skips the field's key filtering, so texts a user could not type still reach the
    // export check.
    sheet->tfCurveNumber()->setText(text);
    pressExportNow(sheet);

    if (sent == 0) {
        // Exactly one message, and its dialog is parented to the sheet.
        QCOMPARE(f.dialogs.messages(), QStringList{winCurveExportEOS::invalidNumberMessage()});
        QCOMPARE(f.dialogs.calls.first().parent.data(), sheet.data());
        // Checked from byte 0: the console received nothing at all, not even the user selection.
        QVERIFY(f.nothingSentSince(0));
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->tfCurveNumber()->text(), text);
        QCOMPARE(f.app.exportWindows.size(), 1);
        QVERIFY(f.exported.isEmpty());
        QCOMPARE(f.curve.id, qint64(77));
        QCOMPARE(f.curve.label, QStringLiteral("Keep"));
        return;
    }
    const QByteArray n = QByteArray::number(sent);
    // Three worked levels plus four gives 7 packets. Index 1 is the Blind curve command and index
    // 6 the label message.
    QTRY_COMPARE(f.console.packets().size(), 7);
    QCOMPARE(f.console.packets()[1], TestOSC::str("/eos/newcmd/Blind/Curve/" + n + "/Enter"));
    QCOMPARE(f.console.packets()[6],
             TestOSC::message("/eos/set/curve/" + n + "/label", "s", TestOSC::str("L")));
    QTRY_VERIFY(!sheet);
    QCOMPARE(f.curve.id, sent);
    QVERIFY(f.dialogs.calls.isEmpty());
}

void TestExportSheet::labels_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("lastPacket");
    QTest::addColumn<QString>("curveLabel");

    // The last point's packet is what arrives last when no label message is sent.
    const QByteArray lastPoint = TestOSC::str("/eos/newcmd/0100/At/0100/Enter");
    QTest::newRow("trimmed") << "  Slow Start  "
                             << TestOSC::message("/eos/set/curve/1/label", "s",
                                                 TestOSC::str("Slow Start"))
                             << "Slow Start";
    QTest::newRow("empty: no label message") << "" << lastPoint << "";
    QTest::newRow("blanks: no label message, label emptied") << "    " << lastPoint << "";
    // The label goes out as UTF-8: the expected argument is the bytes of the shown text.
    QTest::newRow("UTF-8") << QString::fromUtf8("Fäde ✓")
                           << TestOSC::message("/eos/set/curve/1/label", "s",
                                               TestOSC::str("F\xc3\xa4"
                                                            "de \xe2\x9c\x93"))
                           << QString::fromUtf8("Fäde ✓");
    // The slash stays inside the string argument; the address keeps the curve number alone.
    QTest::newRow("slashes stay inside the argument")
        << "a/b" << TestOSC::message("/eos/set/curve/1/label", "s", TestOSC::str("a/b")) << "a/b";
}

void TestExportSheet::labels()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, lastPacket);
    QFETCH(QString, curveLabel);
    Fixture f;
    QPointer<winCurveExportEOS> sheet = f.open(
        {QString(), QString(), QStringLiteral("1"), 1, QStringLiteral("Before"), workedLevels()});
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    sheet->tfCurveLabel()->setFocus();
    sheet->tfCurveLabel()->selectAll();
    // Backspace over the selection empties the field, so the row's text is all that is in it.
    QTest::keyClick(sheet->tfCurveLabel(), Qt::Key_Backspace);
    // Keys carry Latin-1 text only; other text is put in as the keyboard's input method would.
    bool latin1 = true;
    // Text with any character at or above 0x80 goes in through insert(), bypassing key events.
    for (QChar c : typed)
        latin1 = latin1 && c.unicode() < 0x80;
    if (latin1)
        QTest::keyClicks(sheet->tfCurveLabel(), typed);
    else
        sheet->tfCurveLabel()->insert(typed);
    QCOMPARE(sheet->tfCurveLabel()->text(), typed);
    pressExportNow(sheet);
    QTRY_VERIFY(!sheet);
    // Closed once the bytes have left; they arrive at the console a moment later.
    QTRY_COMPARE(f.console.packets().size(), lastPacket.startsWith("/eos/set") ? 7 : 6);
    QCOMPARE(f.console.packets().last(), lastPacket);
    QCOMPARE(f.curve.label, curveLabel);
}

void TestExportSheet::labelHasNoLengthLimit()
{
    Fixture f;
    // Filled whole from the curve.
    const QString fromCurve(40000, QLatin1Char('c'));
    QPointer<winCurveExportEOS> filled =
        f.open({QString(), QString(), QStringLiteral("1"), 1, fromCurve, workedLevels()});
    QCOMPARE(filled->tfCurveLabel()->text(), fromCurve);
    // Cancel closes the first sheet before the second one opens; QTRY waits for its deletion.
    QTest::mouseClick(filled->btnCancel(), Qt::LeftButton);
    QTRY_VERIFY(!filled);

    // Pasted whole by the user, sent whole and written back whole.
    const QString pasted = QString(40000, QLatin1Char('p')) + QStringLiteral("end");
    QPointer<winCurveExportEOS> sheet = f.open(
        {QString(), QString(), QStringLiteral("1"), 1, QStringLiteral("Before"), workedLevels()});
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QGuiApplication::clipboard()->setText(pasted);
    sheet->tfCurveLabel()->setFocus();
    sheet->tfCurveLabel()->selectAll();
    QTest::keyClick(sheet->tfCurveLabel(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(sheet->tfCurveLabel()->text().size(), pasted.size());
    pressExportNow(sheet);
    QTRY_VERIFY(!sheet);
    QTRY_COMPARE(f.console.packets().size(), 7);
    // The whole 40003-character label reaches the console as one string argument.
    QCOMPARE(f.console.packets().last(),
             TestOSC::message("/eos/set/curve/1/label", "s", TestOSC::str(pasted.toUtf8())));
    QCOMPARE(f.curve.label, pasted);
}

void TestExportSheet::labelIsOneLine_data()
{
    QTest::addColumn<QString>("pasted"); // with Ctrl+V over the whole label
    QTest::addColumn<QString>("label");  // what the console gets and the curve takes

    QTest::newRow("line breaks and a tab") << "Line one\nLine two\tTabbed\r\nEnd"
                                           << "Line one Line two Tabbed End";
    QTest::newRow("an escape sequence") << "Fade\x1b[2Jin"
                                        << "Fade [2Jin";
    QTest::newRow("a NUL, which would end the string on the wire")
        << QString::fromLatin1("Fade\0in", 7) << "Fade in";
    QTest::newRow("bell and delete at the ends") << "\x07"
                                                    "Fade in\x7f"
                                                 << "Fade in";
    QTest::newRow("nothing but control characters: no label message, label emptied")
        << "\r\n\t\x1b\n"
        << "";
    QTest::newRow("a line of its own stays as it is (control)") << "Fade in"
                                                                << "Fade in";
}

void TestExportSheet::labelIsOneLine()
{
    QFETCH(QString, pasted);
    QFETCH(QString, label);
    Fixture f;
    QPointer<winCurveExportEOS> sheet = f.open(
        {QString(), QString(), QStringLiteral("1"), 1, QStringLiteral("Before"), workedLevels()});
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QGuiApplication::clipboard()->setText(pasted);
    QLineEdit *field = sheet->tfCurveLabel();
    // Click, Ctrl+A, Ctrl+V: the paste goes through the field's own key handling, as a user's
    // would.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // The field keeps the pasted text unchanged; the cleanup happens only when the export is made.
    QCOMPARE(field->text(), pasted);

    pressExportNow(sheet);
    QTRY_VERIFY(!sheet);
    const QByteArray lastPacket = label.isEmpty()
        ? TestOSC::str("/eos/newcmd/0100/At/0100/Enter")
        : TestOSC::message("/eos/set/curve/1/label", "s", TestOSC::str(label.toUtf8()));
    QTRY_COMPARE(f.console.packets().size(), label.isEmpty() ? 6 : 7);
    QCOMPARE(f.console.packets().last(), lastPacket);
    QCOMPARE(f.exported, (QList<QPair<qint64, QString>>{{1, label}}));
    QCOMPARE(f.curve.label, label);
}

void TestExportSheet::altKeysTypeNothing_data()
{
    QTest::addColumn<bool>("label"); // the label field; else the number
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");   // pressed after the typing
    // Each row's field is emptied with Ctrl+A and typing before the key is pressed.
    QTest::addColumn<QString>("shown"); // the field's text then, sent as it stands

    // The sheet shows no menus: no title opens, and the letter stays out all the same.
    QTest::newRow("number, Alt+5") << false << "42"
                                   << "Alt+5"
                                   << "42";
    QTest::newRow("label, Alt+V") << true << "Slow"
                                  << "Alt+V"
                                  << "Slow";
    QTest::newRow("label, Alt+F") << true << "Slow"
                                  << "Alt+F"
                                  << "Slow";
    QTest::newRow("label, Alt+Shift+E") << true << "Slow"
                                        << "Alt+Shift+E"
                                        << "Slow";
    QTest::newRow("label, AltGr+@ (control)") << true << "Slow"
                                              << "AltGr+@"
                                              << "Slow@";
}

void TestExportSheet::altKeysTypeNothing()
{
    QFETCH(bool, label);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    // As in the program, the menus watch every key of every window.
    MainMenuBar menus;
    Fixture f;
    QPointer<winCurveExportEOS> sheet = f.open(
        {QString(), QString(), QStringLiteral("1"), 1, QStringLiteral("Before"), workedLevels()});
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QLineEdit *field = label ? sheet->tfCurveLabel() : sheet->tfCurveNumber();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, typed);

    // Sent to the sheet's window handle, as the window system would, rather than to the field.
    pressKey(sheet->windowHandle(), key);

    QCOMPARE(field->text(), shown);
    // Focus stays in the field, no menu popup opened, and nothing beeped.
    QCOMPARE(QApplication::focusWidget(), field);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(f.dialogs.beeps, 0);
    pressExportNow(sheet);
    QTRY_VERIFY(!sheet);
    // In a number row the label stays "Before" and the number is the shown text, 42. In a label
    // row the number stays 1.
    QCOMPARE(f.exported,
             (QList<QPair<qint64, QString>>{
                 {label ? 1 : shown.toLongLong(), label ? shown : QString("Before")}}));
}

void TestExportSheet::consoleTextsOnOneLine_data()
{
    QTest::addColumn<QByteArray>("text"); // as the console sends it
    QTest::addColumn<QString>("shown");

    QTest::newRow("one line as it is") << QByteArray("Chan 1 @ 50") << "Chan 1 @ 50";
    // Every CR, LF, CR-LF, U+2028 and U+2029 becomes one space.
    QTest::newRow("line feed") << QByteArray("Chan 1\n@ 50") << "Chan 1 @ 50";
    QTest::newRow("carriage return and line feed: one space")
        << QByteArray("Chan 1\r\n@ 50") << "Chan 1 @ 50";
    QTest::newRow("carriage return") << QByteArray("Chan 1\r@ 50") << "Chan 1 @ 50";
    QTest::newRow("line and paragraph separators") << QByteArray("Chan 1\xe2\x80\xa8@\xe2\x80\xa9"
                                                                 "50")
                                                   << "Chan 1 @ 50";
    QTest::newRow("blank lines keep their spaces")
        << QByteArray("Chan 1\n\n@ 50\n") << "Chan 1  @ 50 ";
}

void TestExportSheet::consoleTextsOnOneLine()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);
    Fixture f;
    // User 4 on both the console and the sheet, so the command-line message below is addressed to
    // this sheet.
    f.console.user = 4;
    // The show name as the application holds it from the console, unchanged.
    winCurveExportEOS::Contents c = f.contents(QStringLiteral("4"));
    // fromUtf8 turns the separator bytes into U+2028 and U+2029 before the sheet shows them.
    c.showName = QString::fromUtf8(text);
    QPointer<winCurveExportEOS> sheet = f.open(c);
    QCOMPARE(sheet->lblShowName()->text(), shown);
    // The same text through the console's command-line path, which arrives over the socket, hence
    // QTRY.
    f.console.send(TestOSC::message("/eos/out/user/4/cmd", "s", TestOSC::str(text)));
    QTRY_COMPARE(sheet->lblCommandLine()->text(), shown);
}

void TestExportSheet::emptyLevels()
{
    // Uses the SLIP framing, so the four-message stream is also checked in that framing.
    Fixture f(true);
    QPointer<winCurveExportEOS> sheet =
        f.open({QString(), QString(), QStringLiteral("1"), 8, QStringLiteral("L"), {}});
    // No levels, no rows: only the user, Blind curve, Clear_Points and label messages are sent.
    QCOMPARE(sheet->output()->topLevelItemCount(), 0);
    pressExportNow(sheet);
    QTRY_VERIFY(!sheet);
    QTRY_COMPARE(f.console.addresses(),
                 (QStringList{"/eos/user/1", "/eos/newcmd/Blind/Curve/8/Enter",
                              "/eos/newcmd/Clear_Points/Enter", "/eos/set/curve/8/label"}));
    QCOMPARE(f.exported.size(), 1);
}

void TestExportSheet::userNumber_data()
{
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QString>("firstAddress"); // empty: refused

    QTest::newRow("1") << "1"
                       << "/eos/user/1";
    // The address is written from the parsed number: "07" gives user 7.
    QTest::newRow("written from its number") << "07"
                                             << "/eos/user/7";
    QTest::newRow("empty: no user known") << ""
                                          << "";
    QTest::newRow("0: no user reported") << "0"
                                         << "";
    // Not a plain number, so it is refused and its text never becomes part of an address.
    QTest::newRow("free text never reaches the address") << "7/../newcmd/Go"
                                                         << "";
    QTest::newRow("letters") << "Waiting..."
                             << "";
    QTest::newRow("negative") << "-1"
                              << "";
}

void TestExportSheet::userNumber()
{
    QFETCH(QString, userText);
    QFETCH(QString, firstAddress);
    Fixture f;
    // The row's text goes in as the sheet's user text; refused rows must send nothing.
    QPointer<winCurveExportEOS> sheet = f.open(f.contents(userText));
    pressExportNow(sheet);
    if (firstAddress.isEmpty()) {
        QCOMPARE(f.dialogs.messages(), QStringList{winCurveExportEOS::noUserMessage()});
        QVERIFY(f.nothingSentSince(0));
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(f.exported.isEmpty());
        return;
    }
    QTRY_VERIFY(!sheet);
    QTRY_COMPARE(f.console.packets().size(), 105);
    QCOMPARE(f.console.addresses().first(), firstAddress);
}

void TestExportSheet::linkDown()
{
    Fixture f;
    QPointer<winCurveExportEOS> sheet = f.open(f.contents());
    // The console goes away while the sheet is open.
    f.console.closePeer();
    // The application counts the disconnection once the closed peer is seen.
    QTRY_COMPARE(f.app.count("disconnected"), 1);
    const qsizetype before = f.console.received.size();
    pressExportNow(sheet);
    QCOMPARE(f.dialogs.messages(), QStringList{winCurveExportEOS::notConnectedMessage()});
    QVERIFY(sheet && sheet->isVisible());
    QVERIFY(f.exported.isEmpty());
    QCOMPARE(f.curve.id, qint64(1));
    // No bytes arrived and none wait in the socket's write buffer, so nothing goes out on
    // reconnect either.
    QCOMPARE(f.console.received.size(), before);
    QCOMPARE(f.app.connection.bytesToWrite(), qint64(0));

    // Connected again, the same sheet sends.
    QVERIFY(f.app.connectTo(f.console));
    pressExportNow(sheet);
    QTRY_VERIFY(!sheet);
    QCOMPARE(f.exported.size(), 1);
}

void TestExportSheet::closing_data()
{
    QTest::addColumn<int>("how");
    // 0 clicks Cancel, 1 presses Escape in the number field, 2 calls close() as the window
    // manager's close would.
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("the window manager") << 2;
}

void TestExportSheet::closing()
{
    QFETCH(int, how);
    Fixture f;
    f.curve.id = 9;
    f.curve.label = QStringLiteral("Keep");
    // Two sheets, so the test sees that only the closed one leaves exportWindows.
    QPointer<winCurveExportEOS> other = f.open(f.contents());
    QPointer<winCurveExportEOS> sheet = f.open(f.contents());
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(f.app.exportWindows.size(), 2);
    const int removesBefore = f.app.removeCalls;

    if (how == 0)
        QTest::mouseClick(sheet->btnCancel(), Qt::LeftButton);
    else if (how == 1)
        QTest::keyClick(sheet->tfCurveNumber(), Qt::Key_Escape);
    else
        sheet->close();

    // Right after closing, the sheet may not yet be deleted, but if it still exists it must be
    // marked closing and hidden.
    QVERIFY(!sheet || (sheet->closing && !sheet->isVisible()));
    // One close causes exactly one removal call.
    QCOMPARE(f.app.removeCalls, removesBefore + 1);
    QCOMPARE(f.app.exportWindows.size(), 1);
    QCOMPARE(f.app.exportWindows.first().data(), other.data());
    QTRY_VERIFY(!sheet);
    // Nothing sent, the curve unchanged, the link untouched.
    QVERIFY(f.nothingSentSince(0));
    QVERIFY(f.exported.isEmpty());
    QCOMPARE(f.curve.id, qint64(9));
    QCOMPARE(f.curve.label, QStringLiteral("Keep"));
    QVERIFY(f.app.connection.IsConnected());
    QCOMPARE(f.app.count("disconnected"), 0);
    QVERIFY(f.dialogs.calls.isEmpty());
}

void TestExportSheet::sheetDestroyedWithItsWindow()
{
    Fixture f;
    QPointer<winCurveExportEOS> sheet = f.open(f.contents());
    // Deleting the window deletes its child sheet at once, so the QPointer is null without
    // waiting.
    f.window.reset();
    QVERIFY(!sheet);
    // The list's entry empties itself; a command line for its user finds nothing to touch.
    f.console.send(TestOSC::message("/eos/out/user/1/cmd", "s", TestOSC::str("after")));
    // Messages on one connection arrive in order. Once the show name reads "sync", the earlier
    // command line for user 1 has been handled with no sheet left.
    f.console.sendString("/eos/out/show/name", "sync");
    QTRY_COMPARE(f.app.eosShowName, QStringLiteral("sync"));
    // The null entry is dropped from the list only here.
    f.app.RemoveClosingWindows();
    QVERIFY(f.app.exportWindows.isEmpty());
}

void TestExportSheet::secondPressWhileSending()
{
    Fixture f;
    QPointer<winCurveExportEOS> sheet = f.open(f.contents());
    // Called directly, so sending() and the disabled button are checked before the event loop lets
    // the frames out.
    sheet->btnExport_Action();
    // The frames are still leaving the connection: the sheet is sending and refuses a second go.
    QVERIFY(sheet->sending());
    QVERIFY(!sheet->btnExport()->isEnabled());
    // A second call, a click on the disabled button and Return in the label field must all start
    // nothing new.
    sheet->btnExport_Action();
    QTest::mouseClick(sheet->btnExport(), Qt::LeftButton);
    QTest::keyClick(sheet->tfCurveLabel(), Qt::Key_Return);
    QTRY_VERIFY(!sheet);
    QCOMPARE(f.exported.size(), 1);
    QTRY_COMPARE(f.console.packets().size(), 105);
    QVERIFY(f.nothingSentSince(f.console.received.size()));
    // 105 export packets plus the marker's one: any second export would have added more packets
    // ahead of the marker.
    QCOMPARE(f.console.packets().size(), 105 + 1);
    QVERIFY(f.dialogs.calls.isEmpty());
}

namespace {

// A connection whose socket takes the first `accept` frames and refuses the rest.
class RefusingConnection : public ConsoleConnection
{
public:
    // With accept at 4, the first four calls see 4, 3, 2, 1, pass the test and are sent. The fifth
    // sees 0 and is dropped, and accept keeps falling below zero after that.
    int accept = 0;
    void Send(const PelkoOSC::OSCContainer *container) override
    {
        if (accept-- > 0)
            ConsoleConnection::Send(container);
        // Otherwise nothing is written: the frame counts as not handed over.
    }
};

} // namespace

void TestExportSheet::writeFailureIsReported()
{
    // Built by hand instead of with Fixture, so the refusing connection can be put in app.console.
    ConsoleTestApp app;
    ScriptedDialogs dialogs;
    TestConsole console;
    QVERIFY(console.listen());
    RefusingConnection connection;
    connection.Address = QStringLiteral("127.0.0.1");
    connection.Port = console.port();
    // Four frames pass: user, Blind curve, Clear_Points and the first level. The second level is
    // refused.
    connection.accept = 4;
    app.console = &connection;
    connection.Connect();
    QTRY_VERIFY(connection.IsConnected());

    auto window = documentWindow();
    QPointer<winCurveExportEOS> sheet = winCurveExportEOS::Open(
        window.get(),
        {QString(), QString(), QStringLiteral("1"), 5, QStringLiteral("L"), workedLevels()});
    int exported = 0;
    connect(sheet, &winCurveExportEOS::Exported, [&] { ++exported; });
    pressExportNow(sheet);
    // The refused frame ends the export with the send-failed message, and the sheet can be used
    // again.
    QCOMPARE(dialogs.messages(), QStringList{winCurveExportEOS::sendFailedMessage()});
    QVERIFY(sheet && sheet->isVisible());
    QVERIFY(!sheet->sending());
    QVERIFY(sheet->btnExport()->isEnabled());
    QCOMPARE(exported, 0);
    // What had been handed over before the failure went out; nothing after it.
    QTRY_COMPARE(console.packets().size(), 4);
    // Gives stray bytes 50 ms to arrive, so the exact address list below would see them.
    QTest::qWait(50);
    QCOMPARE(console.addresses(),
             (QStringList{"/eos/user/1", "/eos/newcmd/Blind/Curve/5/Enter",
                          "/eos/newcmd/Clear_Points/Enter", "/eos/newcmd/00/At/00/Enter"}));
    // Points app.console back to the application's own connection before `connection`, declared
    // after `app`, is destroyed first.
    app.console = &app.connection;
}

void TestExportSheet::linkEndsBeforeTheBytesLeave()
{
    Fixture f;
    QPointer<winCurveExportEOS> sheet = f.open(f.contents());
    // Started directly, so the frames are still queued in the socket when the link is cut.
    sheet->btnExport_Action();
    QVERIFY(sheet->sending());
    // The link fails with the frames still queued: they never leave.
    f.app.connection.abort();
    QCOMPARE(f.app.count("disconnected"), 1);
    QVERIFY(!sheet->sending());
    QVERIFY(f.exported.isEmpty());
    // Reported from the event loop, not from inside the socket's signal.
    QVERIFY(f.dialogs.calls.isEmpty());
    QTRY_COMPARE(f.dialogs.messages(), QStringList{winCurveExportEOS::sendFailedMessage()});
    QVERIFY(sheet && sheet->isVisible());
    QCOMPARE(f.curve.id, qint64(1));
    QTest::qWait(50);
    // After 50 ms the console has received not a single byte, since all frames were still queued.
    QCOMPARE(f.console.received, QByteArray());
}

void TestExportSheet::commandLinesWhileOpen()
{
    Fixture f;
    f.console.user = 4;
    QPointer<winCurveExportEOS> mine = f.open(f.contents(QStringLiteral("4")));
    // A second sheet for user 5 shows that a command line for user 4 reaches only the sheet of
    // user 4.
    QPointer<winCurveExportEOS> theirs = f.open(f.contents(QStringLiteral("5")));
    f.console.send(TestOSC::message("/eos/out/user/4/cmd", "s", TestOSC::str("LIVE: Chan 1 @")));
    QTRY_COMPARE(mine->lblCommandLine()->text(), QStringLiteral("LIVE: Chan 1 @"));
    QCOMPARE(theirs->lblCommandLine()->text(), QStringLiteral("Waiting..."));
    // The console's answers to the export itself reach the sheet of that user while it sends.
    QTest::mouseClick(theirs->btnCancel(), Qt::LeftButton);
    QTest::mouseClick(mine->btnExport(), Qt::LeftButton);
    QTRY_VERIFY(!mine);
    QTRY_COMPARE(f.console.packets().size(), 105);
    QCOMPARE(f.console.addresses().first(), QStringLiteral("/eos/user/4"));
}

void TestExportSheet::peerClosesMidExport_data()
{
    QTest::addColumn<bool>("slip");
    QTest::addColumn<int>("after");
    for (bool slip : {false, true}) {
        // Six rows: both framings, with the console closing after 1, 40 or 2000 received bytes.
        for (int after : {1, 40, 2000}) {
            QTest::addRow("%s, after %d bytes", slip ? "SLIP" : "length prefix", after)
                << slip << after;
        }
    }
}

void TestExportSheet::peerClosesMidExport()
{
    QFETCH(bool, slip);
    QFETCH(int, after);
    Fixture f(slip);
    // The console cuts the link after this many received bytes; -1 further down lets it keep the
    // link.
    f.console.closeAfterBytes = after;
    f.curve.id = 6;
    QPointer<winCurveExportEOS> sheet = f.open(f.contents());
    pressExportNow(sheet);
    // Either every byte left the connection before the console went away (exported, closed),
    // or the failure is told and nothing is exported. Never both, never neither.
    QTRY_VERIFY(!sheet || !f.dialogs.calls.isEmpty());
    // Whichever way the export ended, the link is gone by now, and the checks below tell which
    // outcome happened.
    QTRY_COMPARE(f.app.count("disconnected"), 1);
    QTest::qWait(50);
    if (f.exported.isEmpty()) {
        QCOMPARE(f.dialogs.messages(), QStringList{winCurveExportEOS::sendFailedMessage()});
        QVERIFY(sheet);
        QCOMPARE(f.curve.id, qint64(1));
    } else {
        QVERIFY(f.dialogs.calls.isEmpty());
        QVERIFY(!sheet);
        QCOMPARE(f.curve.id, qint64(6));
    }
    QVERIFY(!f.app.connection.IsConnected());
    // The program goes on: a new link and a new export work.
    f.console.closeAfterBytes = -1;
    QVERIFY(f.app.connectTo(f.console));
    const qsizetype before = f.console.received.size();
    QPointer<winCurveExportEOS> again = f.open(f.contents());
    pressExportNow(again);
    QTRY_VERIFY(!again);
    QTRY_VERIFY(f.console.received.size() > before);
}

void TestExportSheet::peerSendsGarbageDuringExport_data()
{
    QTest::addColumn<bool>("slip");
    QTest::addColumn<QByteArray>("garbage");
    QTest::newRow("length prefix, a huge length")
        << false << QByteArray("\x7F\xFF\xFF\xFF\x01\x02", 6);
    QTest::newRow("length prefix, non-OSC packets")
        << false
        << TestOSC::lengthFrame(QByteArray("#bundl\0\0", 8))
            + TestOSC::lengthFrame("\xFF\xFF\xFF\xFF");
    QTest::newRow("SLIP, stray bytes") << true << QByteArray("\xDB\xC0\x00\x01\xC0\xC0zz", 8);
}

void TestExportSheet::peerSendsGarbageDuringExport()
{
    QFETCH(bool, slip);
    QFETCH(QByteArray, garbage);
    Fixture f(slip);
    bool sent = false;
    // Fires on the first bytes the console receives, so the garbage arrives while the export is
    // still going out.
    f.console.onBytes = [&](const QByteArray &) {
        if (!sent) {
            sent = true;
            f.console.sendRaw(garbage);
        }
    };
    QPointer<winCurveExportEOS> sheet = f.open(f.contents());
    pressExportNow(sheet);
    // Either the sheet finishes and closes, or a failure dialog appears if the garbage ends the
    // link.
    QTRY_VERIFY(!sheet || !f.dialogs.calls.isEmpty());
    QTest::qWait(50);
    // Our bytes go out whole whatever the console says back, unless the link is cut first.
    if (!f.exported.isEmpty()) {
        QVERIFY(f.dialogs.calls.isEmpty());
        // Exported means all 105 packets reached the console despite the reply.
        QTRY_COMPARE(f.console.packets().size(), 105);
    } else {
        QCOMPARE(f.dialogs.messages(), QStringList{winCurveExportEOS::sendFailedMessage()});
    }
}

void TestExportSheet::peerFloodsDuringExport_data()
{
    // Reuses wholeCurve_data's single `slip` column, so the same two framings run.
    wholeCurve_data();
}

void TestExportSheet::peerFloodsDuringExport()
{
    QFETCH(bool, slip);
    Fixture f(slip);
    bool flooded = false;
    f.console.onBytes = [&](const QByteArray &) {
        if (!flooded) {
            flooded = true;
            // Flooded once, at the first bytes, while the export is still being written.
            f.console.flood(30000);
        }
    };
    QPointer<winCurveExportEOS> sheet = f.open(f.contents());
    pressExportNow(sheet);
    // A 20-second limit leaves room for the application to read the flood while the export still
    // completes.
    QTRY_VERIFY_WITH_TIMEOUT(!sheet, 20000);
    QCOMPARE(f.exported.size(), 1);
    QTRY_COMPARE(f.console.packets().size(), 105);
    QVERIFY(f.dialogs.calls.isEmpty());
    QVERIFY(f.app.connection.IsConnected());
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TestExportSheet)
#include "tst_exportsheet.moc"
