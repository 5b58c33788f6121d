// Our OSC stack against liblo, side by side in one run: encoding and framing the messages that
// send a 101-level curve to a console, and deframing and decoding a stream of console reports.
// scripts/bench.sh prints the ratio ours / liblo of each pair (below 1 means ours is faster).
#include "osc/OSCContainer.h"
#include "osc/OSCDecode.h"
#include "osc/OSCFraming.h"
#include "osc/OSCMethodDelegate.h"
#include "osc/OSCSocket.h"

#include <benchmark/benchmark.h>
#include <lo/lo.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace PelkoOSC;

namespace {

// The curve number goes into both the curve's enter command and the label address, so both refer
// to the same curve.
constexpr int kCurveNumber = 12;
const char *const kLabel = "Soft Start";

// Returns 104 addresses: user selection, curve entry and point clearing, then one point command
// for each of the 101 levels 0 to 100. None of them takes an argument.
std::vector<std::string> curveAddresses()
{
    std::vector<std::string> out{
        "/eos/user/1", "/eos/newcmd/Blind/Curve/" + std::to_string(kCurveNumber) + "/Enter",
        "/eos/newcmd/Clear_Points/Enter"};
    for (int level = 0; level <= 100; ++level) {
        // The output level is the square of the level over 100, with integer division. For level
        // 50 that gives 2500 / 100 = 25, so the address is "/eos/newcmd/050/At/025/Enter". For
        // level 7 it gives 49 / 100 = 0, so the address is "/eos/newcmd/07/At/00/Enter".
        const int output = (level * level) / 100;
        out.push_back("/eos/newcmd/0" + std::to_string(level) + "/At/0" + std::to_string(output)
                      + "/Enter");
    }
    return out; // the label message follows, with its one string argument
}

const std::string kLabelAddress = "/eos/set/curve/" + std::to_string(kCurveNumber) + "/label";

// ---- encoding and framing ------------------------------------------------------------------

void oursEncodeFrame(benchmark::State &state, bool slip)
{
    // The addresses are converted to QString before the timed loop, so the string conversion is
    // not measured. The liblo side likewise reuses prebuilt std::string addresses.
    QStringList addresses;
    for (const std::string &a : curveAddresses())
        addresses << QString::fromStdString(a);
    const QString labelAddress = QString::fromStdString(kLabelAddress);
    const QString label = QString::fromLatin1(kLabel);
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (const QString &a : addresses) {
            // A new method is built and framed for each address on every iteration, as the liblo
            // side builds a new lo_message. The frame sizes are summed and passed to DoNotOptimize
            // so the framing is kept.
            const OSCMethod m(a);
            bytes += FrameContainer(m, slip).size();
        }
        // The label message carries its one string argument, matching lo_message_add_string on the
        // liblo side.
        const OSCMethod labelled(labelAddress, {OSCParameter(OSCParameterType::String, label)});
        bytes += FrameContainer(labelled, slip).size();
        benchmark::DoNotOptimize(bytes);
    }
}

// SLIP as liblo's sender writes it: END, the escaped bytes, END.
size_t slipEncode(const unsigned char *in, size_t n, unsigned char *out)
{
    size_t w = 0;
    out[w++] = 0xC0;
    for (size_t i = 0; i < n; ++i) {
        if (in[i] == 0xC0) {
            out[w++] = 0xDB;
            out[w++] = 0xDC;
        } else if (in[i] == 0xDB) {
            out[w++] = 0xDB;
            out[w++] = 0xDD;
        } else {
            out[w++] = in[i];
        }
    }
    out[w++] = 0xC0;
    return w;
}

// Returns the size of the finished frame. Each call allocates and frees its own buffers, so
// allocation is part of the liblo timing.
size_t libloFrame(lo_message m, const char *path, bool slip)
{
    const size_t len = lo_message_length(m, path);
    if (!slip) {
        // The length prefix in front of the serialised packet, in one buffer.
        auto *buf = static_cast<unsigned char *>(std::malloc(len + 4));
        lo_message_serialise(m, path, buf + 4, nullptr);
        // The prefix is the packet length in network (big-endian) byte order, written into the
        // four bytes left free before the packet. A length of 20 becomes 00 00 00 14.
        const uint32_t be = htonl(static_cast<uint32_t>(len));
        std::memcpy(buf, &be, 4);
        benchmark::DoNotOptimize(buf);
        std::free(buf);
        return len + 4;
    }
    auto *packet = static_cast<unsigned char *>(std::malloc(len));
    lo_message_serialise(m, path, packet, nullptr);
    // 2 * len + 2 is the largest frame slipEncode can produce from len bytes.
    auto *frame = static_cast<unsigned char *>(std::malloc(2 * len + 2));
    const size_t n = slipEncode(packet, len, frame);
    benchmark::DoNotOptimize(frame);
    std::free(frame);
    std::free(packet);
    return n;
}

void libloEncodeFrame(benchmark::State &state, bool slip)
{
    const std::vector<std::string> addresses = curveAddresses();
    for (auto _ : state) {
        size_t bytes = 0;
        for (const std::string &a : addresses) {
            lo_message m = lo_message_new();
            bytes += libloFrame(m, a.c_str(), slip);
            lo_message_free(m);
        }
        lo_message m = lo_message_new();
        lo_message_add_string(m, kLabel);
        bytes += libloFrame(m, kLabelAddress.c_str(), slip);
        lo_message_free(m);
        benchmark::DoNotOptimize(bytes);
    }
}

// ---- deframing and decoding ----------------------------------------------------------------

// What a console reports while a user works: show name, user, command lines, active channel and
// wheel values, softkeys, cue events.
QByteArray consoleReports(bool slip)
{
    // 20 rounds of 9 messages give 180 framed packets, concatenated into one stream. The stream is
    // built once, before any timing.
    QByteArray stream;
    auto add = [&](const char *address, const QList<OSCParameter> &args) {
        stream += FramePacket(OSCMethod(QString::fromLatin1(address), args).OSCData(), slip);
    };
    for (int i = 0; i < 20; ++i) {
        add("/eos/out/show/name", {OSCParameter(OSCParameterType::String, "Winter Gala 2024")});
        add("/eos/out/user", {OSCParameter(OSCParameterType::Int32, 1)});
        add("/eos/out/user/1/cmd",
            {OSCParameter(OSCParameterType::String, "LIVE: Cue 1 : Chan 1 Thru 10 @ Full #")});
        add("/eos/out/cmd",
            {OSCParameter(OSCParameterType::String, "LIVE: Cue 1 : Chan 1 Thru 10 @ Full #")});
        add("/eos/out/active/chan", {OSCParameter(OSCParameterType::String, "1 [100] Intensity")});
        add("/eos/out/active/wheel/1",
            {OSCParameter(OSCParameterType::String, "Intensity [100]"),
             OSCParameter(OSCParameterType::Int32, 1),
             OSCParameter(OSCParameterType::Float, 100.0)});
        add("/eos/out/softkey/1", {OSCParameter(OSCParameterType::String, "Label")});
        add("/eos/out/event/cue/1/1/fire", {OSCParameter(OSCParameterType::String, "1 Opening")});
        add("/eos/out/ping", {OSCParameter(OSCParameterType::Int32, i)});
    }
    return stream;
}

// Stands in for the endpoint: takes the decoded messages and keeps nothing.
class SinkSocket : public OSCSocket
{
public:
    // The total of argument counts and address lengths over every invoked message. Because the
    // decoded results feed this total, the decoding cannot be dropped as unused work.
    qint64 arguments = 0;
    void AddMethodDelegate(const std::shared_ptr<OSCMethodDelegate> &) override { }
    std::shared_ptr<OSCMethodDelegate> AddMethodDelegate(const QString &) override { return {}; }
    void RemoveMethodDelegate(const QString &) override { }
    void Send(const OSCContainer *) override { }
    bool ShouldAcceptMissingTypeTag() override { return true; }
    bool ShouldDiscardLateBundles() override { return false; }
    bool ShouldEnforceBundleTimeTagOrder() override { return false; }
    double GetLateBundleTolerance() override { return 0; }
    // The only member that records anything; every other override returns a fixed answer or does
    // nothing.
    void InvokeMethod(const QString &address, const QList<OSCParameter> &args) override
    {
        arguments += args.size() + address.size();
    }
    void RaiseBrokenBundleEvent(const QByteArray &) override { }
    bool RaiseBundleArrivedLateEvent(const QByteArray &, const OSCTimeTag &, double) override
    {
        return false;
    }
    bool RaiseBundleOutOfOrderEvent(const QByteArray &, const OSCTimeTag &,
                                    const OSCTimeTag &) override
    {
        return false;
    }
    bool RaiseIgnoredMissingTypeTagEvent(const QString &) override { return false; }
    bool ShouldProcessNonstandardTypes() override { return true; }
    std::optional<OSCParameter> RaiseGetNonstandardTypeEvent(const QString &, const QString &,
                                                             qint32) override
    {
        return {};
    }
};

void oursDecode(benchmark::State &state, bool slip)
{
    const QByteArray stream = consoleReports(slip);
    SinkSocket sink;
    // Each packet the receiver passes on goes to DispatchReceivedPacket, which decodes it against
    // the sink.
    OSCStreamReceiver receiver;
    receiver.Packet = [&](const char *data, qsizetype size) {
        DispatchReceivedPacket(sink, data, size);
    };
    for (auto _ : state) {
        // The whole stream is appended again on each iteration and then fed in the chosen framing
        // mode.
        receiver.Append(stream);
        receiver.Feed(slip);
    }
    benchmark::DoNotOptimize(sink.arguments);
}

// liblo decodes only a single packet at a time, so the deframing for both modes is written out
// here. The stream is copied into a vector before timing.
void libloDecode(benchmark::State &state, bool slip)
{
    const QByteArray streamBytes = consoleReports(slip);
    const std::vector<unsigned char> stream(streamBytes.begin(), streamBytes.end());
    std::vector<unsigned char> packet;
    qint64 arguments = 0;
    auto decode = [&](unsigned char *data, size_t size) {
        int result = 0;
        // A packet that fails to decode ends the process, so a bad frame cannot pass unnoticed as
        // a fast run.
        lo_message m = lo_message_deserialise(data, size, &result);
        if (!m)
            std::abort();
        lo_arg **argv = lo_message_get_argv(m);
        arguments += lo_message_get_argc(m) + (argv != nullptr);
        lo_message_free(m);
    };
    for (auto _ : state) {
        if (!slip) {
            size_t pos = 0;
            // The remaining-size test comes first, so the unsigned subtraction below cannot wrap.
            // If the prefix claims more bytes than remain, for example 20 with only 10 left, the
            // loop stops.
            while (stream.size() - pos >= 4) {
                uint32_t be;
                std::memcpy(&be, stream.data() + pos, 4);
                const size_t n = ntohl(be);
                if (stream.size() - pos - 4 < n)
                    break;
                // Each packet is copied into the reused buffer before decoding, and the copy is
                // part of the measured work.
                packet.assign(stream.begin() + pos + 4, stream.begin() + pos + 4 + n);
                decode(packet.data(), n);
                pos += 4 + n;
            }
        } else {
            packet.clear();
            bool escape = false;
            // SLIP unescaping: after DB, the byte DC stands for C0 and DD stands for DB, and any
            // other escaped byte is kept as it is. A bare C0 ends a packet.
            for (unsigned char c : stream) {
                if (escape) {
                    packet.push_back(c == 0xDC ? 0xC0 : c == 0xDD ? 0xDB : c);
                    escape = false;
                } else if (c == 0xC0) {
                    // Every frame both starts and ends with C0, so two C0 bytes in a row between
                    // frames yield an empty packet, which is skipped.
                    if (!packet.empty())
                        decode(packet.data(), packet.size());
                    packet.clear();
                } else if (c == 0xDB) {
                    escape = true;
                } else {
                    packet.push_back(c);
                }
            }
        }
    }
    benchmark::DoNotOptimize(arguments);
}

} // namespace

// Benchmarks are registered at run time because their names are built from the framing mode.
int main(int argc, char **argv)
{
    // Each pair differs only in "ours" and "liblo": scripts/bench.sh runs them interleaved and
    // prints the ratios.
    for (bool slip : {false, true}) {
        const std::string framing = slip ? "slip" : "length";
        // Four benchmarks are registered per framing mode, eight in all. Each runs nine
        // repetitions with a minimum of 0.1 seconds per repetition.
        for (auto *b : {benchmark::RegisterBenchmark(("EncodeFrameCurve/ours/" + framing).c_str(),
                                                     oursEncodeFrame, slip),
                        benchmark::RegisterBenchmark(("EncodeFrameCurve/liblo/" + framing).c_str(),
                                                     libloEncodeFrame, slip),
                        benchmark::RegisterBenchmark(("DecodeReports/ours/" + framing).c_str(),
                                                     oursDecode, slip),
                        benchmark::RegisterBenchmark(("DecodeReports/liblo/" + framing).c_str(),
                                                     libloDecode, slip)})
            b->Repetitions(9)->MinTime(0.1);
    }
    // Initialize reads the library's command-line flags, such as filters, after registration, so
    // those flags apply to all eight benchmarks.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
