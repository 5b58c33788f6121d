#include "OSCFraming.h"

#include <QtEndian>
#include <cstring>

namespace PelkoOSC {

void AppendLengthPrefixFrame(QByteArray& out, const QByteArray& packet)
{
    const qsizetype at = out.size();
    out.resize(at + 4 + packet.size());
    qToBigEndian(static_cast<quint32>(packet.size()), out.data() + at);
    if (!packet.isEmpty())
        std::memcpy(out.data() + at + 4, packet.constData(), static_cast<size_t>(packet.size()));
}

void AppendSlipFrame(QByteArray& out, const QByteArray& packet)
{
    const char* p = packet.constData();
    const qsizetype n = packet.size();
    qsizetype specials = 0;
    for (qsizetype i = 0; i < n; ++i)
        specials += (p[i] == SlipEND || p[i] == SlipESC);
    const qsizetype at = out.size();
    out.resize(at + n + specials + 2);
    char* w = out.data() + at;
    *w++ = SlipEND;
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

QByteArray FramePacket(const QByteArray& packet, bool slip)
{
    QByteArray out;
    if (slip)
        AppendSlipFrame(out, packet);
    else
        AppendLengthPrefixFrame(out, packet);
    return out;
}

void OSCStreamReceiver::Append(const QByteArray& bytes)
{
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes);
}

void OSCStreamReceiver::Reset()
{
    m_buffer.clear();
    m_pos = 0;
    ResetSlipFrame();
}

void OSCStreamReceiver::ResetSlipFrame()
{
    m_slipPacket.clear();
    m_slipEscape = false;
}

OSCStreamReceiver::Result OSCStreamReceiver::Feed(bool slip)
{
    return slip ? feedSlip() : feedLengthPrefix();
}

OSCStreamReceiver::Result OSCStreamReceiver::fault(const QString& text)
{
    m_fault = text;
    Reset();
    return Result::Fault;
}

OSCStreamReceiver::Result OSCStreamReceiver::feedLengthPrefix()
{
    while (m_buffer.size() - m_pos >= 4) {
        const qint64 n = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
        if (n > kMaxPacketSize)
            return fault(QStringLiteral("OSC packet of %1 bytes exceeds the limit of %2 bytes").arg(n).arg(kMaxPacketSize));
        if (m_buffer.size() - m_pos - 4 < n)
            break; // wait for the whole packet
        QByteArray packet = m_buffer.mid(m_pos + 4, static_cast<qsizetype>(n));
        m_pos += 4 + static_cast<qsizetype>(n);
        if (n % 4 != 0 && !(Questionable && Questionable(packet)))
            return Result::Stopped;
        if (Packet)
            Packet(packet);
    }
    return Result::Drained;
}

OSCStreamReceiver::Result OSCStreamReceiver::feedSlip()
{
    const char* data = m_buffer.constData();
    qsizetype size = m_buffer.size();
    while (m_pos < size) {
        const char c = data[m_pos++];
        if (m_slipEscape) {
            m_slipEscape = false;
            // An unknown byte after ESC, END included, stands for itself.
            m_slipPacket.append(c == SlipESCEND ? SlipEND : c == SlipESCESC ? SlipESC : c);
        } else if (c == SlipEND) {
            if (m_slipPacket.isEmpty())
                continue; // the empty frame between two frames
            QByteArray packet;
            packet.swap(m_slipPacket);
            if (Packet)
                Packet(packet);
            // A handler may have ended the link, which empties the buffer.
            data = m_buffer.constData();
            size = m_buffer.size();
            continue;
        } else if (c == SlipESC) {
            m_slipEscape = true;
        } else {
            m_slipPacket.append(c);
        }
        if (m_slipPacket.size() > kMaxPacketSize)
            return fault(QStringLiteral("SLIP frame exceeds the limit of %1 bytes").arg(kMaxPacketSize));
    }
    return Result::Drained;
}

} // namespace PelkoOSC
