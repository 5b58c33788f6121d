#pragma once

#include "osc/OSCParameter.h"
#include "osc/OSCTimeTag.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace PelkoOSC {

class OSCContainer;
class OSCMethodDelegate;

// How the decoders and SendOSCMethod reach an endpoint, whatever carries its bytes.
class OSCSocket
{
public:
    virtual ~OSCSocket() = default;

    virtual void AddMethodDelegate(const std::shared_ptr<OSCMethodDelegate> &delegate) = 0;
    virtual std::shared_ptr<OSCMethodDelegate> AddMethodDelegate(const QString &name) = 0;
    virtual void RemoveMethodDelegate(const QString &pattern) = 0;
    // Frames and writes one packet; an absent container sends nothing.
    virtual void Send(const OSCContainer *container) = 0;
    virtual bool ShouldAcceptMissingTypeTag() = 0;
    virtual bool ShouldDiscardLateBundles() = 0;
    virtual bool ShouldEnforceBundleTimeTagOrder() = 0;
    virtual double GetLateBundleTolerance() = 0;
    virtual void InvokeMethod(const QString &address, const QList<OSCParameter> &arguments) = 0;
    virtual void RaiseBrokenBundleEvent(const QByteArray &data) = 0;
    virtual bool RaiseBundleArrivedLateEvent(const QByteArray &data, const OSCTimeTag &tag,
                                             double lateness) = 0;
    virtual bool RaiseBundleOutOfOrderEvent(const QByteArray &data, const OSCTimeTag &tag,
                                            const OSCTimeTag &enclosing) = 0;
    virtual bool RaiseIgnoredMissingTypeTagEvent(const QString &address) = 0;
    virtual bool ShouldProcessNonstandardTypes() = 0;
    virtual std::optional<OSCParameter>
    RaiseGetNonstandardTypeEvent(const QString &address, const QString &typeTag, qint32 value) = 0;
};

// Builds one message from the address and the arguments and hands it to the endpoint's Send.
// An absent endpoint throws NilObjectException and sends nothing.
void SendOSCMethod(OSCSocket *endpoint, const QString &address,
                   const QList<OSCParameter> &arguments = {});

} // namespace PelkoOSC
