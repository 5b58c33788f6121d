/*
 * Turns OSC packets into stream frames and turns a received stream back into packets. Outgoing
 * packets are framed in one of two ways: a 4-byte big-endian length followed by the bytes, or
 * SLIP, where END bytes surround the packet and any END or ESC inside it is escaped.
 * FrameContainer encodes a container straight into the frame buffer. OSCStreamReceiver keeps
 * unread bytes in m_buffer from m_pos on, and Feed cuts out each complete packet and hands it to
 * Packet, or first to Questionable when the packet's length is odd. While a handler runs,
 * m_delivering diverts Append to m_deferred and turns Reset into m_resetPending, because the bytes
 * handed out still live in the receiver's buffers.
 */
#include "osc/OSCFraming.h"

#include "osc/OSCContainer.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace PelkoOSC {

void AppendLengthPrefixFrame(QByteArray &out, const QByteArray &packet)
{
    // The frame grows once, for the prefix and the bytes together. For example, a 12-byte packet
    // added to an empty out gives 16 bytes, and the first four are 00 00 00 0C.
    const qsizetype at = out.size();
    out.resize(at + 4 + packet.size());
    qToBigEndian(static_cast<quint32>(packet.size()), out.data() + at);
    // For an empty packet the copy is skipped, so only the zero length is written.
    if (!packet.isEmpty())
        std::memcpy(out.data() + at + 4, packet.constData(), static_cast<size_t>(packet.size()));
}

void AppendSlipFrame(QByteArray &out, const QByteArray &packet)
{
    const char *p = packet.constData();
    const qsizetype n = packet.size();
    // The bytes that need a two-byte escape are counted first, so out is resized exactly once. For
    // example, the packet 01 END 02 has one special byte, so it takes 3 + 1 + 2 = 6 bytes: END 01
    // ESC ESCEND 02 END.
    qsizetype specials = 0;
    for (qsizetype i = 0; i < n; ++i)
        specials += (p[i] == SlipEND || p[i] == SlipESC);
    const qsizetype at = out.size();
    out.resize(at + n + specials + 2);
    char *w = out.data() + at;
    *w++ = SlipEND;
    // A packet with nothing to escape is copied in one piece.
    if (specials == 0) {
        if (n)
            std::memcpy(w, p, static_cast<size_t>(n));
        w += n;
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            const char c = p[i];
            if (c == SlipEND) {
                *w++ = SlipESC;
                *w++ = SlipESCEND;
            } else if (c == SlipESC) {
                *w++ = SlipESC;
                *w++ = SlipESCESC;
            } else {
                *w++ = c;
            }
        }
    }
    *w = SlipEND;
}

QByteArray FramePacket(const QByteArray &packet, bool slip)
{
    QByteArray out;
    if (slip)
        AppendSlipFrame(out, packet);
    else
        AppendLengthPrefixFrame(out, packet);
    return out;
}

namespace {

// Escapes END and ESC in frame from offset on, where the bytes lie: the frame grows by one byte
// per special byte, filled from the back so nothing is overwritten before it is read.
void escapeSlipInPlace(QByteArray &frame, qsizetype from)
{
    const qsizetype size = frame.size();
    qsizetype specials = 0;
    for (const char *p = frame.constData() + from, *end = frame.constData() + size; p < end; ++p)
        specials += (*p == SlipEND || *p == SlipESC);
    if (specials == 0)
        return;
    // The frame grows by exactly the number of specials. The loop then reads from the old end back
    // to from and writes from the new end. The write cursor never falls behind the read index, so
    // each byte is read before its place is reused, and w ends at data + from.
    frame.resize(size + specials);
    char *data = frame.data();
    char *w = data + size + specials;
    for (qsizetype i = size; i > from; --i) {
        const char c = data[i - 1];
        if (c == SlipEND) {
            *--w = SlipESCEND;
            *--w = SlipESC;
        } else if (c == SlipESC) {
            *--w = SlipESCESC;
            *--w = SlipESC;
        } else {
            *--w = c;
        }
    }
}

} // namespace

QByteArray FrameContainer(const OSCContainer &container, bool slip)
{
    // The packet is laid out straight into the frame, in room taken once.
    const qsizetype bound = std::max<qsizetype>(container.encodedSizeBound(), 0);
    QByteArray frame;
    if (slip) {
        frame.reserve(bound + 2);
        frame.append(SlipEND);
        container.AppendOSCData(frame);
        // Escaping starts at offset 1 so the opening END is left as it is.
        escapeSlipInPlace(frame, 1);
        frame.append(SlipEND);
    } else {
        frame.reserve(bound + 4);
        // Four placeholder bytes are written here and overwritten below, once the packet's length
        // is known.
        frame.resize(4);
        container.AppendOSCData(frame);
        qToBigEndian(static_cast<quint32>(frame.size() - 4), frame.data());
    }
    return frame;
}

void OSCStreamReceiver::Append(const QByteArray &bytes)
{
    // The handler may be reading m_buffer's bytes, so new bytes wait in m_deferred until the next
    // Feed.
    if (m_delivering) {
        m_deferred.append(bytes);
        return;
    }
    if (m_pos >= m_buffer.size()) {
        // Everything before was taken apart: share the new bytes rather than copy them.
        m_buffer = bytes;
        m_pos = 0;
        return;
    }
    // The consumed prefix is dropped before appending, so m_buffer does not keep growing with
    // bytes that were already handed on.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes);
}

void OSCStreamReceiver::Reset()
{
    // Inside a handler the reset is only noted; the Guard runs it when the handler returns.
    // m_fault is not cleared here, so FaultText still explains the fault after fault() resets the
    // receiver.
    if (m_delivering) {
        m_resetPending = true;
        return;
    }
    m_buffer.clear();
    m_pos = 0;
    m_deferred.clear();
    ResetSlipFrame();
}

void OSCStreamReceiver::ResetSlipFrame()
{
    // The pending flag set here later runs a full Reset, not just the SLIP part.
    if (m_delivering) {
        m_resetPending = true;
        return;
    }
    m_slipPacket.clear();
    m_slipEscape = false;
}

template <typename Handler>
bool OSCStreamReceiver::guarded(Handler &&handler)
{
    // The Guard clears m_delivering and runs any pending Reset even when the handler throws, so an
    // exception leaves the receiver in a consistent state.
    struct Guard
    {
        OSCStreamReceiver &r;
        ~Guard()
        {
            r.m_delivering = false;
            if (r.m_resetPending) {
                r.m_resetPending = false;
                r.Reset();
            }
        }
    };
    m_delivering = true;
    {
        Guard guard{*this};
        handler();
        // The flag is checked inside this scope because the Guard's destructor clears it. The
        // caller then stops, since the reset has emptied the buffers it was reading from.
        if (m_resetPending)
            return false;
    }
    return true;
}

bool OSCStreamReceiver::deliver(const char *data, qsizetype size)
{
    // Without a Packet handler the packet is dropped and reading goes on.
    return !Packet || guarded([&] { Packet(data, size); });
}

OSCStreamReceiver::Result OSCStreamReceiver::Feed(bool slip)
{
    if (!m_deferred.isEmpty()) {
        // m_deferred is emptied before Append runs, so the deferred bytes are moved into m_buffer
        // exactly once.
        const QByteArray deferred = std::exchange(m_deferred, QByteArray());
        Append(deferred);
    }
    return slip ? feedSlip() : feedLengthPrefix();
}

OSCStreamReceiver::Result OSCStreamReceiver::fault(const QString &text)
{
    // Result::Fault is returned only from here, after the text is recorded and everything buffered
    // is dropped.
    m_fault = text;
    Reset();
    return Result::Fault;
}

OSCStreamReceiver::Result OSCStreamReceiver::feedLengthPrefix()
{
    while (m_buffer.size() - m_pos >= 4) {
        // The length is read as an unsigned 32-bit value into a qint64. A prefix of 2^31 or more
        // therefore stays positive and is caught by the limit. For example, 00 00 00 08, then
        // eight bytes, then two more bytes hands on one packet and leaves the last two bytes for
        // the next Feed.
        const qint64 n = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
        if (n > kMaxPacketSize)
            return fault(QStringLiteral("OSC packet of %1 bytes exceeds the limit of %2 bytes")
                             .arg(n)
                             .arg(kMaxPacketSize));
        // A partial packet stays in m_buffer from m_pos on, its prefix included.
        if (m_buffer.size() - m_pos - 4 < n)
            break; // wait for the whole packet
        const qsizetype at = m_pos + 4;
        // m_pos moves past the packet before any handler runs, so a packet whose handler throws is
        // not read again. The variable at still points to the packet's bytes.
        m_pos += 4 + static_cast<qsizetype>(n);
        // An OSC packet's length is a multiple of 4, so any other length goes to Questionable.
        // Without that handler, claimed stays false and the packet is skipped.
        if (n % 4 != 0) {
            bool claimed = false;
            if (Questionable && !guarded([&] {
                    // mid gives the handler its own QByteArray of the packet's bytes.
                    claimed = Questionable(m_buffer.mid(at, static_cast<qsizetype>(n)));
                }))
                return Result::Drained;
            if (!claimed)
                continue; // refused: dropped, and the bytes behind it are read on
        }
        // A false return means a reset was requested and has already emptied the buffer, so
        // reading stops here.
        if (!deliver(m_buffer.constData() + at, static_cast<qsizetype>(n)))
            return Result::Drained;
    }
    return Result::Drained;
}

OSCStreamReceiver::Result OSCStreamReceiver::feedSlip()
{
    // The size is taken once. During delivery, Append goes to m_deferred, and a reset ends the
    // loop, so m_buffer does not change while the loop runs.
    const qsizetype size = m_buffer.size();
    while (m_pos < size) {
        const char *data = m_buffer.constData();
        if (m_slipEscape) {
            const char c = data[m_pos++];
            m_slipEscape = false;
            // An unknown byte after ESC, END included, stands for itself.
            m_slipPacket.append(c == SlipESCEND ? SlipEND : c == SlipESCESC ? SlipESC : c);
            // The limit is checked after every addition, so a frame that never reaches an END
            // cannot grow beyond kMaxPacketSize.
            if (m_slipPacket.size() > kMaxPacketSize)
                return fault(
                    QStringLiteral("SLIP frame exceeds the limit of %1 bytes").arg(kMaxPacketSize));
            continue;
        }
        // Take the run of plain bytes up to the next END or ESC in one piece.
        const char *from = data + m_pos;
        // The search for ESC is bounded by the next END, so an ESC after that END is left for a
        // later pass. The bytes between m_pos and run hold neither END nor ESC.
        const auto *end = static_cast<const char *>(
            std::memchr(from, SlipEND, static_cast<size_t>(size - m_pos)));
        const qsizetype limit = end ? end - data : size;
        const auto *esc = static_cast<const char *>(
            std::memchr(from, SlipESC, static_cast<size_t>(limit - m_pos)));
        const qsizetype run = esc ? esc - data : limit;
        if (run > m_pos) {
            m_slipPacket.append(data + m_pos, run - m_pos);
            m_pos = run;
            if (m_slipPacket.size() > kMaxPacketSize)
                return fault(
                    QStringLiteral("SLIP frame exceeds the limit of %1 bytes").arg(kMaxPacketSize));
            continue;
        }
        // The run before it was empty, so this byte is either an END or an ESC.
        const char c = data[m_pos++];
        if (c == SlipESC) {
            m_slipEscape = true;
            continue;
        }
        // END: an empty frame lies between two frames and is no packet.
        if (m_slipPacket.isEmpty())
            continue;
        // If the handler throws, the packet is still cleared below, so the next Feed starts a
        // fresh frame; m_pos already lies past the packet's END.
        bool kept = false;
        try {
            kept = deliver(m_slipPacket.constData(), m_slipPacket.size());
        } catch (...) {
            m_slipPacket.resize(0); // the failed packet is consumed all the same
            throw;
        }
        // The reset has already cleared m_slipPacket, so the method returns without touching it.
        if (!kept)
            return Result::Drained;
        m_slipPacket.resize(0); // keeps its room for the next frame
    }
    return Result::Drained;
}

} // namespace PelkoOSC
