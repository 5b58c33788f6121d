// Packet encoding, framing, decoding of messages and bundles, and address patterns, without a
// network: the decoders talk to a recording endpoint.
#include "RecordingSocket.h"
#include "osc/OSCContainer.h"
#include "osc/OSCDecode.h"
#include "osc/OSCErrors.h"
#include "osc/OSCFraming.h"
#include "osc/OSCMethodDelegate.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

using namespace PelkoOSC;

namespace {

// Spaces are removed before decoding, so "DB DC" and "DBDC" both give the same two bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Keeps only the low 32 bits, big-endian, so be32(-8) yields the wrapped two's-complement word
// that bundleBroken feeds as a negative element size.
QByteArray be32(qint64 v)
{
    QByteArray out(4, '\0');
    qToBigEndian(static_cast<quint32>(v), out.data());
    return out;
}

// The 8-byte tag for a time given in total seconds, as a bundle header carries it.
QByteArray tagBytes(double totalSeconds)
{
    return OSCTimeTag::FromTotalSeconds(totalSeconds).BundleValue();
}

// Builds bundle bytes by hand rather than through OSCBundle, so tests can place broken, unaligned
// or oversized elements: header, tag, then each element preceded by its big-endian size.
QByteArray bundleBytes(const QByteArray &tag, const QList<QByteArray> &elements)
{
    // Length 8 keeps the NUL that completes the 8-byte header.
    QByteArray out("#bundle", 8);
    out += tag;
    for (const QByteArray &e : elements)
        out += be32(e.size()) + e;
    return out;
}

// Encoded bytes of one message, used as a ready-made bundle element or stream packet.
QByteArray message(const char *address, const QList<OSCParameter> &args = {})
{
    return OSCMethod(QString::fromLatin1(address), args).OSCData();
}

// One argument as "tag:hex of its bytes", so whole decoded lists compare as text.
QString describe(const OSCParameter &p)
{
    QString s = p.TypeTag();
    // Arguments with no data bytes, such as T, F, N and I, print as their tag letter alone.
    if (p.RawData)
        s += ":" + QString::fromLatin1(p.RawData->toHex());
    return s;
}

QStringList describe(const QList<OSCParameter> &args)
{
    QStringList out;
    for (const OSCParameter &p : args)
        out << describe(p);
    return out;
}

} // namespace

// Runs without sockets: encoders are checked against exact byte images, decoders against a
// RecordingSocket, and OSCStreamReceiver against input cut into chunks.
class TestOscCodec : public QObject
{
    Q_OBJECT

private slots:
    void encodeMessage_data();
    void encodeMessage();
    void encodeBundle();
    void encodeBundleFailures();
    void bundleBuilders();

    void frames_data();
    void frames();

    void decodeMessage_data();
    void decodeMessage();
    void decodeMessageCallOrder();
    void decodeEveryTypeRoundTrip();

    void bundleTopLevel();
    void bundleBroken_data();
    void bundleBroken();
    void bundleLatePolicy();
    void bundleOrderPolicy();
    void bundleNestingIsBounded();
    void dispatchReceivedPacket();

    void addressPattern_data();
    void addressPattern();
    void sendOSCMethod();

    void slipReceive_data();
    void slipReceive();
    void lengthPrefixReceive();
    void receiveBounds();
    void handlerChangesReceiverMidPacket_data();
    void handlerChangesReceiverMidPacket();
    void streamRoundTripAnyChunking_data();
    void streamRoundTripAnyChunking();
};

// Every address and string ends with a NUL and is padded to a multiple of 4: "/eos/user/1" is 11
// bytes plus a NUL, 12; the 30-byte Clear_Points address takes 32.
void TestOscCodec::encodeMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<OSCParameter>>("args");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("clear points, no arguments")
        << "/eos/newcmd/Clear_Points/Enter" << QList<OSCParameter>()
        << QByteArray("/eos/newcmd/Clear_Points/Enter\0\0", 32);
    QTest::newRow("user 1") << "/eos/user/1" << QList<OSCParameter>()
                            << QByteArray("/eos/user/1\0", 12);
    QTest::newRow("curve label") << "/eos/set/curve/5/label"
                                 << QList<OSCParameter>{OSCParameter(OSCParameterType::String,
                                                                     "Warm")}
                                 << QByteArray("/eos/set/curve/5/label\0\0"
                                               ",s\0\0"
                                               "Warm\0\0\0\0",
                                               36);
    // A 28-byte address still needs a NUL, so a whole block of four NULs follows it, giving 32.
    QTest::newRow("level point") << "/eos/newcmd/050/At/075/Enter" << QList<OSCParameter>()
                                 << QByteArray("/eos/newcmd/050/At/075/Enter\0\0\0\0", 32);
    // Boolean true is carried by the T letter alone, so the packet ends after the padded ",T".
    QTest::newRow("boolean true only")
        << "/t" << QList<OSCParameter>{OSCParameter(OSCParameterType::Boolean, true)}
        << QByteArray("/t\0\0,T\0\0", 8);
    QTest::newRow("int 1") << "/n" << QList<OSCParameter>{OSCParameter(OSCParameterType::Int32, 1)}
                           << QByteArray("/n\0\0,i\0\0\0\0\0\x01", 12);
    // Int32 is written big-endian: 256 gives the bytes 00 00 01 00.
    QTest::newRow("int 256") << "/n"
                             << QList<OSCParameter>{OSCParameter(OSCParameterType::Int32, 256)}
                             << QByteArray("/n\0\0,i\0\0\0\0\x01\0", 12);
    // An empty address still gets its NUL, padded to four zero bytes.
    QTest::newRow("empty name") << "" << QList<OSCParameter>() << QByteArray(4, '\0');
    // A name that already ends in NUL encodes to just those 4 bytes, not 8: no second terminator
    // and padding block are added.
    QTest::newRow("name ending in NUL")
        << QString::fromLatin1("/ab\0", 4) << QList<OSCParameter>() << QByteArray("/ab\0", 4);
    // Nil, Impulse and Boolean false add only their letters: ",NIF" plus its NUL is 5 bytes,
    // padded to 8, and no data follows.
    QTest::newRow("data-less arguments end with the tags")
        << "/x"
        << QList<OSCParameter>{OSCParameter(OSCParameterType::Nil),
                               OSCParameter(OSCParameterType::Impulse),
                               OSCParameter(OSCParameterType::Boolean, false)}
        << QByteArray("/x\0\0,NIF\0\0\0\0", 12);
    // The 17-byte address plus NUL is padded to 20, then 4 bytes of tags and 4 of float give 28.
    QTest::newRow("version reply")
        << "/PelkoOSC/Version" << QList<OSCParameter>{OSCParameter(OSCParameterType::Float, 4.0)}
        << QByteArray("/PelkoOSC/Version\0\0\0,f\0\0\x40\x80\0\0", 28);
    // setTypeTag changes the letters written into the tag string while the Int32 payload is still
    // encoded, so ",xy" is followed by the word 7.
    QTest::newRow("custom tag") << "/c" << QList<OSCParameter>{[] {
        OSCParameter p(OSCParameterType::Int32, 7);
        p.setTypeTag("xy");
        return p;
    }()} << QByteArray("/c\0\0,xy\0\0\0\0\x07", 12);

    // One argument of every type the encoder handles; 15 letters after the comma plus a NUL take
    // 17 bytes, padded to the 20 in the expected row.
    QList<OSCParameter> all;
    all << OSCParameter(OSCParameterType::Int32, -2) << OSCParameter(OSCParameterType::Float, 1.0)
        << OSCParameter(OSCParameterType::String, "hi")
        << OSCParameter(OSCParameterType::Blob, QByteArray("\x01\x02\x03\x04\x05"))
        << OSCParameter(OSCParameterType::Int64, QVariant(qint64(-3)))
        << OSCParameter(OSCParameterType::TimeTag,
                        QVariant::fromValue(OSCTimeTag::FromTotalSeconds(0.5)))
        << OSCParameter(OSCParameterType::Double, 1.0)
        << OSCParameter(OSCParameterType::Symbol, "sym")
        << OSCParameter(OSCParameterType::Character, "Q")
        << OSCParameter(OSCParameterType::Color, QVariant(quint32(0x40102030)))
        << OSCParameter(OSCParameterType::MIDI, QVariant::fromValue(OSCMIDI(0, 0x90, 60, 127)))
        << OSCParameter(OSCParameterType::Boolean, true)
        << OSCParameter(OSCParameterType::Boolean, false) << OSCParameter(OSCParameterType::Nil)
        << OSCParameter(OSCParameterType::Impulse);
    // Texts around the size an argument holds inside itself (24 bytes), and text that is not
    // ASCII, in the address and in an argument.
    for (int n : {19, 20, 23, 24, 25, 28}) {
        const QByteArray text(n, 'a' + n % 26);
        // The field is the text plus 4 - n % 4 NULs: n = 20 gives 4 (a whole block, since a
        // terminator is needed), n = 19 gives 1, n = 25 gives 3.
        QByteArray field = text + QByteArray(4 - n % 4, '\0');
        QTest::newRow(qPrintable(QString("string of %1").arg(n)))
            << "/s" << QList<OSCParameter>{OSCParameter(OSCParameterType::String, QString(text))}
            << (QByteArray("/s\0\0,s\0\0", 8) + field);
    }
    // UTF-8 bytes are written as they are: the 10-byte address and the 10-byte text each take 12.
    QTest::newRow("non-ASCII address and text")
        << QString::fromUtf8("/caf\xc3\xa9/\xe2\x82\xac")
        << QList<OSCParameter>{OSCParameter(
               OSCParameterType::String, QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xad"))}
        << (QByteArray("/caf\xc3\xa9/\xe2\x82\xac\0\0", 12) + QByteArray(",s\0\0", 4)
            + QByteArray("\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xad\0\0\0", 12));
    // An Int32 whose bytes are SLIP's END and ESC values comes out unchanged; escaping is left to
    // framing.
    QTest::newRow("bytes that SLIP escapes")
        << "/e" << QList<OSCParameter>{OSCParameter(OSCParameterType::Int32, int(0xC0DBC0DB))}
        << QByteArray("/e\0\0,i\0\0\xC0\xDB\xC0\xDB", 12);

    QTest::newRow("every type") << "/all" << all
                                << (QByteArray("/all\0\0\0\0", 8)
                                    + QByteArray(",ifsbhtdScrmTFNI\0\0\0\0", 20) + hex("FFFFFFFE")
                                    + hex("3F800000") + QByteArray("hi\0\0", 4)
                                    + hex("00000005 0102030405 000000") + hex("FFFFFFFFFFFFFFFD")
                                    + hex("0784CE00 80000000") + hex("3FF0000000000000")
                                    + QByteArray("sym\0", 4) + QByteArray("Q\0\0\0", 4)
                                    + hex("10203040") + hex("00903C7F"));
}

void TestOscCodec::encodeMessage()
{
    QFETCH(QString, name);
    QFETCH(QList<OSCParameter>, args);
    QFETCH(QByteArray, expected);
    const OSCMethod m(name, args);
    QCOMPARE(m.OSCData(), expected);
    // Size must match the bytes produced, and encodedSizeBound may overestimate but never fall
    // short of them.
    QCOMPARE(m.Size(), qint64(expected.size()));
    QCOMPARE(expected.size() % 4, 0);
    QVERIFY(m.encodedSizeBound() >= expected.size());
    // An endpoint lays the packet straight into its frame: the same bytes as framing it after.
    QCOMPARE(FrameContainer(m, false), FramePacket(expected, false));
    QCOMPARE(FrameContainer(m, true), FramePacket(expected, true));
}

void TestOscCodec::encodeBundle()
{
    // A bundle whose TimeTag is unset takes the current time at each encode: only header and tag,
    // 16 bytes, within 5 s of a fresh OSCTimeTag.
    OSCBundle empty;
    const QByteArray first = empty.OSCData();
    QCOMPARE(first.size(), 16);
    QCOMPARE(first.left(8), QByteArray("#bundle\0", 8));
    QVERIFY(qAbs(OSCTimeTag(first.mid(8)).TotalSeconds - OSCTimeTag().TotalSeconds) < 5);
    QVERIFY(!empty.TimeTag);
    // The wait makes the raw 64-bit tag of the second encode strictly larger than the first.
    QTest::qWait(5);
    const QByteArray second = empty.OSCData();
    QVERIFY(qFromBigEndian<quint64>(second.constData() + 8)
            > qFromBigEndian<quint64>(first.constData() + 8));

    OSCBundle one;
    one.TimeTag = OSCTimeTag::FromTotalSeconds(0.5);
    one.AddMethod("/eos/newcmd/Clear_Points/Enter");
    const QByteArray b = one.OSCData();
    // 52 bytes: 8 header, 8 tag, a size field holding 0x20 = 32, then the 32-byte message.
    QCOMPARE(b.size(), 52);
    QCOMPARE(b,
             QByteArray("#bundle\0", 8) + hex("0784CE00 80000000 00000020")
                 + QByteArray("/eos/newcmd/Clear_Points/Enter\0\0", 32));

    // A bundle inside a bundle is an element with its own header, tag and elements.
    auto inner = std::make_shared<OSCBundle>();
    inner->TimeTag = OSCTimeTag::FromTotalSeconds(0);
    inner->AddMethod("/a", {OSCParameter(OSCParameterType::Int32, 1)});
    OSCBundle outer;
    outer.TimeTag = OSCTimeTag::FromTotalSeconds(0);
    outer.Add(inner);
    outer.AddMethod("/b");
    // The inner bundle is 8 header + 8 tag + size 12 + the 12-byte "/a" message = 32 bytes, and
    // that count is the size the outer bundle writes before it.
    const QByteArray innerBytes = QByteArray("#bundle\0", 8) + hex("0784CE00 00000000 0000000C")
        + QByteArray("/a\0\0,i\0\0\0\0\0\x01", 12);
    QCOMPARE(outer.OSCData(),
             QByteArray("#bundle\0", 8) + hex("0784CE00 00000000") + be32(innerBytes.size())
                 + innerBytes + be32(4) + QByteArray("/b\0\0", 4));
    // For a bundle with no cycle the size bound is exact.
    QCOMPARE(outer.encodedSizeBound(), outer.OSCData().size());
    for (bool slip : {false, true})
        QCOMPARE(FrameContainer(outer, slip), FramePacket(outer.OSCData(), slip));

    // A plain container is neither a message nor a bundle.
    QCOMPARE(OSCContainer().OSCData(), QByteArray());
    QCOMPARE(OSCContainer().Size(), qint64(0));
}

void TestOscCodec::encodeBundleFailures()
{
    OSCBundle withHole;
    withHole.AddMethod("/a");
    // A null element pointer makes encoding throw NilObjectException rather than skip the hole.
    withHole.Add(OSCContainerPtr());
    QVERIFY_THROWS_EXCEPTION(NilObjectException, withHole.OSCData());

    // A bundle that holds itself, twice: refused at the nesting limit, and at once (sizing the
    // frame does not walk every path of the cycle).
    auto loop = std::make_shared<OSCBundle>();
    loop->Add(loop);
    loop->Add(loop);
    // encodedSizeBound signals the cycle with -1 instead of a size.
    QCOMPARE(loop->encodedSizeBound(), -1);
    QVERIFY_THROWS_EXCEPTION(OSCEncodeError, loop->OSCData());
    QVERIFY_THROWS_EXCEPTION(OSCEncodeError, FrameContainer(*loop, true));
    loop->Contents.clear(); // break the cycle so the test leaks nothing
}

void TestOscCodec::bundleBuilders()
{
    OSCBundle b;
    auto m = std::make_shared<OSCMethod>("/m");
    // The same pointer added twice stays as two entries sharing one object; AddBundle wraps its
    // list in a new nested bundle with no TimeTag.
    b.Add(QList<OSCContainerPtr>{m, m});
    b.AddBundle({m});
    QCOMPARE(b.Contents.size(), 3);
    QVERIFY(b.Contents.at(0) == b.Contents.at(1));
    auto nested = std::dynamic_pointer_cast<OSCBundle>(b.Contents.at(2));
    QVERIFY(nested);
    QVERIFY(!nested->TimeTag);
    QCOMPARE(nested->Contents.size(), 1);

    OSCMethod msg("/p");
    msg.AddParameter(OSCParameterType::Int32, 3);
    msg.AddParameter(OSCParameter(OSCParameterType::String, "x"));
    // Both AddParameter forms append in call order; "x" encodes as its byte and three NULs.
    QCOMPARE(describe(msg.Parameters), (QStringList{"i:00000003", "s:78000000"}));
}

void TestOscCodec::frames_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QByteArray>("lengthPrefixed");
    QTest::addColumn<QByteArray>("slip");
    // The length prefix is the 12 bytes' big-endian size; SLIP puts END (C0) at both ends and
    // needs no escapes here.
    const QByteArray twelve("/abc\0\0\0\0,\0\0\0", 12);
    QTest::newRow("12 bytes") << twelve << (hex("0000000C") + twelve)
                              << (hex("C0") + twelve + hex("C0"));
    // SLIP writes END as DB DC and ESC as DB DD, while the length-prefixed form carries the bytes
    // unchanged.
    QTest::newRow("escapes") << hex("01C0DB02") << hex("00000004 01C0DB02")
                             << hex("C0 01 DBDC DBDD 02 C0");
    QTest::newRow("escape bytes only")
        << hex("DBDBC0C0") << hex("00000004 DBDBC0C0") << hex("C0 DBDD DBDD DBDC DBDC C0");
    // An empty packet still frames: four zero size bytes, or two END bytes.
    QTest::newRow("empty") << QByteArray() << hex("00000000") << hex("C0C0");
}

void TestOscCodec::frames()
{
    QFETCH(QByteArray, packet);
    QFETCH(QByteArray, lengthPrefixed);
    QFETCH(QByteArray, slip);
    QCOMPARE(FramePacket(packet, false), lengthPrefixed);
    QCOMPARE(FramePacket(packet, true), slip);
}

void TestOscCodec::decodeMessage_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<bool>("acceptMissing");
    QTest::addColumn<bool>("ignoredAnswer");
    QTest::addColumn<bool>("nonstandard");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("args");

    // Defaults: missing type tags accepted, event answer false, nonstandard processing on; only
    // rows about those policies pass them.
    auto row = [](const char *name, const QByteArray &packet, bool result, const char *address = "",
                  const QStringList &args = {}, bool acceptMissing = true,
                  bool ignoredAnswer = false, bool nonstandard = true) {
        QTest::newRow(name) << packet << acceptMissing << ignoredAnswer << nonstandard << result
                            << QString::fromLatin1(address) << args;
    };
    // "/ab" plus its NUL fills exactly 4 bytes, so in most rows the type tag string begins at
    // offset 4.
    const QByteArray s4("/ab\0", 4);

    row("no type tags, accepted", QByteArray("/a\0\0", 4), true, "/a");
    row("no type tags, refused", QByteArray("/a\0\0", 4), false, "", {}, false, false);
    row("no type tags, event accepts", QByteArray("/a\0\0", 4), true, "/a", {}, false, true);
    row("3-byte address takes 4", s4 + QByteArray(",i\0\0", 4) + hex("00000001"), true, "/ab",
        {"i:00000001"});
    // A 4-byte address needs a whole NUL block, so ",i" starts at offset 8, not 4.
    row("4-byte address takes 8", QByteArray("/abc\0\0\0\0,i\0\0", 12) + hex("00000002"), true,
        "/abc", {"i:00000002"});
    row("empty type tags", s4 + QByteArray(",\0\0\0", 4), true, "/ab");
    row("int 256", s4 + QByteArray(",i\0\0", 4) + hex("00000100"), true, "/ab", {"i:00000100"});
    // Three bytes where an Int32 needs four: the whole message is refused and nothing is invoked.
    row("int cut short", s4 + QByteArray(",i\0\0", 4) + hex("000001"), false);
    row("float", s4 + QByteArray(",f\0\0", 4) + hex("3FC00000"), true, "/ab", {"f:3fc00000"});
    row("string", s4 + QByteArray(",s\0\0", 4) + QByteArray("abcd\0\0\0\0", 8), true, "/ab",
        {"s:6162636400000000"});
    row("int64 of 8", s4 + QByteArray(",h\0\0", 4) + hex("0000000000000009"), true, "/ab",
        {"h:0000000000000009"});
    row("int64 of 7", s4 + QByteArray(",h\0\0", 4) + hex("00000000000000"), false);
    row("double", s4 + QByteArray(",d\0\0", 4) + hex("3FF0000000000000"), true, "/ab",
        {"d:3ff0000000000000"});
    // Size 5, five bytes and three NULs make 12, so the int is read right after; describe shows
    // the blob with its size field and padding.
    row("blob then int", s4 + QByteArray(",bi\0", 4) + hex("00000005 0102030405 000000 00000007"),
        true, "/ab", {"b:000000050102030405000000", "i:00000007"});
    // A size of 9 claims more than the 8 bytes left in the packet.
    row("blob longer than packet", s4 + QByteArray(",b\0\0", 4) + hex("00000009 0102030405 000000"),
        false);
    // A negative size, a cut size field and 0x7FFFFFFF are all refused rather than read.
    row("blob negative size", s4 + QByteArray(",b\0\0", 4) + hex("FFFFFFFC 01020304"), false);
    row("blob size field cut", s4 + QByteArray(",b\0\0", 4) + hex("0000"), false);
    row("blob huge size", s4 + QByteArray(",b\0\0", 4) + hex("7FFFFFFF 01020304"), false);
    row("T F N I take nothing", s4 + QByteArray(",TFNI\0\0\0", 8), true, "/ab",
        {"T", "F", "N", "I"});
    row("colour", s4 + QByteArray(",r\0\0", 4) + hex("10203040"), true, "/ab", {"r:10203040"});
    row("character", s4 + QByteArray(",c\0\0", 4) + hex("41000000"), true, "/ab", {"c:41000000"});
    // c reads a 4-byte field but keeps only its first byte, so 41424344 comes back as 41 and three
    // zero bytes.
    row("character keeps first byte only", s4 + QByteArray(",c\0\0", 4) + hex("41424344"), true,
        "/ab", {"c:41000000"});
    row("symbol", s4 + QByteArray(",S\0\0", 4) + QByteArray("xy\0\0", 4), true, "/ab",
        {"S:78790000"});
    // Undecoded 8-byte types keep their width, so the arguments after them stay in place.
    row("nonstandard off: h then i",
        s4 + QByteArray(",hi\0", 4) + hex("00000001 00000002 00000003"), true, "/ab",
        {"N", "i:00000003"}, true, false, false);
    // With processing off, d still needs its 8 bytes, so seven fail the whole message.
    row("nonstandard off: d of 7 bytes", s4 + QByteArray(",d\0\0", 4) + hex("00000001 000000"),
        false, "", {}, true, false, false);
    // Each of c, r and T comes back as N when nonstandard processing is off.
    row("nonstandard off: c, r, T take 4 each",
        s4 + QByteArray(",crT\0\0\0\0", 8) + hex("41000000 10203040 00000001"), true, "/ab",
        {"N", "N", "N"}, true, false, false);
    // t and m come back as N even with processing on, and i still reads the fourth word: t
    // consumed 8 bytes and m 4.
    row("time tag and midi are undecoded",
        s4 + QByteArray(",tmi\0\0\0\0", 8) + hex("00000001 00000002 00000003 00000004"), true,
        "/ab", {"N", "N", "i:00000004"});
    // t needs 8 bytes, so 4 leave it short.
    row("time tag cut to 4 bytes", s4 + QByteArray(",t\0\0", 4) + hex("00000001"), false);
    // An unknown letter such as x still needs a 4-byte field, so 3 bytes fail.
    row("undecoded letter cut short", s4 + QByteArray(",x\0\0", 4) + hex("000000"), false);
    // The type tag string must begin with a comma; "i" alone is refused.
    row("no comma", s4 + QByteArray("i\0\0\0", 4) + hex("00000001"), false);
    row("trailing bytes ignored", s4 + QByteArray(",i\0\0", 4) + hex("00000001 DEADBEEF"), true,
        "/ab", {"i:00000001"});
    // The last string may lack its final padding: "abcde" and one NUL still decode, and describe
    // shows the value padded to 8.
    row("missing final padding", s4 + QByteArray(",s\0\0", 4) + QByteArray("abcde\0", 6), true,
        "/ab", {"s:6162636465000000"});
    // These rows run off the end while looking for a NUL or for padding, and each must be refused.
    row("address without NUL", QByteArray("/abcdefg"), false);
    row("address padding past end", QByteArray("/abcd\0", 6), false);
    row("type tags without NUL", s4 + QByteArray(",iii"), false);
    row("string without NUL", s4 + QByteArray(",s\0\0", 4) + QByteArray("abcd"), false);
    // A string argument whose start lies at the packet's end has no room even for its NUL.
    row("string starting at end", s4 + QByteArray(",s\0\0", 4), false);
    row("second string at end", s4 + QByteArray(",ss\0", 4) + QByteArray("ab\0\0", 4), false);
}

void TestOscCodec::decodeMessage()
{
    QFETCH(QByteArray, packet);
    QFETCH(bool, acceptMissing);
    QFETCH(bool, ignoredAnswer);
    QFETCH(bool, nonstandard);
    QFETCH(bool, result);
    QFETCH(QString, address);
    QFETCH(QStringList, args);

    RecordingSocket socket;
    socket.acceptMissingTypeTag = acceptMissing;
    socket.ignoredMissingTypeTagAnswer = ignoredAnswer;
    socket.processNonstandard = nonstandard;
    // Decode from an exact-size copy, so the sanitizer sees any read past the end.
    const QByteArray exact(packet.constData(), packet.size());
    QCOMPARE(ProcessMethod(socket, exact), result);
    // On failure nothing may reach InvokeMethod; a message is never delivered in part.
    if (!result) {
        QVERIFY(socket.invoked.isEmpty());
        return;
    }
    QCOMPARE(socket.invoked.size(), 1);
    QCOMPARE(socket.invoked.first().address, address);
    QCOMPARE(describe(socket.invoked.first().arguments), args);
}

void TestOscCodec::decodeMessageCallOrder()
{
    RecordingSocket socket;
    socket.processNonstandard = false;
    // With processing off, h goes to the event with its first word, 1; the event's nullopt makes
    // it N, and i then reads 3 after h's 8 bytes.
    const QByteArray p = QByteArray("/ab\0,hi\0", 8) + hex("00000001 00000002 00000003");
    QVERIFY(ProcessMethod(socket, p));
    // The policy is asked only for h and i triggers neither query nor event, so the exact list is
    // policy, event, invoke.
    QCOMPARE(socket.calls,
             (QStringList{"ShouldProcessNonstandardTypes", "RaiseGetNonstandardTypeEvent /ab h 1",
                          "InvokeMethod /ab"}));
    QCOMPARE(describe(socket.invoked.first().arguments), (QStringList{"N", "i:00000003"}));

    // An argument given by the event takes the letter's place; the policy is asked per letter.
    RecordingSocket given;
    given.processNonstandard = false;
    given.nonstandard = [](const QString &, const QString &tag,
                           qint32 value) -> std::optional<OSCParameter> {
        return OSCParameter(OSCParameterType::String, tag + QString::number(value));
    };
    // T and S both go to the event here, each reading a 4-byte value (5 and 6), and the event's
    // strings "T5" and "S6" take their places.
    QVERIFY(ProcessMethod(given, QByteArray("/ab\0,TS\0", 8) + hex("00000005 00000006")));
    QCOMPARE(describe(given.invoked.first().arguments), (QStringList{"s:54350000", "s:53360000"}));
    QCOMPARE(given.calls.count("ShouldProcessNonstandardTypes"), 2);

    // A refused message without type tags asks the policy, then the event, and stops.
    RecordingSocket refused;
    refused.acceptMissingTypeTag = false;
    // Without type tags and with the policy refusing, the event's false answer decides:
    // ProcessMethod returns false and nothing is invoked.
    QVERIFY(!ProcessMethod(refused, QByteArray("/a\0\0", 4)));
    QCOMPARE(refused.calls,
             (QStringList{"ShouldAcceptMissingTypeTag", "RaiseIgnoredMissingTypeTagEvent /a"}));
}

void TestOscCodec::decodeEveryTypeRoundTrip()
{
    // What the encoder writes, the decoder reads back argument for argument.
    QList<OSCParameter> all;
    all << OSCParameter(OSCParameterType::Int32, -2) << OSCParameter(OSCParameterType::Float, 1.5)
        << OSCParameter(OSCParameterType::String, QString::fromUtf8("Caf\xc3\xa9"))
        << OSCParameter(OSCParameterType::Blob, QByteArray("\0\x01\x02", 3))
        << OSCParameter(OSCParameterType::Int64, QVariant(qint64(-3)))
        << OSCParameter(OSCParameterType::Double, 0.1)
        << OSCParameter(OSCParameterType::Symbol, "sym")
        << OSCParameter(OSCParameterType::Character, "Q")
        << OSCParameter(OSCParameterType::Color, QVariant(quint32(0x40102030)))
        << OSCParameter(OSCParameterType::Boolean, true)
        << OSCParameter(OSCParameterType::Boolean, false) << OSCParameter(OSCParameterType::Nil)
        << OSCParameter(OSCParameterType::Impulse) << OSCParameter(OSCParameterType::String, "");
    RecordingSocket socket;
    // Encode with OSCMethod, decode with ProcessMethod; describe compares tag and raw bytes, and
    // time tag and MIDI are left out since the decoder returns them as N.
    QVERIFY(ProcessMethod(socket, OSCMethod("/every/type", all).OSCData()));
    QCOMPARE(socket.invoked.first().address, QString("/every/type"));
    QCOMPARE(describe(socket.invoked.first().arguments), describe(all));
    // The typed accessors must give back the original values as well, not just matching bytes: the
    // UTF-8 string and the double 0.1.
    QCOMPARE(socket.invoked.first().arguments.at(2).StringValue(),
             QString::fromUtf8("Caf\xc3\xa9"));
    QCOMPARE(socket.invoked.first().arguments.at(5).DoubleValue(), 0.1);
}

void TestOscCodec::bundleTopLevel()
{
    // A top-level bundle an hour old is dispatched whatever the policies say.
    RecordingSocket socket;
    socket.discardLate = true;
    socket.enforceOrder = true;
    // An hour in the past with both policies on; neither policy is even asked for the top-level
    // bundle.
    const double hourAgo = OSCTimeTag().TotalSeconds - 3600;
    // "x" where the comma belongs makes this element undecodable; it alone is reported broken
    // while the messages around it still run.
    const QByteArray m2bad = QByteArray("/two\0\0\0\0x\0\0\0", 12);
    const QByteArray packet = bundleBytes(
        tagBytes(hourAgo),
        {message("/one"), m2bad, message("/three", {OSCParameter(OSCParameterType::Int32, 3)})});
    ProcessBundle(socket, nullptr, packet);
    QCOMPARE(socket.invokedAddresses(), (QStringList{"/one", "/three"}));
    QCOMPARE(socket.broken, QList<QByteArray>{m2bad});
    QVERIFY(!socket.calls.contains("ShouldDiscardLateBundles"));
    QVERIFY(!socket.calls.contains("ShouldEnforceBundleTimeTagOrder"));
}

void TestOscCodec::bundleBroken_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QList<QByteArray>>("broken");
    QTest::addColumn<QStringList>("invoked");
    const QByteArray header("#bundle\0", 8);
    const QByteArray tag = tagBytes(0);
    const QByteArray m = message("/m");
    // Header and tag with no elements: the whole 16 bytes are reported broken.
    QTest::newRow("16 bytes") << header + tag << QList<QByteArray>{header + tag} << QStringList();
    // A zero-size element is reported broken with empty data, not the whole bundle.
    QTest::newRow("one empty element")
        << header + tag + be32(0) << QList<QByteArray>{QByteArray()} << QStringList();
    // The header must be "#bundle" followed by NUL; any other eighth byte fails the whole packet.
    QTest::newRow("eighth byte not NUL")
        << QByteArray("#bundleX") + tag + be32(0)
        << QList<QByteArray>{QByteArray("#bundleX") + tag + be32(0)} << QStringList();
    // Three bytes after the tag cannot hold a 4-byte size field.
    QTest::newRow("19 bytes") << header + tag + QByteArray(3, '\0')
                              << QList<QByteArray>{header + tag + QByteArray(3, '\0')}
                              << QStringList();
    QTest::newRow("neither message nor bundle")
        << QByteArray("hello\0\0\0") << QList<QByteArray>{QByteArray("hello\0\0\0")}
        << QStringList();
    // Elements before a fault still run: /m is invoked, then two bytes too few for a size field
    // make the whole packet broken.
    const QByteArray cut = header + tag + be32(m.size()) + m + QByteArray("\0\0", 2);
    QTest::newRow("size field cut short") << cut << QList<QByteArray>{cut} << QStringList{"/m"};
    // be32(-8) is read back as a negative size, breaking the packet after /m has already run.
    const QByteArray negative = header + tag + be32(m.size()) + m + be32(-8) + m;
    QTest::newRow("negative size") << negative << QList<QByteArray>{negative} << QStringList{"/m"};
    const QByteArray past = header + tag + be32(m.size()) + m + be32(m.size() + 1) + m;
    QTest::newRow("element past the end") << past << QList<QByteArray>{past} << QStringList{"/m"};
    // A size of 0x7FFFFFFF fails at the first element, so nothing runs.
    const QByteArray huge = header + tag + be32(0x7FFFFFFF) + m;
    QTest::newRow("huge size") << huge << QList<QByteArray>{huge} << QStringList();
    // Sizes need not be multiples of 4: the next size field starts right after the element.
    const QByteArray odd = QByteArray("/o\0\0,s\0\0ab\0", 11);
    // The 11-byte element lacks its final padding byte; the next size field starts at its end,
    // both messages run and nothing is broken.
    QTest::newRow("unaligned element") << header + tag + be32(odd.size()) + odd + be32(m.size()) + m
                                       << QList<QByteArray>() << QStringList{"/o", "/m"};
}

void TestOscCodec::bundleBroken()
{
    QFETCH(QByteArray, packet);
    QFETCH(QList<QByteArray>, broken);
    QFETCH(QStringList, invoked);
    RecordingSocket socket;
    ProcessBundle(socket, nullptr, QByteArray(packet.constData(), packet.size()));
    // Broken data is compared byte for byte, showing whether the event carried the whole packet or
    // one element.
    QCOMPARE(socket.broken, broken);
    QCOMPARE(socket.invokedAddresses(), invoked);
}

void TestOscCodec::bundleLatePolicy()
{
    const double now = OSCTimeTag().TotalSeconds;
    const QByteArray nested = bundleBytes(tagBytes(now), {message("/inner")});
    // The top bundle is 10 s old and holds two nested bundles stamped now; the direct message runs
    // while each nested bundle raises the late event and is dropped.
    const QByteArray packet = bundleBytes(tagBytes(now - 10), {nested, message("/direct"), nested});

    RecordingSocket dropping;
    dropping.discardLate = true;
    ProcessBundle(dropping, nullptr, packet);
    QCOMPARE(dropping.invokedAddresses(), QStringList{"/direct"});
    QVERIFY(dropping.broken.isEmpty());
    QCOMPARE(dropping.lateData, (QList<QByteArray>{nested, nested}));

    RecordingSocket tolerant;
    tolerant.discardLate = true;
    // An hour's tolerance covers the 10 s, so nothing is late and no event is raised.
    tolerant.tolerance = 3600;
    ProcessBundle(tolerant, nullptr, packet);
    QCOMPARE(tolerant.invokedAddresses(), (QStringList{"/inner", "/direct", "/inner"}));
    QVERIFY(tolerant.lateData.isEmpty());

    RecordingSocket claiming;
    claiming.discardLate = true;
    // An event answering true keeps the late bundle: both nested messages run, and the event still
    // fires twice.
    claiming.lateAnswer = true;
    ProcessBundle(claiming, nullptr, packet);
    QCOMPARE(claiming.invokedAddresses(), (QStringList{"/inner", "/direct", "/inner"}));
    QCOMPARE(claiming.lateData.size(), 2);
    // The event receives the enclosing bundle's tag, now - 10, and a lateness of at least 10 s
    // with 1 ms of slack, yet under 20.
    QCOMPARE(claiming.lateTags.first(), OSCTimeTag(tagBytes(now - 10)).TotalSeconds);
    QVERIFY(claiming.lateness.first() >= 10 - 1e-3 && claiming.lateness.first() < 20);

    // The tag that means "immediately" is a moment in 1900: everything inside it is late.
    RecordingSocket immediate;
    immediate.discardLate = true;
    immediate.tolerance = 3600;
    // Even an hour's tolerance does not cover it, so the nested bundle is reported late and
    // dropped.
    ProcessBundle(immediate, nullptr, bundleBytes(hex("00000000 00000001"), {nested}));
    QVERIFY(immediate.invoked.isEmpty());
    QCOMPARE(immediate.lateData.size(), 1);

    // With the policy off no bundle is ever judged late.
    RecordingSocket off;
    ProcessBundle(off, nullptr, packet);
    QCOMPARE(off.invoked.size(), 3);
    // The tolerance is asked only when discarding is on.
    QVERIFY(!off.calls.contains("GetLateBundleTolerance"));
}

void TestOscCodec::bundleOrderPolicy()
{
    const double t = 1000;
    const QByteArray earlier = bundleBytes(tagBytes(t - 1), {message("/early")});
    const QByteArray equal = bundleBytes(tagBytes(t), {message("/equal")});
    // The top at t holds one bundle a second earlier and one equal; enforcing drops only the
    // earlier, so an equal tag counts as in order.
    const QByteArray packet = bundleBytes(tagBytes(t), {earlier, equal});

    RecordingSocket enforcing;
    enforcing.enforceOrder = true;
    ProcessBundle(enforcing, nullptr, packet);
    QCOMPARE(enforcing.invokedAddresses(), QStringList{"/equal"});
    QCOMPARE(enforcing.outOfOrderData, QList<QByteArray>{earlier});

    RecordingSocket claiming;
    claiming.enforceOrder = true;
    claiming.outOfOrderAnswer = true;
    ProcessBundle(claiming, nullptr, packet);
    QCOMPARE(claiming.invokedAddresses(), (QStringList{"/early", "/equal"}));

    RecordingSocket off;
    ProcessBundle(off, nullptr, packet);
    QCOMPARE(off.invokedAddresses(), (QStringList{"/early", "/equal"}));

    // Three deep: the innermost bundle is judged against the second level, not the top.
    const QByteArray third = bundleBytes(tagBytes(t + 5), {message("/third")});
    const QByteArray second = bundleBytes(tagBytes(t + 10), {third});
    RecordingSocket deep;
    deep.enforceOrder = true;
    // t + 5 is after the top's t but before its parent's t + 10, and is refused, so each bundle is
    // compared with its direct parent.
    ProcessBundle(deep, nullptr, bundleBytes(tagBytes(t), {second}));
    QVERIFY(deep.invoked.isEmpty());
    QCOMPARE(deep.outOfOrderData, QList<QByteArray>{third});
}

void TestOscCodec::bundleNestingIsBounded()
{
    QByteArray packet = message("/deep");
    // 2000 levels, far past kMaxBundleDepth: one broken event for the whole packet and the inner
    // message never runs.
    for (int i = 0; i < 2000; ++i)
        packet = bundleBytes(tagBytes(0), {packet});
    RecordingSocket socket;
    ProcessBundle(socket, nullptr, packet);
    QVERIFY(socket.invoked.isEmpty());
    QCOMPARE(socket.broken.size(), 1);

    QByteArray shallow = message("/ok");
    // kMaxBundleDepth levels of bundle are still decoded and the message inside them runs.
    for (int i = 0; i < kMaxBundleDepth; ++i)
        shallow = bundleBytes(tagBytes(0), {shallow});
    RecordingSocket fine;
    ProcessBundle(fine, nullptr, shallow);
    QCOMPARE(fine.invokedAddresses(), QStringList{"/ok"});
}

void TestOscCodec::dispatchReceivedPacket()
{
    RecordingSocket socket;
    // The result is true for a decodable message or a bundle; "/bad" lacks its NUL, "xyz\0" is
    // neither form, empty is refused, and the header comparison is case-sensitive.
    QVERIFY(DispatchReceivedPacket(socket, message("/m")));
    QVERIFY(!DispatchReceivedPacket(socket, QByteArray("/bad", 4)));
    QVERIFY(DispatchReceivedPacket(socket, bundleBytes(tagBytes(0), {message("/in")})));
    QVERIFY(!DispatchReceivedPacket(socket, QByteArray("xyz\0", 4)));
    QVERIFY(!DispatchReceivedPacket(socket, QByteArray()));
    QVERIFY(!DispatchReceivedPacket(socket, QByteArray("#BUNDLE\0", 8) + tagBytes(0) + be32(0)));
    QCOMPARE(socket.invokedAddresses(), (QStringList{"/m", "/in"}));
}

void TestOscCodec::addressPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    auto row = [](const char *p, const char *n, bool m) {
        QTest::newRow(qPrintable(QString("%1 ~ %2").arg(p, n))) << QString(p) << QString(n) << m;
    };
    // * matches any run within one part, including none, but never crosses a '/'.
    row("/a/*", "/a/b", true);
    row("/a/*", "/a/", true);
    row("/a/*", "/a/b/c", false);
    row("/a/*", "/a", false);
    // ? is exactly one character, never zero.
    row("/a/?", "/a/x", true);
    row("/a/?", "/a/xy", false);
    row("/a/?", "/a/", false);
    // Braces list whole alternatives for one stretch of a part.
    row("/{foo,bar}/x", "/foo/x", true);
    row("/{foo,bar}/x", "/bar/x", true);
    row("/{foo,bar}/x", "/baz/x", false);
    // [!...] negates a set and [a-c] is a range.
    row("/[!ab]", "/c", true);
    row("/[!ab]", "/a", false);
    row("/[a-c]x", "/bx", true);
    row("/[a-c]x", "/dx", false);
    // Characters special in regular expressions (. ^ ( ) | \) match only themselves.
    row("/a.b", "/a.b", true);
    row("/a.b", "/axb", false);
    row("/a^b", "/a^b", true);
    row("/(a)", "/(a)", true);
    row("/(a)", "/a", false);
    row("/a|b", "/a|b", true);
    row("/a|b", "/a", false);
    row("/a\\d", "/a\\d", true);
    row("/a\\d", "/a5", false);
    row("/*/cmd", "/eos/cmd", true);
    row("/eos/out/user/*/cmd", "/eos/out/user/7/cmd", true);
    row("x/a", "y/a", true);
    row("abc", "xyz", true);
    row("/a*c", "/abbbc", true);
    row("/a*c", "/abbbd", false);
    // Matching is case-sensitive.
    row("/ab", "/AB", false);
    // A field that is no valid expression matches nothing, not even its own text.
    row("/a/[b", "/a/b", false);
    row("/a/[b", "/a/[b", false);
    row("/a/{b", "/a/{b", false);
    row("/a/b}", "/a/b}", false);
    // An invalid part spoils the whole pattern even when earlier parts would match.
    row("/*/[b", "/a/b", false);
}

void TestOscCodec::addressPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    // The delegate holds the name and the pattern is the argument.
    QCOMPARE(OSCMethodDelegate(name).MatchesAddressPattern(pattern), matches);
}

void TestOscCodec::sendOSCMethod()
{
    // A null socket throws NilObjectException before anything is sent.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, SendOSCMethod(nullptr, "/a"));
    RecordingSocket socket;
    SendOSCMethod(&socket, "/eos/user/1");
    // An explicit empty argument list sends the same bytes as none.
    SendOSCMethod(&socket, "/eos/user/1", {});
    SendOSCMethod(&socket, "/eos/set/curve/5/label",
                  {OSCParameter(OSCParameterType::String, "Warm")});
    QCOMPARE(socket.sent.size(), 3);
    QCOMPARE(socket.sent.at(0), QByteArray("/eos/user/1\0", 12));
    QCOMPARE(socket.sent.at(1), socket.sent.at(0));
    QCOMPARE(socket.sent.at(2), QByteArray("/eos/set/curve/5/label\0\0,s\0\0Warm\0\0\0\0", 36));
}

void TestOscCodec::slipReceive_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("packets");
    using L = QList<QByteArray>;
    const QByteArray m = message("/abcdefg");
    // Consecutive END bytes enclose empty frames, which yield no packet.
    QTest::newRow("empty frames") << L{hex("C0C0C0")} << L();
    QTest::newRow("one frame") << L{hex("C0") + m + hex("C0")} << L{m};
    // No opening END is needed: the bytes up to the first END form the packet.
    QTest::newRow("closing END only") << L{m + hex("C0")} << L{m};
    // DB DD gives DB, DB DC gives C0, and ESC before an ordinary byte is dropped, so DB 41 gives
    // 41.
    QTest::newRow("escapes") << L{hex("C0 DBDD DBDC DB41 C0")} << L{hex("DBC041")};
    // ESC before a raw END keeps the END as data instead of ending the frame.
    QTest::newRow("ESC END is data") << L{hex("C0 41 DBC0 42 C0")} << L{hex("41C042")};
    QTest::newRow("two frames one read") << L{hex("C0 01 C0 C0 02 C0")} << L{hex("01"), hex("02")};
    QTest::newRow("frame split across reads")
        << L{hex("C0 01 02"), hex("03 C0")} << L{hex("010203")};
    // An ESC at the end of one read is held and paired with the first byte of the next.
    QTest::newRow("escape split from partner")
        << L{hex("C0 01 DB"), hex("DC 02 C0")} << L{hex("01C002")};
    QTest::newRow("end arrives alone") << L{hex("C0 01 02"), hex("C0")} << L{hex("0102")};
    // Bytes without a closing END stay buffered and yield nothing yet.
    QTest::newRow("unclosed frame waits") << L{hex("C0 01 02")} << L();
}

void TestOscCodec::slipReceive()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, packets);
    OSCStreamReceiver r;
    QList<QByteArray> got;
    r.Packet = [&](const char *d, qsizetype n) { got << QByteArray(d, n); };
    for (const QByteArray &c : chunks) {
        r.Append(c);
        // Every chunk, finished frame or not, must leave the receiver Drained rather than in
        // Fault.
        QCOMPARE(r.Feed(true), OSCStreamReceiver::Result::Drained);
    }
    QCOMPARE(got, packets);
}

void TestOscCodec::lengthPrefixReceive()
{
    OSCStreamReceiver r;
    QList<QByteArray> got;
    QList<QByteArray> questionable;
    r.Packet = [&](const char *d, qsizetype n) { got << QByteArray(d, n); };

    // Three bytes cannot hold the 4-byte length, so nothing is handed on.
    r.Append(hex("000000"));
    QCOMPARE(r.Feed(false), OSCStreamReceiver::Result::Drained);
    QVERIFY(got.isEmpty());

    const QByteArray sixteen = QByteArray("/sixteen\0\0\0\0,\0\0\0", 16);
    // Reset drops the three stray bytes so the next length is read from a fresh start.
    r.Reset();
    r.Append(be32(16) + sixteen.left(6));
    QCOMPARE(r.Feed(false), OSCStreamReceiver::Result::Drained);
    QVERIFY(got.isEmpty());
    // 4 length bytes and 6 of the packet stay buffered: 10.
    QCOMPARE(r.BufferedBytes(), 10);
    r.Append(sixteen.mid(6));
    QCOMPARE(r.Feed(false), OSCStreamReceiver::Result::Drained);
    QCOMPARE(got, QList<QByteArray>{sixteen});
    QCOMPARE(r.BufferedBytes(), 0);

    // Two packets at once, in order.
    got.clear();
    r.Append(FramePacket(message("/one"), false) + FramePacket(message("/two"), false));
    QCOMPARE(r.Feed(false), OSCStreamReceiver::Result::Drained);
    QCOMPARE(got, (QList<QByteArray>{message("/one"), message("/two")}));

    // A 10-byte packet is questionable: refused, it costs only itself and the packet behind it
    // is handed on in the same Feed; claimed, it is processed.
    got.clear();
    // 10 is no multiple of 4; with no Questionable handler set, /ten is dropped and /after still
    // arrives.
    r.Append(be32(10) + QByteArray("/ten\0\0\0\0\0\0", 10) + FramePacket(message("/after"), false));
    QCOMPARE(r.Feed(false), OSCStreamReceiver::Result::Drained);
    QCOMPARE(got, QList<QByteArray>{message("/after")});
    QCOMPARE(r.BufferedBytes(), 0);

    got.clear();
    r.Questionable = [&](const QByteArray &p) {
        questionable << p;
        return true;
    };
    r.Append(be32(10) + QByteArray("/ten\0\0\0\0\0\0", 10) + FramePacket(message("/after"), false));
    QCOMPARE(r.Feed(false), OSCStreamReceiver::Result::Drained);
    QCOMPARE(questionable, QList<QByteArray>{QByteArray("/ten\0\0\0\0\0\0", 10)});
    QCOMPARE(got, (QList<QByteArray>{QByteArray("/ten\0\0\0\0\0\0", 10), message("/after")}));

    // A handler that ends the stream while a packet is offered: the packet's bytes stay valid
    // until it returns, and nothing more is handed on.
    got.clear();
    r.Questionable = [&](const QByteArray &) {
        r.Reset();
        return true;
    };
    r.Append(be32(10) + QByteArray("/ten\0\0\0\0\0\0", 10) + FramePacket(message("/after"), false));
    QCOMPARE(r.Feed(false), OSCStreamReceiver::Result::Drained);
    // Neither the claimed /ten nor /after reaches Packet, and nothing stays buffered.
    QVERIFY(got.isEmpty());
    QCOMPARE(r.BufferedBytes(), 0);

    // A throwing handler loses its packet; the bytes behind it wait for the next Feed.
    got.clear();
    int calls = 0;
    // Throws on the first call only, so the second Feed shows where the receiver resumes.
    r.Packet = [&](const char *d, qsizetype n) {
        const QByteArray p(d, n);
        if (calls++ == 0)
            throw std::runtime_error("handler failed");
        got << p;
    };
    r.Append(FramePacket(message("/lost"), false) + FramePacket(message("/kept"), false));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, r.Feed(false));
    // The second Feed resumes after the lost packet, at /kept.
    QCOMPARE(r.Feed(false), OSCStreamReceiver::Result::Drained);
    QCOMPARE(got, QList<QByteArray>{message("/kept")});
}

void TestOscCodec::receiveBounds()
{
    OSCStreamReceiver r;
    int packets = 0;
    r.Packet = [&](const char *, qsizetype) { ++packets; };

    // A length exactly at kMaxPacketSize is allowed; the receiver waits for the bytes.
    r.Append(be32(kMaxPacketSize));
    QCOMPARE(r.Feed(false),
             OSCStreamReceiver::Result::Drained); // at the limit: waits for the bytes
    r.Reset();
    // One past the limit: Fault, after the complete packet ahead of it was delivered, and
    // FaultText names 1048577, the refused size.
    r.Append(FramePacket(message("/before"), false) + be32(kMaxPacketSize + 1)
             + QByteArray(64, 'x'));
    QCOMPARE(r.Feed(false), OSCStreamReceiver::Result::Fault);
    QCOMPARE(packets, 1);
    QVERIFY(r.FaultText().contains("1048577"));
    // Fault also empties the buffer.
    QCOMPARE(r.BufferedBytes(), 0);

    // 0xFFFFFFFF as a length faults too.
    r.Append(be32(0xFFFFFFFF));
    QCOMPARE(r.Feed(false), OSCStreamReceiver::Result::Fault);

    // A SLIP frame that never closes is cut off at the same bound.
    r.Reset();
    // 17 reads of 64 KiB make 1088 KiB, past the 1 MiB limit, so an unclosed frame must fault
    // before the loop ends; the loop stops at the first result that is not Drained.
    const QByteArray chunk(64 * 1024, 'a');
    OSCStreamReceiver::Result res = OSCStreamReceiver::Result::Drained;
    for (int i = 0; i < 17 && res == OSCStreamReceiver::Result::Drained; ++i) {
        r.Append(chunk);
        res = r.Feed(true);
    }
    QCOMPARE(res, OSCStreamReceiver::Result::Fault);

    // Escaped bytes count towards the bound too: a frame made of nothing but ESC pairs.
    r.Reset();
    // Each DB DC pair is one packet byte, so every read gives 64 KiB of packet from 128 KiB of
    // input.
    QByteArray escapes;
    for (int i = 0; i < 64 * 1024; ++i) // 64 KiB of packet bytes per read
        escapes += hex("DBDC");
    res = OSCStreamReceiver::Result::Drained;
    for (int i = 0; i < 17 && res == OSCStreamReceiver::Result::Drained; ++i) {
        r.Append(escapes);
        res = r.Feed(true);
    }
    QCOMPARE(res, OSCStreamReceiver::Result::Fault);
    QCOMPARE(r.BufferedBytes(), 0);

    // A full 1 MiB packet is still accepted in both framings.
    r.Reset();
    packets = 0;
    // Exactly kMaxPacketSize bytes in each framing; the same receiver takes a SLIP frame once the
    // length-prefixed one is consumed.
    const QByteArray big(kMaxPacketSize, 'b');
    r.Append(FramePacket(big, false));
    QCOMPARE(r.Feed(false), OSCStreamReceiver::Result::Drained);
    r.Append(FramePacket(big, true));
    QCOMPARE(r.Feed(true), OSCStreamReceiver::Result::Drained);
    QCOMPARE(packets, 2);
}

void TestOscCodec::handlerChangesReceiverMidPacket_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("length prefix") << false;
    QTest::newRow("slip") << true;
}

void TestOscCodec::handlerChangesReceiverMidPacket()
{
    // A handler that ends the link (Reset) or gets new bytes (Append) while its packet is being
    // decoded must not pull the bytes away under the decoder; the sanitizer build watches this.
    QFETCH(bool, slip);
    OSCStreamReceiver r;
    RecordingSocket socket;
    int calls = 0;
    r.Packet = [&](const char *d, qsizetype n) {
        ++calls;
        // Append then Reset inside the handler; d must still be readable when
        // DispatchReceivedPacket runs after both.
        r.Append(QByteArray(4096, 'x'));
        r.Reset();
        QVERIFY(DispatchReceivedPacket(socket, d, n));
    };
    r.Append(
        FramePacket(message("/first", {OSCParameter(OSCParameterType::String, QString(200, 'a'))}),
                    slip)
        + FramePacket(message("/second"), slip));
    QCOMPARE(r.Feed(slip), OSCStreamReceiver::Result::Drained);
    // The Reset also drops /second, so Packet runs only once.
    QCOMPARE(calls, 1);
    QCOMPARE(socket.invokedAddresses(), QStringList{"/first"});
    QCOMPARE(r.BufferedBytes(), 0);

    // A handler that throws loses its packet, in SLIP too; the next frame stands on its own.
    OSCStreamReceiver t;
    QList<QByteArray> got;
    t.Packet = [&](const char *d, qsizetype n) {
        // Only /boom throws, so every other packet is recorded.
        if (QByteArray(d, n) == message("/boom"))
            throw std::runtime_error("handler failed");
        got << QByteArray(d, n);
    };
    t.Append(FramePacket(message("/boom"), slip) + FramePacket(message("/next"), slip));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, t.Feed(slip));
    // /boom is lost to the throw, and the next Feed starts cleanly at /next's frame, in SLIP as
    // well.
    QCOMPARE(t.Feed(slip), OSCStreamReceiver::Result::Drained);
    QCOMPARE(got, QList<QByteArray>{message("/next")});
}

void TestOscCodec::streamRoundTripAnyChunking_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("length prefix") << false;
    QTest::newRow("slip") << true;
}

void TestOscCodec::streamRoundTripAnyChunking()
{
    // encode -> frame -> cut anywhere -> deframe -> decode -> dispatch gives back every message.
    QFETCH(bool, slip);
    // The blob and the ints hold SLIP END and ESC bytes, plus UTF-8 text and -0.0, so escaping and
    // sign bits cross the stream.
    QList<OSCMethod> sent;
    sent << OSCMethod("/eos/user/1") << OSCMethod("/eos/newcmd/Blind/Curve/5/Enter")
         << OSCMethod("/escapes",
                      {OSCParameter(OSCParameterType::Blob, hex("C0DBC0DBDBC0")),
                       OSCParameter(OSCParameterType::Int32, -64)})
         << OSCMethod("/eos/set/curve/5/label",
                      {OSCParameter(OSCParameterType::String, QString::fromUtf8("\xc3\x80 label"))})
         << OSCMethod("/f",
                      {OSCParameter(OSCParameterType::Float, -0.0),
                       OSCParameter(OSCParameterType::Int32, int(0xC0C0C0C0))});
    QByteArray stream;
    for (const OSCMethod &m : sent)
        stream += FramePacket(m.OSCData(), slip);

    // Appends the stream in pieces ending at each cut and feeds after each; all messages must
    // arrive in order with matching arguments.
    auto run = [&](const QList<qsizetype> &cuts) {
        RecordingSocket socket;
        OSCStreamReceiver r;
        r.Packet = [&](const char *d, qsizetype n) {
            QVERIFY(DispatchReceivedPacket(socket, QByteArray(d, n)));
        };
        qsizetype from = 0;
        for (qsizetype cut : cuts) {
            r.Append(stream.mid(from, cut - from));
            QCOMPARE(r.Feed(slip), OSCStreamReceiver::Result::Drained);
            from = cut;
        }
        r.Append(stream.mid(from));
        QCOMPARE(r.Feed(slip), OSCStreamReceiver::Result::Drained);
        QCOMPARE(socket.invoked.size(), sent.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            QCOMPARE(socket.invoked.at(i).address, sent.at(i).Name);
            QCOMPARE(describe(socket.invoked.at(i).arguments), describe(sent.at(i).Parameters));
        }
    };
    // Each single split point in turn.
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        run({cut});
    // Every byte on its own, and random cuttings.
    QList<qsizetype> single;
    for (qsizetype i = 1; i < stream.size(); ++i)
        single << i;
    run(single);
    // A fixed seed keeps the random cuttings the same on every run: first cut at 1 to 8, then
    // steps of 1 to 23.
    QRandomGenerator rng(1234);
    for (int trial = 0; trial < 200; ++trial) {
        QList<qsizetype> cuts;
        for (qsizetype at = rng.bounded(1, 9); at < stream.size(); at += rng.bounded(1, 24))
            cuts << at;
        run(cuts);
    }
}

// Runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TestOscCodec)
#include "tst_osccodec.moc"
