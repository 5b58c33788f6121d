#pragma once

#include "osc/OSCContainer.h"
#include "osc/OSCFraming.h"
#include "osc/OSCMethodDelegate.h"
#include "osc/OSCSocket.h"

#include <QTcpSocket>
#include <functional>
#include <memory>

namespace PelkoOSC {

// The OSC endpoint over one TCP stream. Packets are framed by a 32-bit length prefix (OSC 1.0)
// or by SLIP (OSC 1.1), as UseSLIP says; what arrives is cut into packets, decoded and
// dispatched to the built-in addresses, to the method delegates whose pattern matches, or to
// MethodInvoked. Everything runs on the thread that owns the socket.
//
// Events that answer the endpoint are std::function members: an event without a handler
// answers false (or no argument). Events without an answer are signals.
class OSCTCPSocket : public QTcpSocket, public OSCSocket
{
    Q_OBJECT

public:
    explicit OSCTCPSocket(QObject *parent = nullptr);
    ~OSCTCPSocket() override;

    // Receive policies and framing; read and set freely. UseSLIP is read at the start of every
    // Send and of every data event.
    bool AcceptMissingTypeTag = true;
    bool DiscardLateBundles = false;
    bool EnforceBundleTimeTagOrder = false;
    double LateBundleTolerance = 0;
    QList<std::shared_ptr<OSCMethodDelegate>> MethodDelegates;
    bool ProcessNonstandardTypes = true;
    bool UseSLIP = false;

    // Answering events.
    std::function<bool(const QByteArray &bundle, const OSCTimeTag &tag, double lateness)>
        BundleArrivedLate;
    std::function<bool(const QByteArray &bundle, const OSCTimeTag &tag,
                       const OSCTimeTag &enclosing)>
        BundleOutOfOrder;
    std::function<std::optional<OSCParameter>(const QString &address, const QString &typeTag,
                                              qint32 value)>
        GetNonstandardType;
    std::function<bool(const QString &address)> IgnoredMissingTypeTag;
    using DelegateEvent =
        std::function<bool(const QString &address, const QList<OSCParameter> &arguments,
                           const std::shared_ptr<OSCMethodDelegate> &delegate)>;
    DelegateEvent MethodDelegateInvoked;
    DelegateEvent MethodDelegateInvoking;
    std::function<bool(const QByteArray &packet)> ReceivedQuestionablePacket;

    // Shows the greeting of a peer that sent "/PelkoOSC/Hello", once per message. It must not
    // block: dispatch goes on behind it. By default a log line; a program with windows installs
    // its own notice.
    std::function<void(const QString &text)> HelloNotice;

    // The handler of the socket's data: takes every complete packet from the stream and
    // dispatches it. Connected to readyRead; nothing else needs to call it.
    void Event_DataAvailable();

    // OSCSocket, public part.
    void AddMethodDelegate(const std::shared_ptr<OSCMethodDelegate> &delegate) override;
    std::shared_ptr<OSCMethodDelegate> AddMethodDelegate(const QString &name) override;
    void RemoveMethodDelegate(const QString &pattern) override;
    void Send(const OSCContainer *container) override;
    void Send(const OSCContainer &container) { Send(&container); }
    void InvokeMethod(const QString &address, const QList<OSCParameter> &arguments) override;

signals:
    // The link is up.
    void Connected();
    // The link failed or ended, also after the endpoint's own disconnect or a framing fault;
    // raised once per link. errorString() tells why.
    void Error();
    // A dispatched message that no delegate took.
    void MethodInvoked(const QString &address, const QList<OSCParameter> &arguments);
    void ReceivedBrokenBundle(const QByteArray &data);
    void ReceivedNonOSCPacket(const QByteArray &packet);

private:
    // OSCSocket, reached through the interface only.
    bool ShouldAcceptMissingTypeTag() override { return AcceptMissingTypeTag; }
    bool ShouldDiscardLateBundles() override { return DiscardLateBundles; }
    bool ShouldEnforceBundleTimeTagOrder() override { return EnforceBundleTimeTagOrder; }
    double GetLateBundleTolerance() override { return LateBundleTolerance; }
    void RaiseBrokenBundleEvent(const QByteArray &data) override;
    bool RaiseBundleArrivedLateEvent(const QByteArray &data, const OSCTimeTag &tag,
                                     double lateness) override;
    bool RaiseBundleOutOfOrderEvent(const QByteArray &data, const OSCTimeTag &tag,
                                    const OSCTimeTag &enclosing) override;
    bool RaiseIgnoredMissingTypeTagEvent(const QString &address) override;
    bool ShouldProcessNonstandardTypes() override { return ProcessNonstandardTypes; }
    std::optional<OSCParameter> RaiseGetNonstandardTypeEvent(const QString &address,
                                                             const QString &typeTag,
                                                             qint32 value) override;

    void linkUp();
    void linkEnded();
    void framingFault(const QString &text);

    OSCStreamReceiver m_receiver;
    bool m_lastSlip = false;
    bool m_inDataEvent = false;
    bool m_linkEndReported = false;
    QString m_faultText;
};

} // namespace PelkoOSC
