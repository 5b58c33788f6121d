// The console connection: what it makes of the console's messages (show name, user, command
// lines to the export sheets), and the link's life against a test console on 127.0.0.1 in both
// framings: up, dropped by the peer, ended by the user, refused, replaced, and bad peers.
#include "ConsoleTestApp.h"
#include "TestConsole.h"
#include "console/ConsoleConnection.h"
#include "console/winCurveExportEOS.h"
#include "osc/OSCParameter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using PelkoOSC::OSCParameter;
using PelkoOSC::OSCParameterType;

// Lets QTest data columns and QFETCH carry a list of OSC parameters.
Q_DECLARE_METATYPE(QList<OSCParameter>)

namespace {

// An empty QVariant is the default value, for rows that only need the type.
OSCParameter arg(OSCParameterType type, const QVariant &value = {})
{
    return OSCParameter(type, value);
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. The server is closed at once, so nothing listens
    // there afterwards. The result is 0 if the listen failed, and the test checks for that.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestConsoleConnection : public QObject
{
    Q_OBJECT

private slots:
    // The first group calls the message handler directly with no link. The second and third groups
    // run a real link against a TestConsole.
    void consoleMessages_data();
    void consoleMessages();
    void commandLines_data();
    void commandLines();
    void commandLineIsPlainText();
    void closedSheetGetsNoCommandLine();

    void linkComesUpAndGreets_data();
    void linkComesUpAndGreets();
    void peerDropEndsLinkOnce_data();
    void peerDropEndsLinkOnce();
    void ownDisconnectEndsLinkOnce();
    void refusedConnectEndsOnceNeverUp();
    void disconnectWhileConnectingNeverComesUp();
    void newConnectionForgetsTheOldConsole();
    void reconnectAfterDropReusesTheObject();
    void nothingIsWrittenWhileDown();

    void garbageFromPeer_data();
    void garbageFromPeer();
    void floodOfReports_data();
    void floodOfReports();
    void greetingsShowInOneNotice();
};

void TestConsoleConnection::consoleMessages_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QList<OSCParameter>>("arguments");
    QTest::addColumn<QString>("showName");
    QTest::addColumn<qint64>("user");
    QTest::addColumn<int>("stateSignals");

    // Before each row: show name "Before", user 42.
    const QString name = QStringLiteral("/eos/out/show/name");
    const QString user = QStringLiteral("/eos/out/user");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const qint64 max = std::numeric_limits<qint64>::max();

    QTest::newRow("show name") << name
                               << QList<OSCParameter>{arg(OSCParameterType::String, "My Show")}
                               << "My Show" << qint64(42) << 1;
    QTest::newRow("show name, two arguments: the first counts")
        << name
        << QList<OSCParameter>{arg(OSCParameterType::String, "A"),
                               arg(OSCParameterType::String, "B")}
        << "A" << qint64(42) << 1;
    // The expected show name is whatever StringValue gives for an Int32 of 5, taken from the
    // parameter class itself.
    QTest::newRow("show name as an Int32: its string reading")
        << name << QList<OSCParameter>{arg(OSCParameterType::Int32, 5)}
        << arg(OSCParameterType::Int32, 5).StringValue() << qint64(42) << 1;
    QTest::newRow("user Int32 7") << user << QList<OSCParameter>{arg(OSCParameterType::Int32, 7)}
                                  << "Before" << qint64(7) << 1;
    QTest::newRow("user Float 3.9")
        << user << QList<OSCParameter>{arg(OSCParameterType::Float, 3.9)} << "Before" << qint64(3)
        << 1;
    QTest::newRow("user Float -2.5")
        << user << QList<OSCParameter>{arg(OSCParameterType::Float, -2.5)} << "Before" << qint64(-2)
        << 1;
    QTest::newRow("user String") << user << QList<OSCParameter>{arg(OSCParameterType::String, "12")}
                                 << "Before" << qint64(0) << 1;
    QTest::newRow("user Nil") << user << QList<OSCParameter>{OSCParameter()} << "Before"
                              << qint64(0) << 1;
    QTest::newRow("user Int64") << user
                                << QList<OSCParameter>{arg(OSCParameterType::Int64,
                                                           qint64(5000000000))}
                                << "Before" << qint64(5000000000) << 1;
    // 1e300 does not fit in 64 bits, so the user becomes the largest qint64.
    QTest::newRow("user Double beyond 64 bits saturates")
        << user << QList<OSCParameter>{arg(OSCParameterType::Double, 1e300)} << "Before" << max
        << 1;
    QTest::newRow("user Double NaN reads 0")
        << user << QList<OSCParameter>{arg(OSCParameterType::Double, nan)} << "Before" << qint64(0)
        << 1;
    // With no argument there is nothing to read, so the old values stay and no refresh happens.
    QTest::newRow("user without argument: nothing")
        << user << QList<OSCParameter>{} << "Before" << qint64(42) << 0;
    QTest::newRow("show name without argument: nothing")
        << name << QList<OSCParameter>{} << "Before" << qint64(42) << 0;
    // The address must match exactly: a trailing slash, or a different letter case, means no user
    // report.
    QTest::newRow("user with a trailing slash is no user report")
        << QStringLiteral("/eos/out/user/") << QList<OSCParameter>{arg(OSCParameterType::Int32, 9)}
        << "Before" << qint64(42) << 0;
    QTest::newRow("letter case counts")
        << QStringLiteral("/EOS/OUT/USER") << QList<OSCParameter>{arg(OSCParameterType::Int32, 9)}
        << "Before" << qint64(42) << 0;
    QTest::newRow("a command line never changes the user")
        << QStringLiteral("/eos/out/user/7/cmd")
        << QList<OSCParameter>{arg(OSCParameterType::String, "LIVE: Chan 1")} << "Before"
        << qint64(42) << 0;
    QTest::newRow("other addresses are ignored")
        << QStringLiteral("/eos/out/active/chan")
        << QList<OSCParameter>{arg(OSCParameterType::String, "1")} << "Before" << qint64(42) << 0;
}

void TestConsoleConnection::consoleMessages()
{
    QFETCH(QString, address);
    QFETCH(QList<OSCParameter>, arguments);
    QFETCH(QString, showName);
    QFETCH(qint64, user);
    QFETCH(int, stateSignals);

    // No link is made here. Event_MethodInvoked is called directly, as if the console had sent the
    // message.
    ConsoleTestApp app;
    app.eosShowName = QStringLiteral("Before");
    app.eosUser = 42;
    app.connection.Event_MethodInvoked(address, arguments);
    QCOMPARE(app.eosShowName, showName);
    QCOMPARE(app.eosUser, user);
    QCOMPARE(app.count("state"), stateSignals);
}

void TestConsoleConnection::commandLines_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QList<OSCParameter>>("arguments");
    // The command line each of the sheets shows afterwards; the sheets' users are
    // "7", "07", "8", "7".
    QTest::addColumn<QStringList>("shown");

    // "Waiting..." is what a sheet shows before any command line reaches it. A row's list has one
    // entry per sheet, in the order the sheets were made.
    const QList<OSCParameter> line{arg(OSCParameterType::String, "BLIND: Curve 5")};
    const QString w = QStringLiteral("Waiting...");
    const QString l = QStringLiteral("BLIND: Curve 5");

    QTest::newRow("user 7: both sheets of 7, not 07")
        << "/eos/out/user/7/cmd" << line << QStringList{l, w, w, l};
    QTest::newRow("user 07 matches the text 07 only")
        << "/eos/out/user/07/cmd" << line << QStringList{w, l, w, w};
    QTest::newRow("user 8") << "/eos/out/user/8/cmd" << line << QStringList{w, w, l, w};
    // Trace: "/eos/out/user/7/x/cmd" split at the slashes gives "", eos, out, user, 7, x, cmd. The
    // fifth field is "7" and the address ends in "/cmd", so both sheets of user 7 get the line.
    QTest::newRow("only prefix, suffix and fifth field count")
        << "/eos/out/user/7/x/cmd" << line << QStringList{l, w, w, l};
    QTest::newRow("no suffix") << "/eos/out/user/7" << line << QStringList{w, w, w, w};
    QTest::newRow("something after the suffix")
        << "/eos/out/user/7/cmd/x" << line << QStringList{w, w, w, w};
    QTest::newRow("no argument") << "/eos/out/user/7/cmd" << QList<OSCParameter>{}
                                 << QStringList{w, w, w, w};
    QTest::newRow("Nil argument shows its string reading")
        << "/eos/out/user/8/cmd" << QList<OSCParameter>{OSCParameter()}
        << QStringList{w, w, OSCParameter().StringValue(), w};
}

void TestConsoleConnection::commandLines()
{
    QFETCH(QString, address);
    QFETCH(QList<OSCParameter>, arguments);
    QFETCH(QStringList, shown);

    ConsoleTestApp app;
    // The vector owns the sheets. app.exportWindows only holds pointers to them, so the sheets
    // outlive every message sent to the app.
    std::vector<std::unique_ptr<winCurveExportEOS>> sheets;
    for (const char *user : {"7", "07", "8", "7"}) {
        sheets.push_back(std::make_unique<winCurveExportEOS>());
        // The user ID label's text is what the fifth field is compared with, as text: "07" and "7"
        // differ.
        sheets.back()->lblUserID()->setText(QLatin1String(user));
        app.exportWindows.append(sheets.back().get());
    }
    app.connection.Event_MethodInvoked(address, arguments);
    QStringList got;
    for (const auto &s : sheets)
        got << s->lblCommandLine()->text();
    QCOMPARE(got, shown);
}

void TestConsoleConnection::commandLineIsPlainText()
{
    ConsoleTestApp app;
    winCurveExportEOS sheet;
    sheet.lblUserID()->setText(QStringLiteral("3"));
    app.exportWindows.append(&sheet);
    // In plain text format, the tags and the entity are shown as written, not rendered.
    const QString markup = QStringLiteral("<b>Chan</b> <img src=x> &amp;");
    app.connection.Event_MethodInvoked(QStringLiteral("/eos/out/user/3/cmd"),
                                       {arg(OSCParameterType::String, markup)});
    QCOMPARE(sheet.lblCommandLine()->text(), markup);
    QCOMPARE(sheet.lblCommandLine()->textFormat(), Qt::PlainText);
    QCOMPARE(sheet.lblShowName()->textFormat(), Qt::PlainText);
}

void TestConsoleConnection::closedSheetGetsNoCommandLine()
{
    ConsoleTestApp app;
    QPointer<winCurveExportEOS> first = new winCurveExportEOS;
    QPointer<winCurveExportEOS> second = new winCurveExportEOS;
    for (winCurveExportEOS *s : {first.data(), second.data()}) {
        s->lblUserID()->setText(QStringLiteral("2"));
        app.exportWindows.append(s);
    }
    const QList<OSCParameter> one{arg(OSCParameterType::String, "one")};
    const QList<OSCParameter> two{arg(OSCParameterType::String, "two")};
    app.connection.Event_MethodInvoked(QStringLiteral("/eos/out/user/2/cmd"), one);
    QCOMPARE(first->lblCommandLine()->text(), QStringLiteral("one"));
    QCOMPARE(second->lblCommandLine()->text(), QStringLiteral("one"));

    // Cancel marks the sheet as closing and takes it out of app.exportWindows, so it gets no
    // further lines.
    first->btnCancel_Action();
    QVERIFY(first->closing);
    QCOMPARE(app.exportWindows.size(), 1);
    app.connection.Event_MethodInvoked(QStringLiteral("/eos/out/user/2/cmd"), two);
    QCOMPARE(second->lblCommandLine()->text(), QStringLiteral("two"));
    // The cancelled sheet may already be deleted, so it is read only while its pointer still
    // holds.
    if (first)
        QCOMPARE(first->lblCommandLine()->text(), QStringLiteral("one"));

    // A sheet destroyed with its window leaves a null entry that the walk skips.
    delete second.data();
    app.exportWindows.append(nullptr);
    app.connection.Event_MethodInvoked(QStringLiteral("/eos/out/user/2/cmd"), one);
    // The cancelled sheet is deleted later, so its pointer is polled until it goes null.
    QTRY_VERIFY(!first);
}

void TestConsoleConnection::linkComesUpAndGreets_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("length prefix") << false;
    QTest::newRow("SLIP") << true;
}

void TestConsoleConnection::linkComesUpAndGreets()
{
    QFETCH(bool, slip);
    ConsoleTestApp app;
    TestConsole console;
    console.slip = slip;
    console.showName = "Greeting Show";
    console.user = 7;
    // The test console picks its own port. connectTo aims the app at it and returns once the link
    // has come up and the greeting has been handled.
    QVERIFY(console.listen());

    QVERIFY(app.connectTo(console));
    QCOMPARE(app.count("connected"), 1);
    QCOMPARE(app.count("disconnected"), 0);
    QCOMPARE(app.eosShowName, QStringLiteral("Greeting Show"));
    QCOMPARE(app.eosUser, qint64(7));
    // One refresh per report, after the link came up.
    QCOMPARE(app.events, (QStringList{"connected", "state", "state"}));
    QVERIFY(app.connection.IsConnected());
    QCOMPARE(app.connection.RemoteAddress(), QStringLiteral("127.0.0.1"));
    // The connection itself sends nothing when the link comes up.
    QTest::qWait(50);
    QCOMPARE(console.received, QByteArray());
}

void TestConsoleConnection::peerDropEndsLinkOnce_data()
{
    // The same two rows, one for each framing.
    linkComesUpAndGreets_data();
}

void TestConsoleConnection::peerDropEndsLinkOnce()
{
    QFETCH(bool, slip);
    ConsoleTestApp app;
    TestConsole console;
    console.slip = slip;
    QVERIFY(console.listen());
    QVERIFY(app.connectTo(console));
    app.events.clear();

    // The peer closes its end of the link. The app learns of this through the socket.
    console.closePeer();
    QTRY_COMPARE(app.count("disconnected"), 1);
    QVERIFY(!app.connection.IsConnected());
    // The old console's name and user are gone, and the windows are told after the link's end.
    QCOMPARE(app.eosShowName, QString());
    QCOMPARE(app.eosUser, qint64(0));
    QCOMPARE(app.events, (QStringList{"disconnected", "state"}));
    // A wait that would catch a second disconnect report.
    QTest::qWait(100);
    QCOMPARE(app.count("disconnected"), 1);
    // No reconnection is attempted.
    QCOMPARE(console.connections, 1);
    QCOMPARE(app.connection.state(), QAbstractSocket::UnconnectedState);
}

void TestConsoleConnection::ownDisconnectEndsLinkOnce()
{
    ConsoleTestApp app;
    TestConsole console;
    QVERIFY(console.listen());
    QVERIFY(app.connectTo(console));
    app.events.clear();

    // Bytes handed over just before the Disconnect still go out.
    QVERIFY(app.connection.SendMessage(QStringLiteral("/eos/ping")));
    app.connection.Disconnect();
    QTRY_COMPARE(app.count("disconnected"), 1);
    QTRY_COMPARE(console.received, TestOSC::lengthFrame(TestOSC::str("/eos/ping")));
    QCOMPARE(app.eosShowName, QString());
    QCOMPARE(app.eosUser, qint64(0));
    QTest::qWait(100);
    QCOMPARE(app.count("disconnected"), 1);
    QCOMPARE(app.count("connected"), 0);
}

void TestConsoleConnection::refusedConnectEndsOnceNeverUp()
{
    ConsoleTestApp app;
    app.connection.Address = QStringLiteral("127.0.0.1");
    // A port where nothing listens, so the connect attempt is refused.
    app.connection.Port = closedPort();
    QVERIFY(app.connection.Port != 0);
    app.connection.Connect();
    QTRY_COMPARE(app.count("disconnected"), 1);
    QTest::qWait(100);
    // A refused attempt reports only the disconnect: no "connected" and no state refresh.
    QCOMPARE(app.events, QStringList{"disconnected"});
}

void TestConsoleConnection::disconnectWhileConnectingNeverComesUp()
{
    ConsoleTestApp app;
    TestConsole console;
    QVERIFY(console.listen());
    app.connection.Address = QStringLiteral("127.0.0.1");
    app.connection.Port = console.port();
    app.connection.Connect();
    // Connect returns before the link is up, so the Disconnect below lands while the attempt is
    // still in progress.
    QVERIFY(app.connection.state() != QAbstractSocket::ConnectedState);
    app.connection.Disconnect();
    // Long enough for a connect that still completed to have been reported.
    QTest::qWait(200);
    QCOMPARE(app.count("connected"), 0);
    QCOMPARE(app.connection.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(app.eosShowName, QString());
}

void TestConsoleConnection::newConnectionForgetsTheOldConsole()
{
    ConsoleTestApp app;
    TestConsole first;
    first.showName = "First";
    first.user = 3;
    QVERIFY(first.listen());
    TestConsole second;
    // The second console sends no greeting, so any show name or user seen after the switch could
    // only be left over from the first console.
    second.greet = false;
    second.slip = true;
    QVERIFY(second.listen());
    QVERIFY(app.connectTo(first));
    app.events.clear();

    // Connecting while connected drops the old link (reported once) and forgets its reports at
    // once, before the new console has said anything.
    app.connection.Address = QStringLiteral("127.0.0.1");
    app.connection.Port = second.port();
    app.connection.UseSLIP = true;
    app.connection.Connect();
    // Cleared right after Connect returns, before any event from the new link has been processed.
    QCOMPARE(app.eosShowName, QString());
    QCOMPARE(app.eosUser, qint64(0));
    QTRY_COMPARE(app.count("connected"), 1);
    QCOMPARE(app.count("disconnected"), 1);
    // The old link's end is reported before the new link's start.
    QCOMPARE(app.events.first(), QStringLiteral("disconnected"));
    QTRY_COMPARE(second.connections, 1);
    QVERIFY(app.connection.SendMessage(QStringLiteral("/x")));
    // The new link uses the SLIP framing that was set before Connect.
    QTRY_COMPARE(second.received, TestOSC::slipFrame(TestOSC::str("/x")));
    QCOMPARE(app.eosShowName, QString());
    QCOMPARE(app.eosUser, qint64(0));
}

void TestConsoleConnection::reconnectAfterDropReusesTheObject()
{
    ConsoleTestApp app;
    TestConsole console;
    QVERIFY(console.listen());
    QVERIFY(app.connectTo(console));
    console.closePeer();
    QTRY_COMPARE(app.count("disconnected"), 1);

    // The same TestConsole accepts a second connection, with new greeting values, and
    // app.connection is reused for it.
    console.showName = "Again";
    console.user = 4;
    QVERIFY(app.connectTo(console));
    QCOMPARE(app.count("connected"), 2);
    QCOMPARE(app.count("disconnected"), 1);
    QCOMPARE(app.eosShowName, QStringLiteral("Again"));
    QCOMPARE(console.connections, 2);
}

void TestConsoleConnection::nothingIsWrittenWhileDown()
{
    ConsoleTestApp app;
    // Any warning fails the test, so sending while the link is down must log nothing.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // With no link, SendMessage reports failure and queues nothing to write.
    QVERIFY(!app.connection.SendMessage(QStringLiteral("/eos/user/1")));
    QCOMPARE(app.connection.bytesToWrite(), qint64(0));
}

void TestConsoleConnection::garbageFromPeer_data()
{
    QTest::addColumn<bool>("slip");
    QTest::addColumn<QByteArray>("garbage");
    QTest::addColumn<bool>("linkSurvives");

    // A fixed seed gives the same 4,096 bytes on every run. Each byte is the top 8 bits of the
    // generator's state.
    QByteArray noise;
    quint32 seed = 12345;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.append(char(seed >> 24));
    }
    // A huge length prefix is a framing fault: the link is closed and reported.
    QTest::newRow("length prefix, huge length")
        << false << QByteArray("\xFF\xFF\xFF\xF0garbage", 11) << false;
    // Each packet is properly length-framed but not an OSC message. Such packets are dropped and
    // the link stays up.
    QTest::newRow("length prefix, packets that are not OSC")
        << false << TestOSC::lengthFrame("not osc!") + TestOSC::lengthFrame("\x01\x02\x03\x04")
        << true;
    QTest::newRow("SLIP, noise") << true << noise << true;
    // Both messages are cut short. The first is 20 bytes of address and 4 of type tags, then "ab"
    // with no NUL to end the string. The second is 16 bytes of address and 4 of type tags, then 1
    // byte where an int32 needs 4.
    QTest::newRow("SLIP, broken messages")
        << true
        << TestOSC::slipFrame(QByteArray("/eos/out/show/name\0\0,s\0\0ab", 26))
            + TestOSC::slipFrame(QByteArray("/eos/out/user\0\0\0,i\0\0\x01", 21))
        << true;
}

void TestConsoleConnection::garbageFromPeer()
{
    QFETCH(bool, slip);
    QFETCH(QByteArray, garbage);
    QFETCH(bool, linkSurvives);

    ConsoleTestApp app;
    TestConsole console;
    console.slip = slip;
    console.showName = "Steady";
    QVERIFY(console.listen());
    QVERIFY(app.connectTo(console));

    console.sendRaw(garbage);
    if (linkSurvives) {
        // A report behind the garbage still arrives.
        console.send(TestOSC::message("/eos/out/user", "i", TestOSC::int32(9)));
        QTRY_COMPARE(app.eosUser, qint64(9));
        QVERIFY(app.connection.IsConnected());
        QCOMPARE(app.count("disconnected"), 0);
        // The show name from the greeting is still the same, so the garbage changed nothing.
        QCOMPARE(app.eosShowName, QStringLiteral("Steady"));
    } else {
        QTRY_COMPARE(app.count("disconnected"), 1);
        QVERIFY(!app.connection.IsConnected());
    }
}

void TestConsoleConnection::floodOfReports_data()
{
    linkComesUpAndGreets_data();
}

void TestConsoleConnection::floodOfReports()
{
    QFETCH(bool, slip);
    ConsoleTestApp app;
    TestConsole console;
    console.slip = slip;
    QVERIFY(console.listen());
    QVERIFY(app.connectTo(console));
    // The sheet's user ID is the console's own user, so the flood's command lines are addressed to
    // it.
    auto sheet = std::make_unique<winCurveExportEOS>();
    sheet->lblUserID()->setText(QString::number(console.user));
    app.exportWindows.append(sheet.get());
    app.events.clear();

    // 30000 reports in one write: all are handled, in order, and the program stays responsive.
    const int count = 30000;
    QElapsedTimer clock;
    clock.start();
    console.flood(count);
    console.sendString("/eos/out/show/name", "After the flood");
    QTRY_COMPARE_WITH_TIMEOUT(app.eosShowName, QStringLiteral("After the flood"), 20000);
    // The time limit is 15 seconds, inside the 20-second wait above.
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    // Events were cleared after the greeting. Trace: 2 * 30000 / 3 + 1 = 20001 refreshes, the
    // extra one coming from the show name sent after the flood.
    QCOMPARE(app.count("state"), 2 * count / 3 + 1);
    // (30000 - 2) % 100 = 98, and the last command line is "Flood 29999".
    QCOMPARE(app.eosUser, qint64((count - 2) % 100));
    QCOMPARE(sheet->lblCommandLine()->text(), QStringLiteral("Flood %1").arg(count - 1));
    QVERIFY(app.connection.IsConnected());
    QCOMPARE(app.count("disconnected"), 0);
}

void TestConsoleConnection::greetingsShowInOneNotice()
{
    ConsoleTestApp app;
    TestConsole console;
    QVERIFY(console.listen());
    QVERIFY(app.connectTo(console));
    // Counts the message boxes that are visible top-level windows.
    const auto notices = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(w) && w->isVisible())
                ++n;
        }
        return n;
    };
    QCOMPARE(notices(), 0);

    // A peer that greets 500 times in one write costs one window, and the link goes on.
    QByteArray greetings;
    // Each greeting is length-framed, which is the framing the console and the connection use when
    // neither sets SLIP.
    for (int i = 0; i < 500; ++i)
        greetings += TestOSC::lengthFrame(TestOSC::str("/PelkoOSC/Hello"));
    console.sendRaw(greetings);
    console.sendString("/eos/out/show/name", "After the greetings");
    // The later show name arrives only after all 500 greetings have been handled.
    QTRY_COMPARE(app.eosShowName, QStringLiteral("After the greetings"));
    QCOMPARE(notices(), 1);
    QVERIFY(app.connection.IsConnected());
    // Nothing was sent back for them.
    QCOMPARE(console.received, QByteArray());
}

// Generates main, with the QApplication the widgets need, and runs every private slot.
QTEST_MAIN(TestConsoleConnection)
#include "tst_consoleconnection.moc"
