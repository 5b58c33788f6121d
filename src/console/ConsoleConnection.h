#pragma once
// The program's one link to a lighting console: an OSC endpoint over TCP whose handlers turn what
// the socket and the console report into application state. The application object owns the one
// instance (App()->console) and connects its three signals to its own fan-out to the document
// windows; the connect sheet aims it at a console and connects it, the export sheet sends through
// it. It sends nothing itself.

#include "osc/OSCTCPSocket.h"

#include <QString>

class ConsoleConnection : public PelkoOSC::OSCTCPSocket
{
    Q_OBJECT

public:
    explicit ConsoleConnection(QObject *parent = nullptr);
    ~ConsoleConnection() override;

    // Where Connect() goes; the connect sheet sets them (the console's port is 3032).
    QString Address;
    quint16 Port = 3032;

    // Connects to Address:Port with the framing UseSLIP names.
    void Connect();
    // Closes the link; the end arrives as ConsoleDisconnected, like any other end.
    void Disconnect();
    bool IsConnected() const;
    // The connected console's address as text.
    QString RemoteAddress() const;

    // The socket's events, as the Parts name them.
    void Event_Connected();
    void Event_Error();
    void Event_MethodInvoked(const QString &address,
                             const QList<PelkoOSC::OSCParameter> &arguments);

signals:
    // The link is up.
    void ConsoleConnected();
    // The link ended, whatever ended it; once per link.
    void ConsoleDisconnected();
    // The console reported its show name or user; App()->eosShowName / eosUser hold them.
    void ConsoleStateChanged();
};
