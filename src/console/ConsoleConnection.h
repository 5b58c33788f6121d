#pragma once
// The program's one link to a lighting console: an OSC endpoint over TCP whose handlers turn what
// the socket and the console report into application state. The application object owns the one
// instance (App()->console) and connects its three signals to its own fan-out to the document
// windows; the connect sheet aims it at a console and connects it, the export sheet sends through
// it. It sends nothing itself.
//
// What the console reports lives in App(): eosShowName and eosUser. Both belong to the link that
// reported them, so they are cleared when a new connection starts and when the link ends: a new
// console never shows, and an export never uses, the user of the one before.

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

    // Connects to Address:Port with the framing UseSLIP names. A link that is up or still being
    // made is dropped first (its end is reported as usual), so the address and framing just set
    // are the ones used. The console's last show name and user are cleared.
    void Connect();
    // Closes the link after the bytes already handed to it have gone out; the end arrives as
    // ConsoleDisconnected, like any other end. A connection still being made is dropped and never
    // comes up.
    void Disconnect();
    bool IsConnected() const;
    // The connected console's address as text.
    QString RemoteAddress() const;

    // Sends one message through the OSC module (encoded and framed by it) and tells whether its
    // whole frame was handed to the connection. Nothing is written while the link is not up.
    bool SendMessage(const QString &address, const QList<PelkoOSC::OSCParameter> &arguments = {});

    // Every packet the endpoint sends goes through here: the frame is written only while the link
    // is up, and whether it was written whole is kept for SendMessage.
    void Send(const PelkoOSC::OSCContainer *container) override;
    using PelkoOSC::OSCTCPSocket::Send;

    // The socket's events, as the Parts name them.
    void Event_Connected();
    void Event_Error();
    void Event_MethodInvoked(const QString &address,
                             const QList<PelkoOSC::OSCParameter> &arguments);

signals:
    // The link is up.
    void ConsoleConnected();
    // The link ended, whatever ended it (a refused or failed connect, the console going away, a
    // framing fault, the user's own Disconnect); once per link.
    void ConsoleDisconnected();
    // The console reported its show name or user, or the link cleared them; App()->eosShowName /
    // eosUser hold the values to show.
    void ConsoleStateChanged();

private:
    // Empties App()'s show name and user; true when there was something to clear.
    bool clearConsoleState();

    bool m_lastSendWritten = false;
};
