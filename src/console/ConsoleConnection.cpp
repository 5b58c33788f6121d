#include "console/ConsoleConnection.h"

#include "console/HelloNotice.h"
#include "console/winCurveExportEOS.h"
#include "core/AppCore.h"
#include "model/Numbers.h"
#include "osc/OSCContainer.h"
#include "osc/OSCFraming.h"

#include <QHostAddress>
#include <QLabel>

ConsoleConnection::ConsoleConnection(QObject *parent) : PelkoOSC::OSCTCPSocket(parent)
{
    connect(this, &OSCTCPSocket::Connected, this, &ConsoleConnection::Event_Connected);
    connect(this, &OSCTCPSocket::Error, this, &ConsoleConnection::Event_Error);
    connect(this, &OSCTCPSocket::MethodInvoked, this, &ConsoleConnection::Event_MethodInvoked);
    // A peer's "/PelkoOSC/Hello" shows in one window at a time, however many arrive.
    InstallHelloNotice(*this);
}

ConsoleConnection::~ConsoleConnection()
{
    // Closing now must not reach the application's fan-out through a half-destroyed object.
    disconnect(this, nullptr, nullptr, nullptr);
}

void ConsoleConnection::Connect()
{
    // A socket that is connected or connecting ignores a new connectToHost; drop the old link so
    // the address and framing the user just chose are the ones used.
    if (state() != QAbstractSocket::UnconnectedState)
        abort();
    if (clearConsoleState())
        emit ConsoleStateChanged();
    connectToHost(Address, Port);
}

void ConsoleConnection::Disconnect()
{
    // A link still being made would otherwise come up first and close only then; nothing has been
    // written to it (sends wait for the link), so it is simply dropped.
    if (state() == QAbstractSocket::HostLookupState || state() == QAbstractSocket::ConnectingState)
        abort();
    else
        disconnectFromHost();
}

bool ConsoleConnection::IsConnected() const
{
    return state() == QAbstractSocket::ConnectedState;
}

QString ConsoleConnection::RemoteAddress() const
{
    return peerAddress().toString();
}

bool ConsoleConnection::SendMessage(const QString &address,
                                    const QList<PelkoOSC::OSCParameter> &arguments)
{
    m_lastSendWritten = false;
    PelkoOSC::SendOSCMethod(this, address, arguments);
    return m_lastSendWritten;
}

void ConsoleConnection::Send(const PelkoOSC::OSCContainer *container)
{
    m_lastSendWritten = false;
    if (!container || state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray frame = PelkoOSC::FrameContainer(*container, UseSLIP);
    m_lastSendWritten = write(frame) == frame.size();
}

void ConsoleConnection::Event_Connected()
{
    emit ConsoleConnected();
}

void ConsoleConnection::Event_Error()
{
    Disconnect();
    const bool cleared = clearConsoleState();
    emit ConsoleDisconnected();
    if (cleared)
        emit ConsoleStateChanged();
}

bool ConsoleConnection::clearConsoleState()
{
    AppCore *app = App();
    if (!app || (app->eosShowName.isEmpty() && app->eosUser == 0))
        return false;
    app->eosShowName.clear();
    app->eosUser = 0;
    return true;
}

void ConsoleConnection::Event_MethodInvoked(const QString &address,
                                            const QList<PelkoOSC::OSCParameter> &arguments)
{
    AppCore *app = App();
    if (!app || arguments.isEmpty())
        return;
    const PelkoOSC::OSCParameter &first = arguments.first();

    if (address == QLatin1String("/eos/out/show/name")) {
        app->eosShowName = first.StringValue();
        emit ConsoleStateChanged();
    } else if (address == QLatin1String("/eos/out/user")) {
        // Anything that is not a number reads 0; a float is truncated toward zero, and a value
        // beyond the 64-bit range saturates instead of being undefined.
        app->eosUser = saturatingInt64(first.NumberValue());
        emit ConsoleStateChanged();
    }

    // A user's command line: /eos/out/user/<user>/cmd. Only the prefix, the suffix and the fifth
    // "/"-field (the user, as text) count.
    if (address.left(14) == QLatin1String("/eos/out/user/")
        && address.right(4) == QLatin1String("/cmd")) {
        const QString user = address.split(QLatin1Char('/')).value(4);
        const QString commandLine = first.StringValue();
        // A copy: a label change must not be able to change the list being walked.
        const QList<QPointer<winCurveExportEOS>> sheets = app->exportWindows;
        for (const QPointer<winCurveExportEOS> &sheet : sheets) {
            if (!sheet || sheet->closing)
                continue;
            if (sheet->lblUserID()->text() == user)
                sheet->setCommandLine(commandLine);
        }
    }
}
