/*
 * Stands in for an OSC endpoint so the decoders can run without a network. Each overridden
 * interface call appends its name to calls, with the address or arguments where a test checks
 * them. It then answers from a public field that the test set beforehand. Policy queries return
 * the flags and the tolerance, and each raised event stores its bytes in its own list and returns
 * the matching answer flag. InvokeMethod keeps every decoded message and Send keeps each
 * container's encoded bytes, so a test sets fields, runs a decoder, then compares the lists.
 */
#pragma once

// An endpoint that records what the decoders ask of it, with policies and answers a test sets.
#include "osc/OSCContainer.h"
#include "osc/OSCMethodDelegate.h"
#include "osc/OSCSocket.h"

#include <QStringList>
#include <functional>

// One message as InvokeMethod received it, kept so tests can compare the address and the decoded
// argument list after the decoder returns.
struct RecordedMessage
{
    QString address;
    QList<PelkoOSC::OSCParameter> arguments;
};

class RecordingSocket : public PelkoOSC::OSCSocket
{
public:
    // Answer to ShouldAcceptMissingTypeTag; with false, a message lacking type tags is refused
    // unless ignoredMissingTypeTagAnswer is true.
    bool acceptMissingTypeTag = true;
    bool ignoredMissingTypeTagAnswer = false;
    // Answer to ShouldProcessNonstandardTypes; false sends such letters through
    // RaiseGetNonstandardTypeEvent instead.
    bool processNonstandard = true;
    bool discardLate = false;
    // Seconds returned by GetLateBundleTolerance, which the decoder asks only while discardLate is
    // true.
    double tolerance = 0;
    bool enforceOrder = false;
    // Returned by the late and out-of-order events; true makes the decoder keep the bundle it
    // would otherwise drop.
    bool lateAnswer = false;
    bool outOfOrderAnswer = false;
    // Optional supplier for RaiseGetNonstandardTypeEvent; when unset the event returns nullopt and
    // the decoder puts an N argument in that place.
    std::function<std::optional<PelkoOSC::OSCParameter>(const QString &, const QString &, qint32)>
        nonstandard;

    // In arrival order; invokedAddresses reduces it to the addresses alone.
    QList<RecordedMessage> invoked;
    QList<QByteArray> broken;
    QList<QByteArray> sent;
    QStringList calls; // every interface call in order, with its arguments where they matter
    // lateData, lateness and lateTags grow together, one entry each per late event, so index i in
    // each describes the same bundle.
    QList<QByteArray> lateData;
    QList<double> lateness;
    QList<double> lateTags;
    QList<QByteArray> outOfOrderData;

    void AddMethodDelegate(const std::shared_ptr<PelkoOSC::OSCMethodDelegate> &) override
    {
        calls << "AddMethodDelegate";
    }
    std::shared_ptr<PelkoOSC::OSCMethodDelegate> AddMethodDelegate(const QString &name) override
    {
        calls << "AddMethodDelegate(name)";
        return std::make_shared<PelkoOSC::OSCMethodDelegate>(name);
    }
    void RemoveMethodDelegate(const QString &) override { calls << "RemoveMethodDelegate"; }
    void Send(const PelkoOSC::OSCContainer *container) override
    {
        calls << "Send";
        if (container)
            sent << container->OSCData();
    }
    bool ShouldAcceptMissingTypeTag() override
    {
        calls << "ShouldAcceptMissingTypeTag";
        return acceptMissingTypeTag;
    }
    bool ShouldDiscardLateBundles() override
    {
        calls << "ShouldDiscardLateBundles";
        return discardLate;
    }
    bool ShouldEnforceBundleTimeTagOrder() override
    {
        calls << "ShouldEnforceBundleTimeTagOrder";
        return enforceOrder;
    }
    double GetLateBundleTolerance() override
    {
        calls << "GetLateBundleTolerance";
        return tolerance;
    }
    void InvokeMethod(const QString &address,
                      const QList<PelkoOSC::OSCParameter> &arguments) override
    {
        calls << "InvokeMethod " + address;
        invoked.append({address, arguments});
    }
    void RaiseBrokenBundleEvent(const QByteArray &data) override
    {
        calls << "RaiseBrokenBundleEvent";
        broken << data;
    }
    bool RaiseBundleArrivedLateEvent(const QByteArray &data, const PelkoOSC::OSCTimeTag &tag,
                                     double late) override
    {
        calls << "RaiseBundleArrivedLateEvent";
        lateData << data;
        lateTags << tag.TotalSeconds;
        lateness << late;
        return lateAnswer;
    }
    bool RaiseBundleOutOfOrderEvent(const QByteArray &data, const PelkoOSC::OSCTimeTag &,
                                    const PelkoOSC::OSCTimeTag &) override
    {
        calls << "RaiseBundleOutOfOrderEvent";
        outOfOrderData << data;
        return outOfOrderAnswer;
    }
    bool RaiseIgnoredMissingTypeTagEvent(const QString &address) override
    {
        calls << "RaiseIgnoredMissingTypeTagEvent " + address;
        return ignoredMissingTypeTagAnswer;
    }
    bool ShouldProcessNonstandardTypes() override
    {
        calls << "ShouldProcessNonstandardTypes";
        return processNonstandard;
    }
    std::optional<PelkoOSC::OSCParameter>
    RaiseGetNonstandardTypeEvent(const QString &address, const QString &tag, qint32 value) override
    {
        // Records address, letter and the 32-bit value read, e.g. "RaiseGetNonstandardTypeEvent
        // /ab h 1" when h's first word is 1.
        calls << QString("RaiseGetNonstandardTypeEvent %1 %2 %3").arg(address, tag).arg(value);
        return nonstandard ? nonstandard(address, tag, value) : std::nullopt;
    }

    QStringList invokedAddresses() const
    {
        QStringList out;
        for (const RecordedMessage &m : invoked)
            out << m.address;
        return out;
    }
};
