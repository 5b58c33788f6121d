// libFuzzer target: a received byte stream cut into arbitrary reads, through the framing and on
// into the decoders; then a round trip whose result is checked: packets taken from the input,
// framed, cut into reads and deframed again must come back unchanged and in order.
#include "FuzzSocket.h"
#include "osc/OSCDecode.h"
#include "osc/OSCFraming.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Read sizes from a small generator seeded by the input, so every input gives one cutting.
struct Cutter
{
    uint32_t state;
    qsizetype next()
    {
        state = state * 1664525u + 1013904223u;
        return 1 + (state >> 24) % 37;
    }
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    const bool slip = flags & 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2),
                           static_cast<qsizetype>(size - 2));

    // The input as a stream from a peer.
    {
        FuzzSocket socket(data[1]);
        PelkoOSC::OSCStreamReceiver receiver;
        receiver.Packet = [&](const char *d, qsizetype n) {
            PelkoOSC::DispatchReceivedPacket(socket, d, n);
        };
        receiver.Questionable = [&](const QByteArray &p) { return (p.size() & 2) != 0; };
        Cutter cut{flags};
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype n = cut.next();
            receiver.Append(bytes.mid(at, n));
            at += n;
            if (receiver.Feed(slip) == PelkoOSC::OSCStreamReceiver::Result::Fault)
                break;
        }
        receiver.Feed(slip);
    }

    // The input as packets, split at each '|', through both framings and back.
    const QList<QByteArray> packets = bytes.split('|');
    QByteArray stream;
    for (const QByteArray &p : packets)
        stream += PelkoOSC::FramePacket(p, slip);
    QList<QByteArray> back;
    PelkoOSC::OSCStreamReceiver receiver;
    receiver.Packet = [&](const char *d, qsizetype n) { back << QByteArray(d, n); };
    receiver.Questionable = [](const QByteArray &) { return true; };
    Cutter cut{uint32_t(flags) * 7919u + uint32_t(data[1])};
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype n = cut.next();
        receiver.Append(stream.mid(at, n));
        at += n;
        check(receiver.Feed(slip) == PelkoOSC::OSCStreamReceiver::Result::Drained);
    }
    QList<QByteArray> expected;
    for (const QByteArray &p : packets)
        if (!slip || !p.isEmpty()) // an empty SLIP frame is no packet
            expected << p;
    check(back == expected);
    check(receiver.BufferedBytes() == 0);
    return 0;
}
