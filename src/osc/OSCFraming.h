#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace PelkoOSC {

// SLIP bytes (RFC 1055), the framing of OSC 1.1 over a stream.
inline constexpr char SlipEND = '\xC0';
inline constexpr char SlipESC = '\xDB';
inline constexpr char SlipESCEND = '\xDC';
inline constexpr char SlipESCESC = '\xDD';

// The largest packet accepted from a peer. A longer one is a framing fault that closes the link:
// without a bound a hostile length prefix would make the endpoint buffer without limit.
inline constexpr qint64 kMaxPacketSize = 1 << 20;

// Appends the OSC 1.0 frame of packet: its length as an unsigned 32-bit big-endian number, then
// its bytes.
void AppendLengthPrefixFrame(QByteArray &out, const QByteArray &packet);
// Appends the SLIP frame of packet: END, the packet with END and ESC escaped, END.
void AppendSlipFrame(QByteArray &out, const QByteArray &packet);
QByteArray FramePacket(const QByteArray &packet, bool slip);

class OSCContainer;
// The frame of a container's packet, laid out in one buffer: what an endpoint writes for it.
QByteArray FrameContainer(const OSCContainer &container, bool slip);

// Cuts a received byte stream into packets. Bytes are appended as they arrive; Feed hands on
// every complete packet. What is not complete yet is kept for the next Feed, in both framings:
// a SLIP frame split across reads, even between an ESC and its partner, is handed on once its
// closing END has arrived.
class OSCStreamReceiver
{
public:
    enum class Result {
        Drained, // every complete packet was handed on
        Fault,   // the stream broke the framing (FaultText tells how); nothing more can be read
    };

    // One complete packet, as taken out of its frame; the bytes are valid for the call only. May
    // throw: the packet is then consumed and later bytes stay for the next Feed. The handler may
    // call Append and Reset; they take effect once it returns.
    std::function<void(const char *data, qsizetype size)> Packet;
    // A length-prefixed packet whose length is not a multiple of 4: true processes it anyway.
    // Without a handler it is refused. A refused packet costs only itself: the packets behind it
    // are handed on in the same Feed. Throwing, Append and Reset behave as for Packet.
    std::function<bool(const QByteArray &packet)> Questionable;

    void Append(const QByteArray &bytes);
    Result Feed(bool slip);
    // Forgets everything received, as when a link ends.
    void Reset();
    // Forgets a SLIP frame being gathered (the framing changed mid-stream).
    void ResetSlipFrame();

    qint64 BufferedBytes() const
    {
        return m_buffer.size() - m_pos + m_slipPacket.size() + m_deferred.size();
    }
    QString FaultText() const { return m_fault; }

private:
    Result feedLengthPrefix();
    Result feedSlip();
    Result fault(const QString &text);
    // Runs a handler while the packet's bytes live in the buffers below; false when it asked for
    // a reset meanwhile.
    template <typename Handler>
    bool guarded(Handler &&handler);
    // Hands a packet on; false when the handler asked for a reset meanwhile.
    bool deliver(const char *data, qsizetype size);

    QByteArray m_buffer; // received bytes not yet taken apart, from m_pos on
    qsizetype m_pos = 0;
    QByteArray m_slipPacket;   // the SLIP packet gathered so far
    bool m_slipEscape = false; // the last byte was an ESC whose partner has not arrived yet
    QString m_fault;
    // While a packet is handed on or offered as questionable, its bytes live in the buffers
    // above: changes wait until then.
    bool m_delivering = false;
    bool m_resetPending = false;
    QByteArray m_deferred;
};

} // namespace PelkoOSC
