#include "osc/OSCTCPSocket.h"

#include "osc/OSCDecode.h"
#include "osc/OSCErrors.h"

#include <QDebug>
#include <QHostAddress>

namespace PelkoOSC {

namespace {

// The module has no windows: a greeting goes to the log unless the owner installs a notice.
void logHelloNotice(const QString &text)
{
    qInfo().noquote() << "OSC:" << text;
}

} // namespace

OSCTCPSocket::OSCTCPSocket(QObject *parent) : QTcpSocket(parent), HelloNotice(logHelloNotice)
{
    m_receiver.Packet = [this](const char *data, qsizetype size) {
        if (!DispatchReceivedPacket(*this, data, size))
            emit ReceivedNonOSCPacket(QByteArray(data, size));
    };
    m_receiver.Questionable = [this](const QByteArray &packet) {
        return ReceivedQuestionablePacket ? ReceivedQuestionablePacket(packet) : false;
    };
    connect(this, &QTcpSocket::readyRead, this, &OSCTCPSocket::Event_DataAvailable);
    connect(this, &QTcpSocket::connected, this, &OSCTCPSocket::linkUp);
    connect(this, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        // A link begins when a connection is being made or an accepted one is taken over.
        if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState
            || state == QAbstractSocket::ConnectedState)
            m_linkEndReported = false;
    });
    // A failure and an ending both reach the one end-of-link report, once per link.
    connect(this, &QTcpSocket::errorOccurred, this, &OSCTCPSocket::linkEnded);
    connect(this, &QTcpSocket::disconnected, this, &OSCTCPSocket::linkEnded);
}

OSCTCPSocket::~OSCTCPSocket()
{
    // Closing now must not reach handlers of a half-destroyed endpoint.
    disconnect(this, nullptr, this, nullptr);
}

void OSCTCPSocket::linkUp()
{
    m_linkEndReported = false;
    m_faultText.clear();
    m_receiver.Reset();
    emit Connected();
}

void OSCTCPSocket::linkEnded()
{
    m_receiver.Reset();
    if (m_linkEndReported)
        return;
    m_linkEndReported = true;
    if (!m_faultText.isEmpty()) {
        setSocketError(QAbstractSocket::UnknownSocketError);
        setErrorString(m_faultText);
    }
    emit Error();
}

void OSCTCPSocket::framingFault(const QString &text)
{
    m_faultText = text;
    abort();
    // Reports the fault unless the ending already did.
    linkEnded();
}

void OSCTCPSocket::Event_DataAvailable()
{
    // A handler that spins a nested event loop must not start a second pass over the same bytes:
    // new bytes stay in the socket and the outer pass reads them when it is done.
    if (m_inDataEvent)
        return;
    m_inDataEvent = true;
    const bool slip = UseSLIP;
    if (slip != m_lastSlip) {
        m_receiver.ResetSlipFrame();
        m_lastSlip = slip;
    }
    // Every packet the socket holds is read in this event: a bad packet is reported and costs
    // only itself. The loop ends when the socket is empty; each failure consumes its packet.
    for (;;) {
        m_receiver.Append(readAll());
        OSCStreamReceiver::Result result = OSCStreamReceiver::Result::Drained;
        try {
            result = m_receiver.Feed(slip);
        } catch (const std::exception &e) {
            // Nothing thrown may cross the event loop. The packet being handled is lost; the
            // bytes behind it are read on.
            qWarning().noquote() << "OSC: a handler failed while a packet was dispatched:"
                                 << e.what();
            continue;
        } catch (...) {
            qWarning().noquote() << "OSC: a handler failed while a packet was dispatched";
            continue;
        }
        if (result == OSCStreamReceiver::Result::Fault) {
            framingFault(m_receiver.FaultText());
            break;
        }
        if (bytesAvailable() == 0)
            break;
    }
    m_inDataEvent = false;
}

void OSCTCPSocket::AddMethodDelegate(const std::shared_ptr<OSCMethodDelegate> &delegate)
{
    if (delegate)
        MethodDelegates.append(delegate);
}

std::shared_ptr<OSCMethodDelegate> OSCTCPSocket::AddMethodDelegate(const QString &name)
{
    auto delegate = std::make_shared<OSCMethodDelegate>(name);
    MethodDelegates.append(delegate);
    return delegate;
}

void OSCTCPSocket::RemoveMethodDelegate(const QString &pattern)
{
    qsizetype i = 0;
    while (i < MethodDelegates.size()) {
        const std::shared_ptr<OSCMethodDelegate> d = MethodDelegates.at(i);
        if (!d)
            throw NilObjectException("an absent method delegate is registered");
        if (d->MatchesAddressPattern(pattern))
            MethodDelegates.removeAt(i);
        else
            ++i;
    }
}

void OSCTCPSocket::Send(const OSCContainer *container)
{
    if (!container)
        return;
    const QByteArray frame = FrameContainer(*container, UseSLIP);
    write(frame);
}

void OSCTCPSocket::InvokeMethod(const QString &address, const QList<OSCParameter> &arguments)
{
    if (address == QLatin1String("/PelkoOSC/Hello")) {
        if (HelloNotice)
            HelloNotice(QStringLiteral("Hello from %1").arg(peerAddress().toString()));
        return;
    }
    if (address == QLatin1String("/PelkoOSC/Version")) {
        SendOSCMethod(this, QStringLiteral("/PelkoOSC/Version"),
                      {OSCParameter(OSCParameterType::Float, 4.0)});
        return;
    }

    bool invoked = false;
    // The list is read afresh on every pass: a handler may add or remove delegates meanwhile.
    for (qsizetype i = 0; i < MethodDelegates.size(); ++i) {
        const std::shared_ptr<OSCMethodDelegate> d = MethodDelegates.at(i);
        if (!d)
            throw NilObjectException("an absent method delegate is registered");
        if (!d->MatchesAddressPattern(address))
            continue;
        if (MethodDelegateInvoking && MethodDelegateInvoking(address, arguments, d))
            return;
        d->Invoke(arguments);
        invoked = true;
        if (MethodDelegateInvoked && MethodDelegateInvoked(address, arguments, d))
            return;
    }
    if (!invoked)
        emit MethodInvoked(address, arguments);
}

void OSCTCPSocket::RaiseBrokenBundleEvent(const QByteArray &data)
{
    emit ReceivedBrokenBundle(data);
}

bool OSCTCPSocket::RaiseBundleArrivedLateEvent(const QByteArray &data, const OSCTimeTag &tag,
                                               double lateness)
{
    return BundleArrivedLate ? BundleArrivedLate(data, tag, lateness) : false;
}

bool OSCTCPSocket::RaiseBundleOutOfOrderEvent(const QByteArray &data, const OSCTimeTag &tag,
                                              const OSCTimeTag &enclosing)
{
    return BundleOutOfOrder ? BundleOutOfOrder(data, tag, enclosing) : false;
}

bool OSCTCPSocket::RaiseIgnoredMissingTypeTagEvent(const QString &address)
{
    return IgnoredMissingTypeTag ? IgnoredMissingTypeTag(address) : false;
}

std::optional<OSCParameter> OSCTCPSocket::RaiseGetNonstandardTypeEvent(const QString &address,
                                                                       const QString &typeTag,
                                                                       qint32 value)
{
    return GetNonstandardType ? GetNonstandardType(address, typeTag, value) : std::nullopt;
}

} // namespace PelkoOSC
