// The OSC endpoint over a real TCP connection on 127.0.0.1: framing on the wire, the receive
// loop, dispatch to built-in addresses, delegates and events, and the end of a link.
#include "EndpointServer.h"
#include "osc/OSCContainer.h"
#include "osc/OSCErrors.h"
#include "osc/OSCTCPSocket.h"

#include <QTcpServer>
#include <QTest>
#include <QtEndian>

using namespace PelkoOSC;

namespace {

// Turns hex text into bytes. Spaces are removed first, so test vectors can be grouped in four-byte
// words; "0000000C" becomes the four bytes 00 00 00 0C.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Writes v as a four-byte big-endian word, which is the form of a length prefix. v is cut to 32
// bits, so 12 gives 00 00 00 0C.
QByteArray be32(qint64 v)
{
    QByteArray out(4, '\0');
    qToBigEndian(static_cast<quint32>(v), out.data());
    return out;
}

// Encodes a message with the endpoint's own encoder, so the expected wire bytes and the bytes the
// endpoint sends come from the same code.
QByteArray msg(const char *address, const QList<OSCParameter> &args = {})
{
    return OSCMethod(QString::fromLatin1(address), args).OSCData();
}

// One MethodInvoked emission, kept in arrival order so tests can compare both addresses and
// arguments.
struct Received
{
    QString address;
    QList<OSCParameter> arguments;
};

// One connected pair: our endpoint as the client, a plain socket as the peer.
class Link
{
public:
    // Every signal is connected before connectToHost, so the Connected emission cannot be missed.
    // The constructor returns only after both ends are connected and Connected has fired exactly
    // once.
    Link()
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Notices are captured here instead of being logged. helloDefaultNoticeIsALogLine puts the
        // default notice back.
        endpoint.HelloNotice = [this](const QString &text) { hellos << text; };
        QObject::connect(&endpoint, &OSCTCPSocket::MethodInvoked,
                         [this](const QString &a, const QList<OSCParameter> &args) {
                             received.append({a, args});
                         });
        QObject::connect(&endpoint, &OSCTCPSocket::ReceivedNonOSCPacket,
                         [this](const QByteArray &p) { nonOSC << p; });
        QObject::connect(&endpoint, &OSCTCPSocket::ReceivedBrokenBundle,
                         [this](const QByteArray &p) { broken << p; });
        QObject::connect(&endpoint, &OSCTCPSocket::Error, [this] { ++errors; });
        QObject::connect(&endpoint, &OSCTCPSocket::Connected, [this] { ++connects; });
        // Counting readyRead lets deliver() wait until the endpoint has seen new bytes, without
        // depending on what those bytes decode to.
        QObject::connect(&endpoint, &QTcpSocket::readyRead, [this] { ++dataEvents; });
        endpoint.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QTRY_VERIFY(server.hasPendingConnections() || peer);
        // The accepted socket is created as a child of the QTcpServer, so the server owns peer.
        peer = server.nextPendingConnection();
        QTRY_COMPARE(endpoint.state(), QAbstractSocket::ConnectedState);
        QTRY_COMPARE(connects, 1);
    }

    // Writes bytes from the peer and waits until the endpoint has had a data event for them.
    void deliver(const QByteArray &bytes)
    {
        // The count is taken before writing, so only a data event that comes after this write
        // satisfies the wait below.
        const int before = dataEvents;
        peer->write(bytes);
        QVERIFY(peer->flush() || peer->bytesToWrite() == 0);
        QTRY_VERIFY(dataEvents > before);
    }

    // What the peer has received within a short while.
    QByteArray peerReads(qsizetype atLeast)
    {
        QByteArray got;
        (void)QTest::qWaitFor([&] { return (got += peer->readAll()).size() >= atLeast; }, 5000);
        // The extra 20 ms picks up bytes sent beyond the minimum, so surplus output also fails the
        // comparison.
        QTest::qWait(20);
        got += peer->readAll();
        return got;
    }

    QStringList addresses() const
    {
        QStringList out;
        for (const Received &r : received)
            out << r.address;
        return out;
    }

    QTcpServer server;
    OSCTCPSocket endpoint;
    QTcpSocket *peer = nullptr;
    QList<Received> received;
    QList<QByteArray> nonOSC;
    QList<QByteArray> broken;
    QStringList hellos;
    int errors = 0;
    int connects = 0;
    int dataEvents = 0;
};

} // namespace

class TestOscEndpoint : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void sendFrames_data();
    void sendFrames();
    void receiveInChunks_data();
    void receiveInChunks();
    void slipFrameSplitAcrossReads();
    void questionableLengthPrefixedPacket();
    void invalidPatternIsNoMatch();
    void nonOSCAndBundles();
    void policiesAndAnsweringEvents();
    void helloIsNotModal();
    void helloDefaultNoticeIsALogLine();
    void versionIsAnswered_data();
    void versionIsAnswered();
    void delegatesDispatch();
    void delegatesChangedDuringDispatch();
    void removeMethodDelegate();
    void handlerFailureStaysInside_data();
    void handlerFailureStaysInside();
    void oversizedPacketClosesLink_data();
    void oversizedPacketClosesLink();
    void errorOncePerLink();
    void acceptedSocketServes();
};

// Checks the initial policy flags and the four SLIP byte constants on an endpoint that was never
// connected.
void TestOscEndpoint::defaults()
{
    OSCTCPSocket e;
    QVERIFY(!e.UseSLIP);
    QVERIFY(e.AcceptMissingTypeTag);
    QVERIFY(!e.DiscardLateBundles);
    QVERIFY(!e.EnforceBundleTimeTagOrder);
    QCOMPARE(e.LateBundleTolerance, 0.0);
    QVERIFY(e.ProcessNonstandardTypes);
    QVERIFY(e.MethodDelegates.isEmpty());
    QCOMPARE(SlipEND, '\xC0');
    QCOMPARE(SlipESC, '\xDB');
    QCOMPARE(SlipESCESC, '\xDD');
    QCOMPARE(SlipESCEND, '\xDC');
    QCOMPARE(e.state(), QAbstractSocket::UnconnectedState);
}

// Builds the exact bytes expected on the wire for two sends, once with length prefixes and once
// with SLIP.
void TestOscEndpoint::sendFrames_data()
{
    QTest::addColumn<bool>("slip");
    QTest::addColumn<QByteArray>("frames");
    const QByteArray twelve = msg("/abcdefghij");
    // With no arguments the encoding is just the padded address: 11 characters plus a NUL make 12,
    // with no type tag string.
    QCOMPARE(twelve.size(), 12);
    // The argument 0x01C0DB02 puts a SLIP END byte and an ESC byte inside the payload. The SLIP
    // row replaces them with the two-byte escapes C0→DB DC and DB→DB DD.
    const QByteArray escaped = msg("/e", {OSCParameter(OSCParameterType::Int32, int(0x01C0DB02))});
    QTest::newRow("length prefix")
        << false << (hex("0000000C") + twelve + be32(escaped.size()) + escaped);
    QByteArray escapedSlip = escaped;
    escapedSlip.replace(QByteArray("\x01\xC0\xDB\x02"), hex("01DBDCDBDD02"));
    // Each SLIP frame starts and ends with C0, so two back-to-back frames leave C0 C0 between
    // them.
    QTest::newRow("slip") << true << (hex("C0") + twelve + hex("C0C0") + escapedSlip + hex("C0"));
}

void TestOscEndpoint::sendFrames()
{
    QFETCH(bool, slip);
    QFETCH(QByteArray, frames);
    Link link;
    link.endpoint.UseSLIP = slip;
    // Sending a null pointer must write nothing; any stray byte would break the byte comparison
    // below.
    link.endpoint.Send(nullptr); // nothing
    link.endpoint.Send(OSCMethod("/abcdefghij"));
    // The free-function form must produce the same framing as Send.
    SendOSCMethod(&link.endpoint, "/e", {OSCParameter(OSCParameterType::Int32, int(0x01C0DB02))});
    QCOMPARE(link.peerReads(frames.size()), frames);
}

void TestOscEndpoint::receiveInChunks_data()
{
    QTest::addColumn<bool>("slip");
    QTest::addColumn<int>("chunk");
    // Ten rows cross both framings with chunk sizes 1, 3, 5, 7 and 64. The odd sizes split length
    // words and SLIP escape pairs at different offsets.
    for (bool slip : {false, true})
        for (int chunk : {1, 3, 5, 7, 64})
            QTest::newRow(
                qPrintable(QString("%1 chunk %2").arg(slip ? "slip" : "length").arg(chunk)))
                << slip << chunk;
}

// Feeds four framed packets in fixed-size chunks and expects every address and argument to come
// out intact.
void TestOscEndpoint::receiveInChunks()
{
    QFETCH(bool, slip);
    QFETCH(int, chunk);
    Link link;
    link.endpoint.UseSLIP = slip;
    // The blob is full of C0 and DB bytes, which exercises escaping inside the payload. The float
    // after it checks alignment after the blob's padding.
    const QList<QByteArray> packets{
        msg("/eos/out/show/name", {OSCParameter(OSCParameterType::String, "Winter Show")}),
        msg("/eos/out/user", {OSCParameter(OSCParameterType::Int32, 3)}),
        msg("/eos/out/user/3/cmd",
            {OSCParameter(OSCParameterType::String, "LIVE: Cue 1 : Chan 1 @ 50 #")}),
        msg("/bin",
            {OSCParameter(OSCParameterType::Blob, hex("C0C0DBDB00C0")),
             OSCParameter(OSCParameterType::Float, 1.5)}),
    };
    QByteArray stream;
    for (const QByteArray &p : packets)
        stream += FramePacket(p, slip);
    // Each chunk is a separate write, and deliver waits for a read event per chunk. The endpoint
    // therefore has to keep partial frames between reads. A chunk of 64 can carry several packets
    // at once.
    for (qsizetype at = 0; at < stream.size(); at += chunk)
        link.deliver(stream.mid(at, chunk));
    QTRY_COMPARE(link.received.size(), packets.size());
    QCOMPARE(link.addresses(),
             (QStringList{"/eos/out/show/name", "/eos/out/user", "/eos/out/user/3/cmd", "/bin"}));
    QCOMPARE(link.received.at(0).arguments.at(0).StringValue(), QString("Winter Show"));
    QCOMPARE(link.received.at(1).arguments.at(0).NumberValue(), 3.0);
    QCOMPARE(link.received.at(2).arguments.at(0).StringValue(),
             QString("LIVE: Cue 1 : Chan 1 @ 50 #"));
    QCOMPARE(link.received.at(3).arguments.at(0).BlobValue(), hex("C0C0DBDB00C0"));
    QCOMPARE(link.received.at(3).arguments.at(1).FloatValue(), 1.5f);
    QVERIFY(link.nonOSC.isEmpty());
}

void TestOscEndpoint::slipFrameSplitAcrossReads()
{
    Link link;
    link.endpoint.UseSLIP = true;
    // Two bare END bytes form empty frames. They are expected to yield neither a message nor a
    // non-OSC report.
    link.deliver(hex("C0C0"));
    QVERIFY(link.received.isEmpty() && link.nonOSC.isEmpty());
    const QByteArray frame =
        FramePacket(msg("/split", {OSCParameter(OSCParameterType::Int32, int(0xC0000000))}), true);
    // Because the frame starts with END, the first DB found is the escape inserted for that C0.
    // esc > 0 confirms it is not at the frame start.
    const qsizetype esc = frame.indexOf('\xDB');
    QVERIFY(esc > 0);
    // The read ends between ESC and the byte it escapes, so the pending escape has to survive
    // until the next read.
    link.deliver(frame.left(esc + 1)); // ends right after an ESC
    QVERIFY(link.received.isEmpty() && link.nonOSC.isEmpty());
    link.deliver(frame.mid(esc + 1) + FramePacket(msg("/next"), true));
    QCOMPARE(link.addresses(), (QStringList{"/split", "/next"}));
    // Getting back exactly 0xC0000000 shows the escape was resolved correctly after resuming.
    QCOMPARE(link.received.at(0).arguments.at(0).uInt32Value(), 0xC0000000u);
}

void TestOscEndpoint::questionableLengthPrefixedPacket()
{
    Link link;
    // A 10-byte packet ("/ten" and six NULs), then the 8-byte message "/held", in one write.
    const QByteArray ten = hex("2F74656E 00000000 0000");
    // 4 + 10 + 4 + 8 = 26 bytes in a single write. The declared length of 10 is not a multiple of
    // four.
    const QByteArray stream = hex("0000000A 2F74656E 00000000 0000"
                                  "00000008 2F68656C 64000000");
    // Refused (no handler): it costs only itself; the message behind it is read at once,
    // without waiting for more bytes.
    link.deliver(stream);
    // Unless a handler claims it, the 10-byte packet is dropped without a non-OSC report, and
    // "/held" is dispatched from the same read.
    QTRY_COMPARE(link.addresses(), QStringList{"/held"});
    QVERIFY(link.nonOSC.isEmpty());

    // Refused by a handler: offered once, then the same.
    QList<QByteArray> offered;
    bool claim = false;
    // Whatever claim holds when the packet arrives is returned. false refuses the packet; true
    // claims it for processing.
    link.endpoint.ReceivedQuestionablePacket = [&](const QByteArray &p) {
        offered << p;
        return claim;
    };
    link.received.clear();
    link.deliver(stream);
    QTRY_COMPARE(link.addresses(), QStringList{"/held"});
    QCOMPARE(offered, QList<QByteArray>{ten});
    QVERIFY(link.nonOSC.isEmpty());

    // Claimed: processed, and not decodable as a message.
    claim = true;
    offered.clear();
    link.received.clear();
    link.deliver(stream);
    QTRY_COMPARE(link.addresses(), QStringList{"/held"});
    QCOMPARE(offered, QList<QByteArray>{ten});
    // The claimed packet is then decoded, fails as a message, and is reported as non-OSC. "/held"
    // is dispatched in all three rounds.
    QCOMPARE(link.nonOSC, QList<QByteArray>{ten});
}

void TestOscEndpoint::invalidPatternIsNoMatch()
{
    // A peer's address that is no valid pattern ("/a/[b") is no match for the registered
    // delegate: it ends in MethodInvoked, nothing is logged, and the message behind it in the
    // same write is dispatched at once.
    QTest::failOnWarning(QRegularExpression(".*"));
    Link link;
    int runs = 0;
    link.endpoint.AddMethodDelegate("/a/b")->Invoked = [&](const QList<OSCParameter> &) { ++runs; };
    // The first message's address is "/a/[b" and the second's is "/a/b". runs reaches 1 only
    // through the second message.
    link.deliver(hex("00000008 2F612F5B 62000000"
                     "00000008 2F612F62 00000000"));
    QTRY_COMPARE(runs, 1);
    QCOMPARE(link.addresses(), QStringList{"/a/[b"});
    QCOMPARE(link.endpoint.state(), QAbstractSocket::ConnectedState);
}

void TestOscEndpoint::nonOSCAndBundles()
{
    Link link;
    // After the padded "/bad" comes "x" where a type tag would start. The test expects this packet
    // to be reported as non-OSC.
    const QByteArray bad("/bad\0\0\0\0x\0\0\0", 12);
    QByteArray bundle("#bundle\0", 8);
    // A bundle with time tag 0, one sized "/in" element, then an element whose size is zero. "/in"
    // is dispatched, and the only broken-bundle report carries an empty array.
    bundle += OSCTimeTag::FromTotalSeconds(0).BundleValue() + be32(msg("/in").size()) + msg("/in")
        + be32(0);
    // "xyz\0" starts with neither '/' nor "#bundle", and the zero-length frame has no content.
    // Both are expected among the non-OSC reports, in arrival order.
    link.deliver(FramePacket(bad, false) + FramePacket(QByteArray("xyz\0", 4), false)
                 + FramePacket(bundle, false) + FramePacket(QByteArray(), false));
    QCOMPARE(link.nonOSC, (QList<QByteArray>{bad, QByteArray("xyz\0", 4), QByteArray()}));
    QCOMPARE(link.addresses(), QStringList{"/in"});
    QCOMPARE(link.broken, QList<QByteArray>{QByteArray()});
}

void TestOscEndpoint::policiesAndAnsweringEvents()
{
    Link link;
    link.endpoint.AcceptMissingTypeTag = false;
    QStringList ignored;
    // Called for each message that lacks a type tag once AcceptMissingTypeTag is false. Only
    // "/yes" is accepted, so "/no" ends as non-OSC.
    link.endpoint.IgnoredMissingTypeTag = [&](const QString &a) {
        ignored << a;
        return a == "/yes";
    };
    link.endpoint.ProcessNonstandardTypes = false;
    // With nonstandard types off, the handler receives the 32-bit word for tag "h", 0x21, and
    // returns it doubled: 0x42. Tag "T" gets nullopt and ends as a Nil argument.
    link.endpoint.GetNonstandardType = [](const QString &, const QString &tag,
                                          qint32 v) -> std::optional<OSCParameter> {
        if (tag == "h")
            return OSCParameter(OSCParameterType::Int32, v * 2);
        return std::nullopt;
    };
    link.endpoint.DiscardLateBundles = true;
    QList<double> lateness;
    // The handler returns true, and "/late" still reaches MethodInvoked. Exactly one lateness
    // report is expected, between 59 and 120 seconds.
    link.endpoint.BundleArrivedLate = [&](const QByteArray &, const OSCTimeTag &, double l) {
        lateness << l;
        return true;
    };

    const QByteArray inner = QByteArray("#bundle\0", 8) + OSCTimeTag().BundleValue()
        + be32(msg("/late", {OSCParameter(OSCParameterType::Int32, 1)}).size())
        + msg("/late", {OSCParameter(OSCParameterType::Int32, 1)});
    // The outer tag lies 60 seconds before the default tag's TotalSeconds. The inner bundle uses
    // the default tag.
    const QByteArray outer = QByteArray("#bundle\0", 8)
        + OSCTimeTag::FromTotalSeconds(OSCTimeTag().TotalSeconds - 60).BundleValue()
        + be32(inner.size()) + inner;
    link.deliver(
        FramePacket(msg("/no"), false) + FramePacket(msg("/yes"), false)
        + FramePacket(QByteArray("/h\0\0,hT\0", 8) + hex("00000021 00000000 00000000"), false)
        + FramePacket(outer, false));
    QCOMPARE(ignored, (QStringList{"/no", "/yes"}));
    QCOMPARE(link.addresses(), (QStringList{"/yes", "/h", "/late"}));
    QCOMPARE(link.nonOSC, QList<QByteArray>{msg("/no")});
    QCOMPARE(link.received.at(1).arguments.size(), 2);
    QCOMPARE(link.received.at(1).arguments.at(0).Int32Value(), 0x42);
    QCOMPARE(link.received.at(1).arguments.at(1).Type(),
             OSCParameterType::Nil); // "T" undecoded: 4 bytes, no answer
    QCOMPARE(lateness.size(), 1);
    QVERIFY(lateness.first() > 59 && lateness.first() < 120);
}

void TestOscEndpoint::helloIsNotModal()
{
    Link link;
    auto d = link.endpoint.AddMethodDelegate("/PelkoOSC/Hello");
    int delegateRuns = 0;
    d->Invoked = [&](const QList<OSCParameter> &) { ++delegateRuns; };
    link.deliver(
        FramePacket(msg("/PelkoOSC/Hello"), false)
        + FramePacket(msg("/PelkoOSC/Hello", {OSCParameter(OSCParameterType::String, "hi")}), false)
        + FramePacket(msg("/after"), false));
    QCOMPARE(link.hellos.size(), 2);
    QVERIFY(link.hellos.first().contains("127.0.0.1"));
    QCOMPARE(link.addresses(), QStringList{"/after"});
    QCOMPARE(delegateRuns, 0);
    // 30 ms gives any reply time to arrive, so an empty peer buffer means nothing was sent back.
    QTest::qWait(30);
    QCOMPARE(link.peer->bytesAvailable(), 0); // nothing is sent back
}

void TestOscEndpoint::helloDefaultNoticeIsALogLine()
{
    // The module has no windows: its own notice is a log line, and dispatch goes on behind it.
    Link link;
    // Copying the notice from a fresh endpoint restores the built-in behaviour. ignoreMessage then
    // expects its info line.
    link.endpoint.HelloNotice = OSCTCPSocket().HelloNotice;
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Hello from 127\\.0\\.0\\.1"));
    link.deliver(FramePacket(msg("/PelkoOSC/Hello"), false) + FramePacket(msg("/after"), false));
    QTRY_COMPARE(link.addresses(), QStringList{"/after"});
}

void TestOscEndpoint::versionIsAnswered_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("length prefix") << false;
    QTest::newRow("slip") << true;
}

void TestOscEndpoint::versionIsAnswered()
{
    QFETCH(bool, slip);
    Link link;
    link.endpoint.UseSLIP = slip;
    int delegateRuns = 0;
    link.endpoint.AddMethodDelegate("/PelkoOSC/Version")->Invoked =
        [&](const QList<OSCParameter> &) { ++delegateRuns; };
    // A version request is answered by the endpoint itself. Its delegate does not run and
    // MethodInvoked stays silent.
    link.deliver(
        FramePacket(msg("/PelkoOSC/Version", {OSCParameter(OSCParameterType::Int32, 9)}), slip));
    // 28 bytes: the 17-character address plus a NUL padded to 20, ",f" padded to 4, then one
    // 4-byte float. The reply is framed the same way as the request.
    const QByteArray reply = QByteArray("/PelkoOSC/Version\0\0\0,f\0\0\x40\x80\0\0", 28);
    QCOMPARE(link.peerReads(1), FramePacket(reply, slip));
    QCOMPARE(delegateRuns, 0);
    QVERIFY(link.received.isEmpty());
}

void TestOscEndpoint::delegatesDispatch()
{
    // Dispatch is tested with InvokeMethod directly, so no connection is needed.
    OSCTCPSocket e;
    QStringList log;
    QStringList fallback;
    QObject::connect(&e, &OSCTCPSocket::MethodInvoked,
                     [&](const QString &a, const QList<OSCParameter> &) { fallback << a; });
    auto a = e.AddMethodDelegate("/a/x");
    QCOMPARE(e.MethodDelegates.size(), 1);
    // Adding by name returns the delegate it stored, so the caller can set Invoked on it
    // afterwards.
    QVERIFY(e.MethodDelegates.first() == a);
    auto b = std::make_shared<OSCMethodDelegate>("/a/y");
    a->Invoked = [&](const QList<OSCParameter> &args) {
        log << "a" + QString::number(args.size());
    };
    b->Invoked = [&](const QList<OSCParameter> &) { log << "b"; };
    e.AddMethodDelegate(b);
    // A null pointer is ignored, so the count stays at 2.
    e.AddMethodDelegate(std::shared_ptr<OSCMethodDelegate>());
    QCOMPARE(e.MethodDelegates.size(), 2);

    e.InvokeMethod("/a/*", {OSCParameter(OSCParameterType::Int32, 1)});
    QCOMPARE(log, (QStringList{"a1", "b"}));
    QVERIFY(fallback.isEmpty());

    log.clear();
    // No delegate matches, so the message falls through to MethodInvoked.
    e.InvokeMethod("/other", {});
    QVERIFY(log.isEmpty());
    QCOMPARE(fallback, QStringList{"/other"});

    // Added twice, runs twice.
    log.clear();
    // The same pointer is stored a second time, so it runs twice on one dispatch.
    e.AddMethodDelegate(a);
    e.InvokeMethod("/a/x", {});
    QCOMPARE(log, (QStringList{"a0", "a0"}));

    // Invoking answered True stops before the first delegate and keeps MethodInvoked quiet.
    log.clear();
    fallback.clear();
    e.MethodDelegateInvoking = [](const QString &, const QList<OSCParameter> &,
                                  const std::shared_ptr<OSCMethodDelegate> &) { return true; };
    e.InvokeMethod("/a/*", {});
    QVERIFY(log.isEmpty() && fallback.isEmpty());

    // Invoked answered True after the first delegate keeps the others from running.
    e.MethodDelegateInvoking = nullptr;
    QList<std::shared_ptr<OSCMethodDelegate>> seen;
    // The hook runs after each delegate. Returning true ends the dispatch, so although a appears
    // twice in the list, only the first copy runs.
    e.MethodDelegateInvoked = [&](const QString &, const QList<OSCParameter> &,
                                  const std::shared_ptr<OSCMethodDelegate> &d) {
        seen << d;
        return true;
    };
    e.InvokeMethod("/a/*", {});
    QCOMPARE(log, QStringList{"a0"});
    QCOMPARE(seen, QList<std::shared_ptr<OSCMethodDelegate>>{a});
}

void TestOscEndpoint::delegatesChangedDuringDispatch()
{
    // Shows how a dispatch reacts to the list changing under it. A delegate that removes itself
    // causes the entry after it to be skipped, and a delegate appended during the walk runs in
    // that same dispatch.
    OSCTCPSocket e;
    QStringList log;
    auto first = e.AddMethodDelegate("/m");
    auto second = e.AddMethodDelegate("/m");
    auto third = e.AddMethodDelegate("/m");
    first->Invoked = [&](const QList<OSCParameter> &) {
        log << "first";
        e.MethodDelegates.removeAll(first); // the entry after it is skipped this time
    };
    second->Invoked = [&](const QList<OSCParameter> &) { log << "second"; };
    third->Invoked = [&](const QList<OSCParameter> &) {
        log << "third";
        // When third runs, the list holds second and third, so one delegate is added and the list
        // grows to 3. The check keeps later dispatches from adding more.
        if (e.MethodDelegates.size() < 4) {
            auto late = e.AddMethodDelegate("/m");
            late->Invoked = [&](const QList<OSCParameter> &) { log << "late"; };
        }
    };
    e.InvokeMethod("/m", {});
    QCOMPARE(log, (QStringList{"first", "third", "late"}));
}

void TestOscEndpoint::removeMethodDelegate()
{
    OSCTCPSocket e;
    for (const char *name : {"/a/b", "/a/c", "/a/b/c", "/b/a", "/a/d"})
        e.AddMethodDelegate(name);
    // Removes "/a/b", "/a/c" and "/a/d" but keeps "/a/b/c", so "*" spans only one path segment.
    e.RemoveMethodDelegate("/a/*");
    QStringList left;
    for (const auto &d : e.MethodDelegates)
        left << d->Name;
    QCOMPARE(left, (QStringList{"/a/b/c", "/b/a"}));
    // A pattern that is no valid expression matches nothing and removes nothing.
    e.RemoveMethodDelegate("/*/[x");
    e.RemoveMethodDelegate("/b/[a");
    // Both invalid patterns leave the two remaining delegates untouched.
    QCOMPARE(e.MethodDelegates.size(), 2);
}

void TestOscEndpoint::handlerFailureStaysInside_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("length prefix") << false;
    QTest::newRow("slip") << true;
}

void TestOscEndpoint::handlerFailureStaysInside()
{
    // A failing handler costs its own packet: the failure is logged once, the link stays up and
    // the packets behind it in the same read are dispatched at once.
    QFETCH(bool, slip);
    Link link;
    link.endpoint.UseSLIP = slip;
    auto d = link.endpoint.AddMethodDelegate("/boom");
    // The thrown OSCError is expected to surface as a warning containing its text. The socket
    // stays connected.
    d->Invoked = [](const QList<OSCParameter> &) { throw OSCError("handler failed"); };
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("handler failed"));
    link.deliver(FramePacket(msg("/boom"), slip) + FramePacket(msg("/held"), slip));
    QTRY_COMPARE(link.addresses(), QStringList{"/held"});
    QCOMPARE(link.endpoint.state(), QAbstractSocket::ConnectedState);
    link.deliver(FramePacket(msg("/later"), slip));
    QTRY_COMPARE(link.addresses(), (QStringList{"/held", "/later"}));
}

void TestOscEndpoint::oversizedPacketClosesLink_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("length prefix") << false;
    QTest::newRow("slip") << true;
}

// A packet over kMaxPacketSize closes the link with exactly one Error, whose text mentions
// "limit". Messages before it are still dispatched.
void TestOscEndpoint::oversizedPacketClosesLink()
{
    QFETCH(bool, slip);
    Link link;
    link.endpoint.UseSLIP = slip;
    QString reason;
    QObject::connect(&link.endpoint, &OSCTCPSocket::Error,
                     [&] { reason = link.endpoint.errorString(); });
    // In SLIP mode the END byte opens a frame that grows past the limit with no closing END. With
    // length prefixes, the declared length alone exceeds the limit while only 100 body bytes
    // follow.
    if (slip) {
        link.peer->write(FramePacket(msg("/first"), true) + hex("C0")
                         + QByteArray(kMaxPacketSize + 10, 'x'));
    } else {
        link.peer->write(FramePacket(msg("/first"), false) + be32(kMaxPacketSize + 1)
                         + QByteArray(100, 'x'));
    }
    QTRY_COMPARE(link.errors, 1);
    QCOMPARE(link.addresses(), QStringList{"/first"});
    QCOMPARE(link.endpoint.state(), QAbstractSocket::UnconnectedState);
    QVERIFY2(reason.contains("limit"), qPrintable(reason));
    // The closing also reaches the peer, and no second Error follows within 20 ms.
    QTRY_COMPARE(link.peer->state(), QAbstractSocket::UnconnectedState);
    QTest::qWait(20);
    QCOMPARE(link.errors, 1);
}

void TestOscEndpoint::errorOncePerLink()
{
    {
        // A peer closing the link yields exactly one Error, and so does a later ending of a new
        // connection made on the same endpoint.
        Link link;
        link.peer->disconnectFromHost();
        QTRY_COMPARE(link.errors, 1);
        QTest::qWait(20);
        QCOMPARE(link.errors, 1);
        // The same endpoint connects again and reports the next ending once more.
        link.endpoint.connectToHost(QHostAddress::LocalHost, link.server.serverPort());
        QTRY_COMPARE(link.connects, 2);
        link.endpoint.disconnectFromHost();
        QTRY_COMPARE(link.errors, 2);
    }
    {
        Link link;
        // An ending the endpoint starts itself also counts as one Error.
        link.endpoint.disconnectFromHost(); // our own ending counts too
        QTRY_COMPARE(link.errors, 1);
        QTest::qWait(20);
        QCOMPARE(link.errors, 1);
    }
    // The port is freed just before use, so the connect is refused, as the test expects. The
    // refusal must also be reported exactly once.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    OSCTCPSocket e;
    int errors = 0;
    QObject::connect(&e, &OSCTCPSocket::Error, [&] { ++errors; });
    e.connectToHost(QHostAddress::LocalHost, port);
    QTRY_COMPARE(errors, 1);
    QCOMPARE(e.error(), QAbstractSocket::ConnectionRefusedError);
    QTest::qWait(20);
    QCOMPARE(errors, 1);
}

void TestOscEndpoint::acceptedSocketServes()
{
    // An endpoint can also serve a connection that a server accepted.
    EndpointServer server;
    QStringList got;
    int errors = 0;
    // Called for each accepted endpoint before it serves. SLIP is set here so the client's SLIP
    // frame is decoded.
    server.prepare = [&](OSCTCPSocket &e) {
        e.UseSLIP = true;
        QObject::connect(&e, &OSCTCPSocket::MethodInvoked,
                         [&](const QString &a, const QList<OSCParameter> &) { got << a; });
        QObject::connect(&e, &OSCTCPSocket::Error, [&] { ++errors; });
    };
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(client.waitForConnected(5000));
    client.write(FramePacket(msg("/served"), true));
    QTRY_COMPARE(got, QStringList{"/served"});
    client.disconnectFromHost();
    // The client's disconnect must end the served link with one Error.
    QTRY_COMPARE(errors, 1);
}

QTEST_MAIN(TestOscEndpoint)
#include "tst_oscendpoint.moc"
