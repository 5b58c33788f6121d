#pragma once
// A small application object for the console tests: it owns a real ConsoleConnection as
// App()->console, registers itself for its lifetime, does what the application's fan-out does with
// the connection's signals (a link that comes up closes the connect sheet on record) and counts
// them, and prunes the export sheets that closed.

#include "TestConsole.h"
#include "console/ConsoleConnection.h"
#include "console/winCurveExportEOS.h"
#include "core/AppCore.h"

#include <QStringList>
#include <QTest>

class ConsoleTestApp : public AppCore
{
public:
    ConsoleConnection connection;
    // The connection's signals in the order they came: "connected", "disconnected", "state".
    QStringList events;
    int removeCalls = 0;

    ConsoleTestApp()
    {
        console = &connection;
        QObject::connect(&connection, &ConsoleConnection::ConsoleConnected, [this] {
            events << QStringLiteral("connected");
            if (connectWindow)
                connectWindow->close();
            connectWindow = nullptr;
        });
        QObject::connect(&connection, &ConsoleConnection::ConsoleDisconnected,
                         [this] { events << QStringLiteral("disconnected"); });
        QObject::connect(&connection, &ConsoleConnection::ConsoleStateChanged,
                         [this] { events << QStringLiteral("state"); });
        AppCore::Register(this);
    }

    ~ConsoleTestApp() override
    {
        AppCore::Register(nullptr);
        console = nullptr;
    }

    qsizetype count(const char *event) const { return events.count(QLatin1String(event)); }

    bool ConsoleIsConnected() const override { return connection.IsConnected(); }
    QString ConsoleRemoteAddress() const override { return connection.RemoteAddress(); }
    void ConsoleDisconnect() override { connection.Disconnect(); }

    void RemoveClosingWindows() override
    {
        ++removeCalls;
        exportWindows.removeIf(
            [](const QPointer<winCurveExportEOS> &s) { return !s || s->closing; });
    }

    // Connects App()->console to the test console with its framing and waits for the greeting.
    bool connectTo(TestConsole &testConsole)
    {
        connection.Address = QStringLiteral("127.0.0.1");
        connection.Port = testConsole.port();
        connection.UseSLIP = testConsole.slip;
        connection.Connect();
        if (!QTest::qWaitFor([&] { return connection.IsConnected(); }, 5000))
            return false;
        if (!testConsole.greet)
            return true;
        return QTest::qWaitFor(
            [&] {
                return eosShowName == QString::fromUtf8(testConsole.showName)
                    && eosUser == testConsole.user;
            },
            5000);
    }
};
