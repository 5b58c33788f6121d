/*
 * A test OSC endpoint whose policies and event answers all come from one flag byte, and whose
 * callbacks read everything the decoders hand them. Bits 0 to 3 set the type-tag and bundle-time
 * policies. Bits 4 to 6 set the answers to the late, out-of-order and missing-type-tag events, and
 * bit 7 decides whether nonstandard types are processed. InvokeMethod reads every getter of every
 * argument into seen, then encodes the message again and aborts when the size bound or either
 * framing disagrees with the encoded packet. Sending and the method delegates do nothing.
 */
#pragma once

// An endpoint for the fuzz targets: its policies and answers come from the input itself, and it
// reads every argument it is handed through every getter.
#include "osc/OSCContainer.h"
#include "osc/OSCErrors.h"
#include "osc/OSCFraming.h"
#include "osc/OSCMethodDelegate.h"
#include "osc/OSCSocket.h"

#include <cstdint>
#include <cstdlib>

class FuzzSocket : public PelkoOSC::OSCSocket
{
public:
    explicit FuzzSocket(uint8_t flags) : m_flags(flags) { }

    // Unsigned running sum of what the callbacks read; wrapping on overflow is defined and does no
    // harm here.
    quint64 seen = 0;

    void AddMethodDelegate(const std::shared_ptr<PelkoOSC::OSCMethodDelegate> &) override { }
    std::shared_ptr<PelkoOSC::OSCMethodDelegate> AddMethodDelegate(const QString &) override
    {
        return {};
    }
    void RemoveMethodDelegate(const QString &) override { }
    void Send(const PelkoOSC::OSCContainer *) override { }
    bool ShouldAcceptMissingTypeTag() override { return m_flags & 1; }
    bool ShouldDiscardLateBundles() override { return m_flags & 2; }
    bool ShouldEnforceBundleTimeTagOrder() override { return m_flags & 4; }
    // Bit 3 chooses between a tolerance of 1e9 and none at all.
    double GetLateBundleTolerance() override { return (m_flags & 8) ? 1e9 : 0; }
    void InvokeMethod(const QString &address, const QList<PelkoOSC::OSCParameter> &args) override
    {
        // Matching compiles the address as a pattern; an invalid one is no match, not a crash.
        seen += PelkoOSC::OSCMethodDelegate("/eos/out/user/1/cmd").MatchesAddressPattern(address)
            ? 1
            : 0;
        // Unsigned sums: the values are arbitrary and only have to be read.
        auto add = [this](auto v) { seen += static_cast<quint64>(v); };
        for (const PelkoOSC::OSCParameter &p : args) {
            add(p.TypeTag().size());
            add(p.IsNumeric());
            add(p.NumberValue() == 0);
            add(p.Int32Value());
            add(p.uInt32Value());
            add(p.FloatValue() == 0);
            add(p.Int64Value());
            add(p.uInt64Value());
            add(p.DoubleValue() == 0);
            add(p.StringValue().size());
            add(p.BlobValue().size());
            add(p.SymbolValue().size());
            add(p.CharacterValue().size());
            add(p.ColorValue());
            add(p.BooleanValue());
            add(p.MIDIValue().has_value());
            if (p.RawData)
                add(p.TimeTagValue().TotalSeconds != 0);
            // A copy retagged "b" makes BlobValue read the same parameter through the blob path,
            // and leaves p as it was.
            PelkoOSC::OSCParameter copy = p;
            copy.setTypeTag(QStringLiteral("b"));
            add(copy.BlobValue().size());
        }
        // What was decoded encodes again, and a frame laid out in place holds the same bytes as
        // the packet framed afterwards.
        const PelkoOSC::OSCMethod m(address, args);
        const QByteArray packet = m.OSCData();
        // The bound must not fall below the real encoded size; an equal size passes.
        if (m.encodedSizeBound() < packet.size())
            std::abort();
        for (bool slip : {false, true})
            if (PelkoOSC::FrameContainer(m, slip) != PelkoOSC::FramePacket(packet, slip))
                std::abort();
        seen += static_cast<quint64>(packet.size());
    }
    void RaiseBrokenBundleEvent(const QByteArray &data) override
    {
        seen += static_cast<quint64>(data.size());
    }
    bool RaiseBundleArrivedLateEvent(const QByteArray &data, const PelkoOSC::OSCTimeTag &,
                                     double) override
    {
        seen += static_cast<quint64>(data.size());
        return m_flags & 16;
    }
    bool RaiseBundleOutOfOrderEvent(const QByteArray &data, const PelkoOSC::OSCTimeTag &,
                                    const PelkoOSC::OSCTimeTag &) override
    {
        seen += static_cast<quint64>(data.size());
        return m_flags & 32;
    }
    bool RaiseIgnoredMissingTypeTagEvent(const QString &) override { return m_flags & 64; }
    bool ShouldProcessNonstandardTypes() override { return m_flags & 128; }
    std::optional<PelkoOSC::OSCParameter>
    RaiseGetNonstandardTypeEvent(const QString &, const QString &tag, qint32 value) override
    {
        // The low bits of value choose the answer: 5 has bit 0 set and gives a plain Int32, 6
        // gives an Int32 tagged with the tag doubled (tag "x" becomes "xx"), and 4 gives no
        // parameter.
        if (value & 1)
            return PelkoOSC::OSCParameter(PelkoOSC::OSCParameterType::Int32, value);
        if (value & 2) {
            PelkoOSC::OSCParameter custom(PelkoOSC::OSCParameterType::Int32, value);
            custom.setTypeTag(tag + tag);
            return custom;
        }
        return std::nullopt;
    }

private:
    // Fixed at construction; every policy and answer above is one of its bits.
    uint8_t m_flags;
};
