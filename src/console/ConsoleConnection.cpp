#include "console/ConsoleConnection.h"

ConsoleConnection::ConsoleConnection(QObject *parent) : PelkoOSC::OSCTCPSocket(parent)
{
    connect(this, &OSCTCPSocket::Connected, this, &ConsoleConnection::Event_Connected);
    connect(this, &OSCTCPSocket::Error, this, &ConsoleConnection::Event_Error);
    connect(this, &OSCTCPSocket::MethodInvoked, this, &ConsoleConnection::Event_MethodInvoked);
}

ConsoleConnection::~ConsoleConnection() = default;

void ConsoleConnection::Connect()
{
    connectToHost(Address, Port);
}

void ConsoleConnection::Disconnect()
{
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

void ConsoleConnection::Event_Connected()
{
    emit ConsoleConnected();
}

void ConsoleConnection::Event_Error()
{
    Disconnect();
    emit ConsoleDisconnected();
}

void ConsoleConnection::Event_MethodInvoked(const QString &address,
                                            const QList<PelkoOSC::OSCParameter> &arguments)
{
    // The console's reports are read by the console link's message handling.
    Q_UNUSED(address);
    Q_UNUSED(arguments);
}
