#pragma once
// A stand-in Eos console for tests and benchmarks: a QTcpServer on 127.0.0.1 that speaks OSC over
// TCP with either framing (a 32-bit big-endian length prefix, or SLIP), greets each connection the
// way a console does ("/eos/out/show/name" and "/eos/out/user"), answers every "/eos/newcmd/..."
// with the user's command line "/eos/out/user/<n>/cmd", and records every byte it receives.
//
// Its OSC is its own, written from the OSC 1.0 / 1.1 wire format in a few lines (TestOSC below),
// not the program's module, so that tests can compare what the program sent with byte strings
// that the module under test did not produce.
//
//   TestConsole console;                 // length prefix; console.slip = true for SLIP
//   QVERIFY(console.listen());
//   ... connect App()->console to 127.0.0.1:console.port(), export ...
//   QTRY_COMPARE(console.received.size(), expected.size());
//   QCOMPARE(console.received, expected);
//
// Bad-peer behaviours for robustness tests: closeAfterBytes (drops the connection mid-stream),
// sendRaw (garbage), flood (many reports in one write).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <functional>

namespace TestOSC {

// An OSC string: the bytes, a NUL, then NULs up to a multiple of 4.
inline QByteArray str(const QByteArray &s)
{
    QByteArray out = s;
    out.append('\0');
    while (out.size() % 4)
        out.append('\0');
    return out;
}

inline QByteArray int32(qint32 v)
{
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

inline QByteArray float32(float v)
{
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

// A message: the padded address, then (when there are arguments) the padded type tags and the
// argument bytes. A message without arguments is its padded address alone.
inline QByteArray message(const QByteArray &address, const QByteArray &tags = {},
                          const QByteArray &argumentBytes = {})
{
    if (tags.isEmpty())
        return str(address);
    return str(address) + str("," + tags) + argumentBytes;
}

inline QByteArray lengthFrame(const QByteArray &packet)
{
    QByteArray out(4, '\0');
    qToBigEndian(static_cast<quint32>(packet.size()), out.data());
    return out + packet;
}

inline QByteArray slipFrame(const QByteArray &packet)
{
    QByteArray out(1, '\xC0');
    for (char c : packet) {
        if (c == '\xC0')
            out.append("\xDB\xDC", 2);
        else if (c == '\xDB')
            out.append("\xDB\xDD", 2);
        else
            out.append(c);
    }
    out.append('\xC0');
    return out;
}

inline QByteArray frame(const QByteArray &packet, bool slip)
{
    return slip ? slipFrame(packet) : lengthFrame(packet);
}

// The packets in a byte stream, in order; a frame cut off at the end is left out.
inline QList<QByteArray> unframe(const QByteArray &stream, bool slip)
{
    QList<QByteArray> packets;
    if (slip) {
        QByteArray packet;
        bool escape = false;
        for (char c : stream) {
            if (escape) {
                packet.append(c == '\xDC' ? '\xC0' : c == '\xDD' ? '\xDB' : c);
                escape = false;
            } else if (c == '\xDB') {
                escape = true;
            } else if (c == '\xC0') {
                if (!packet.isEmpty())
                    packets.append(packet);
                packet.clear();
            } else {
                packet.append(c);
            }
        }
        return packets;
    }
    qsizetype pos = 0;
    while (stream.size() - pos >= 4) {
        const quint32 n = qFromBigEndian<quint32>(stream.constData() + pos);
        if (stream.size() - pos - 4 < qsizetype(n))
            break;
        packets.append(stream.mid(pos + 4, n));
        pos += 4 + n;
    }
    return packets;
}

// The address of a packet: its bytes up to the first NUL.
inline QByteArray address(const QByteArray &packet)
{
    const qsizetype nul = packet.indexOf('\0');
    return nul < 0 ? packet : packet.left(nul);
}

} // namespace TestOSC

class TestConsole : public QTcpServer
{
public:
    // The framing this console speaks and reads.
    bool slip = false;
    // The greeting every new connection gets; greet = false sends none.
    bool greet = true;
    QByteArray showName = "Test Show";
    qint32 user = 1;
    // Whether "/eos/newcmd/..." gets the command-line answer.
    bool answerCommands = true;
    // Closes the connection once this many bytes have arrived (a peer that goes away mid-export);
    // negative: never.
    qsizetype closeAfterBytes = -1;
    // Called after each read, with the bytes that arrived.
    std::function<void(const QByteArray &)> onBytes;

    // Every byte received on every connection, in order.
    QByteArray received;
    // The connections accepted so far; peer is the latest while it is open.
    int connections = 0;
    QPointer<QTcpSocket> peer;

    explicit TestConsole(QObject *parent = nullptr) : QTcpServer(parent)
    {
        QObject::connect(this, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    bool listen() { return QTcpServer::listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return serverPort(); }

    // The packets received so far and their addresses.
    QList<QByteArray> packets() const { return TestOSC::unframe(received, slip); }
    QStringList addresses() const
    {
        QStringList out;
        for (const QByteArray &p : packets())
            out << QString::fromUtf8(TestOSC::address(p));
        return out;
    }

    // Frames a packet and writes it to the peer.
    void send(const QByteArray &packet) { sendRaw(TestOSC::frame(packet, slip)); }
    void sendString(const QByteArray &address, const QByteArray &text)
    {
        send(TestOSC::message(address, "s", TestOSC::str(text)));
    }
    // Writes bytes to the peer as they are.
    void sendRaw(const QByteArray &bytes)
    {
        if (peer) {
            peer->write(bytes);
            peer->flush();
        }
    }
    // Many reports in one write: show names, users and command lines in turn.
    void flood(int count)
    {
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            const QByteArray n = QByteArray::number(i);
            switch (i % 3) {
            case 0:
                bytes += TestOSC::frame(
                    TestOSC::message("/eos/out/show/name", "s", TestOSC::str("Flood " + n)), slip);
                break;
            case 1:
                bytes += TestOSC::frame(
                    TestOSC::message("/eos/out/user", "i", TestOSC::int32(i % 100)), slip);
                break;
            default:
                bytes += TestOSC::frame(
                    TestOSC::message("/eos/out/user/" + QByteArray::number(user) + "/cmd", "s",
                                     TestOSC::str("Flood " + n)),
                    slip);
                break;
            }
        }
        sendRaw(bytes);
    }
    void closePeer()
    {
        if (peer)
            peer->close();
    }

private:
    void accept()
    {
        while (QTcpSocket *s = nextPendingConnection()) {
            ++connections;
            if (peer)
                peer->abort();
            peer = s;
            m_pending.clear();
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            if (greet) {
                send(TestOSC::message("/eos/out/show/name", "s", TestOSC::str(showName)));
                send(TestOSC::message("/eos/out/user", "i", TestOSC::int32(user)));
            }
        }
    }

    void read(QTcpSocket *s)
    {
        const QByteArray bytes = s->readAll();
        received += bytes;
        if (onBytes)
            onBytes(bytes);
        if (answerCommands && s == peer)
            answer(bytes);
        if (closeAfterBytes >= 0 && received.size() >= closeAfterBytes && s->isOpen())
            s->close();
    }

    // Answers each complete "/eos/newcmd/..." with the user's command line, as a console does.
    void answer(const QByteArray &bytes)
    {
        m_pending += bytes;
        QList<QByteArray> complete;
        if (slip) {
            const qsizetype lastEnd = m_pending.lastIndexOf('\xC0');
            if (lastEnd < 0)
                return;
            complete = TestOSC::unframe(m_pending.left(lastEnd + 1), true);
            m_pending.remove(0, lastEnd + 1);
        } else {
            qsizetype pos = 0;
            while (m_pending.size() - pos >= 4) {
                const quint32 n = qFromBigEndian<quint32>(m_pending.constData() + pos);
                if (m_pending.size() - pos - 4 < qsizetype(n))
                    break;
                complete.append(m_pending.mid(pos + 4, n));
                pos += 4 + n;
            }
            m_pending.remove(0, pos);
        }
        for (const QByteArray &p : complete) {
            const QByteArray a = TestOSC::address(p);
            if (a.startsWith("/eos/user/")) {
                bool ok = false;
                const int n = a.mid(10).toInt(&ok);
                if (ok)
                    user = n;
            } else if (a.startsWith("/eos/newcmd/")) {
                QByteArray line = a.mid(12);
                line.replace('/', ' ');
                send(TestOSC::message("/eos/out/user/" + QByteArray::number(user) + "/cmd", "s",
                                      TestOSC::str("BLIND: " + line)));
            }
        }
    }

    QByteArray m_pending; // received bytes not yet cut into packets, for the answers
};
