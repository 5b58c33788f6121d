// Our endpoint against liblo, an independent OSC implementation, over TCP on 127.0.0.1 in both
// framings: what we send liblo receives as we meant it, and what liblo sends we dispatch as it
// meant it. liblo's TCP server listens on every interface, so ctest runs this test in a private
// network namespace that has only the loopback interface.
#include "EndpointServer.h"
#include "osc/OSCContainer.h"
#include "osc/OSCTCPSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstring>
#include <lo/lo.h>

using namespace PelkoOSC;

namespace {

struct LoReceived
{
    QString path;
    QString types;
    QStringList values;
};

// liblo's arguments are only 4-byte aligned, so they are copied out rather than read through
// the union.
template <typename T>
T loRead(const lo_arg *a)
{
    T v;
    std::memcpy(&v, a, sizeof v);
    return v;
}

QString loValue(char type, lo_arg *a)
{
    const char *bytes = reinterpret_cast<const char *>(a);
    switch (type) {
    case 'i':
        return QString::number(loRead<int32_t>(a));
    case 'f':
        return QString::number(loRead<float>(a));
    case 's':
    case 'S':
        return QString::fromUtf8(bytes);
    case 'b': {
        const auto size = loRead<int32_t>(a); // liblo hands blobs with their size in host order
        return QString::fromLatin1(QByteArray(bytes + 4, size).toHex());
    }
    case 'h':
        return QString::number(loRead<int64_t>(a));
    case 'd':
        return QString::number(loRead<double>(a), 'g', 17);
    case 'c':
        return QString(QChar(ushort(uchar(loRead<int32_t>(a)))));
    case 'm':
        return QString::fromLatin1(QByteArray(bytes, 4).toHex());
    case 't': {
        const auto t = loRead<lo_timetag>(a);
        return QString("%1.%2").arg(t.sec).arg(t.frac);
    }
    default:
        return QString();
    }
}

int collect(const char *path, const char *types, lo_arg **argv, int argc, lo_message, void *user)
{
    auto *out = static_cast<QList<LoReceived> *>(user);
    LoReceived r{QString::fromUtf8(path), QString::fromLatin1(types), {}};
    for (int i = 0; i < argc; ++i)
        r.values << loValue(types[i], argv[i]);
    out->append(r);
    return 0;
}

// What liblo's server refused, as "code path".
QStringList loErrors;

void loError(int num, const char *, const char *where)
{
    loErrors << QString("%1 %2").arg(num).arg(QString::fromUtf8(where ? where : ""));
}

// The messages that send a curve to a console, plus one of every type both sides know.
QList<OSCMethod> curveSequence()
{
    QList<OSCMethod> out;
    out << OSCMethod("/eos/user/1") << OSCMethod("/eos/newcmd/Blind/Curve/12/Enter")
        << OSCMethod("/eos/newcmd/Clear_Points/Enter");
    for (int level = 0; level <= 100; ++level)
        out << OSCMethod(QString("/eos/newcmd/0%1/At/0%2/Enter").arg(level).arg(100 - level));
    out << OSCMethod(
        "/eos/set/curve/12/label",
        {OSCParameter(OSCParameterType::String, QString::fromUtf8("Soft \xc3\xa9nd"))});
    return out;
}

} // namespace

class TestOscLiblo : public QObject
{
    Q_OBJECT

private slots:
    void weSendLibloReceives_data();
    void weSendLibloReceives();
    void libloSendsWeDispatch_data();
    void libloSendsWeDispatch();
};

void TestOscLiblo::weSendLibloReceives_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("length prefix") << false;
    QTest::newRow("slip") << true;
}

void TestOscLiblo::weSendLibloReceives()
{
    QFETCH(bool, slip);
    QList<LoReceived> got;
    loErrors.clear();
    lo_server server = lo_server_new_with_proto(nullptr, LO_TCP, loError);
    QVERIFY(server);
    lo_server_add_method(server, nullptr, nullptr, collect, &got);

    OSCTCPSocket endpoint;
    endpoint.UseSLIP = slip;
    endpoint.connectToHost(QHostAddress::LocalHost, quint16(lo_server_get_port(server)));
    QVERIFY(endpoint.waitForConnected(5000));

    QList<OSCMethod> sent = curveSequence();
    sent << OSCMethod(
        "/every/type",
        {OSCParameter(OSCParameterType::Int32, -7), OSCParameter(OSCParameterType::Float, 0.5),
         OSCParameter(OSCParameterType::String, "text"),
         OSCParameter(OSCParameterType::Blob, QByteArray("\xC0\xDB\x00\x01\x02", 5)),
         OSCParameter(OSCParameterType::Int64, QVariant(qint64(-1) << 40)),
         OSCParameter(OSCParameterType::Double, 0.1), OSCParameter(OSCParameterType::Symbol, "sym"),
         OSCParameter(OSCParameterType::Character, "Z"),
         OSCParameter(OSCParameterType::MIDI, QVariant::fromValue(OSCMIDI(0, 0x90, 0x3C, 0x7F))),
         OSCParameter(OSCParameterType::TimeTag,
                      QVariant::fromValue(OSCTimeTag(QByteArray::fromHex("E800000180000000")))),
         OSCParameter(OSCParameterType::Boolean, true),
         OSCParameter(OSCParameterType::Boolean, false), OSCParameter(OSCParameterType::Nil),
         OSCParameter(OSCParameterType::Impulse)});
    for (const OSCMethod &m : sent)
        endpoint.Send(m);

    // A message without arguments is its address alone, with no type-tag string. liblo refuses
    // such messages, and names each one it refused: so every one of them still arrived whole and
    // in its place in the stream.
    QElapsedTimer timer;
    timer.start();
    while (got.size() + loErrors.size() < sent.size() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents();
        lo_server_recv_noblock(server, 5);
    }
    QStringList refused;
    for (qsizetype i = 0; i < 104; ++i)
        refused << QString("9902 %1").arg(sent.at(i).Name); // liblo: "invalid message received"
    QCOMPARE(loErrors, refused);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got.at(0).path, QString("/eos/set/curve/12/label"));
    QCOMPARE(got.at(0).types, QString("s"));
    QCOMPARE(got.at(0).values, QStringList{QString::fromUtf8("Soft \xc3\xa9nd")});
    QCOMPARE(got.at(1).path, QString("/every/type"));
    QCOMPARE(got.at(1).types, QString("ifsbhdScmtTFNI"));
    // Our character stands in the first of its four bytes; liblo reads the four as an integer
    // and takes the last one, so the Z arrives as a NUL character.
    QCOMPARE(sent.last().Parameters.at(7).RawData,
             std::optional<QByteArray>(QByteArray("Z\0\0\0", 4)));
    QCOMPARE(got.at(1).values,
             (QStringList{"-7", "0.5", "text", "c0db000102", QString::number(qint64(-1) << 40),
                          "0.10000000000000001", "sym", QString(QChar(0)), "00903c7f",
                          QString("%1.%2").arg(0xE8000001u).arg(0x80000000u), "", "", "", ""}));
    endpoint.abort();
    lo_server_free(server);
}

void TestOscLiblo::libloSendsWeDispatch_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("length prefix") << false;
    QTest::newRow("slip") << true;
}

void TestOscLiblo::libloSendsWeDispatch()
{
    QFETCH(bool, slip);
    struct Got
    {
        QString address;
        QList<OSCParameter> args;
    };
    QList<Got> got;
    QList<QByteArray> rejected;
    QStringList offered;
    EndpointServer server;
    server.prepare = [&](OSCTCPSocket &e) {
        e.UseSLIP = slip;
        QObject::connect(&e, &OSCTCPSocket::MethodInvoked,
                         [&](const QString &a, const QList<OSCParameter> &args) {
                             got.append({a, args});
                         });
        QObject::connect(&e, &OSCTCPSocket::ReceivedNonOSCPacket,
                         [&](const QByteArray &p) { rejected << p; });
        QObject::connect(&e, &OSCTCPSocket::ReceivedBrokenBundle,
                         [&](const QByteArray &p) { rejected << p; });
        e.GetNonstandardType = [&](const QString &, const QString &tag,
                                   qint32 value) -> std::optional<OSCParameter> {
            offered << tag + ":" + QString::number(quint32(value), 16);
            if (tag == "m")
                return OSCParameter(
                    OSCParameterType::MIDI,
                    QVariant::fromValue(OSCMIDI(QByteArray::fromHex(
                        QByteArray::number(quint32(value), 16).rightJustified(8, '0')))));
            return std::nullopt;
        };
    };
    QVERIFY(server.listen(QHostAddress::LocalHost));

    lo_address to = lo_address_new_with_proto(LO_TCP, "127.0.0.1",
                                              QByteArray::number(server.serverPort()).constData());
    QVERIFY(to);
    lo_address_set_stream_slip(to, slip ? 1 : 0);

    // Console-style reports.
    QVERIFY(lo_send(to, "/eos/out/show/name", "s", "Winter Show") >= 0);
    QVERIFY(lo_send(to, "/eos/out/user", "i", 3) >= 0);
    QVERIFY(lo_send(to, "/eos/out/user/3/cmd", "s", "LIVE: Cue 1 : Chan 1 @ 50 #") >= 0);
    QVERIFY(lo_send(to, "/eos/out/ping", "") >= 0);

    // Every type, with bytes that need SLIP escaping inside.
    lo_message m = lo_message_new();
    lo_message_add_int32(m, int32_t(0xC0DBC0DB));
    lo_message_add_float(m, -2.25f);
    lo_message_add_string(m, "\xC0\xDB");
    const char blobData[] = {'\xC0', '\x00', '\xDB', '\x7F', '\x01'};
    lo_blob blob = lo_blob_new(sizeof blobData, blobData);
    lo_message_add_blob(m, blob);
    lo_message_add_int64(m, int64_t(-5) << 33);
    lo_message_add_double(m, 1.0 / 3.0);
    lo_message_add_symbol(m, "sym");
    lo_message_add_char(m, 'q');
    uint8_t midi[4] = {1, 0x90, 60, 100};
    lo_message_add_midi(m, midi);
    lo_timetag tt{0xE8000001u, 0x40000000u};
    lo_message_add_timetag(m, tt);
    lo_message_add_true(m);
    lo_message_add_false(m);
    lo_message_add_nil(m);
    lo_message_add_infinitum(m);
    QVERIFY(lo_send_message(to, "/every/type", m) >= 0);
    lo_message_free(m);
    lo_blob_free(blob);

    // A bundle of two messages.
    lo_bundle b = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_message b1 = lo_message_new();
    lo_message_add_int32(b1, 1);
    lo_message b2 = lo_message_new();
    lo_message_add_string(b2, "two");
    lo_bundle_add_message(b, "/bundled/one", b1);
    lo_bundle_add_message(b, "/bundled/two", b2);
    QVERIFY(lo_send_bundle(to, b) >= 0);
    lo_bundle_free_recursive(b);

    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 7, 10000);
    QVERIFY(rejected.isEmpty());
    QCOMPARE(got.at(0).address, QString("/eos/out/show/name"));
    QCOMPARE(got.at(0).args.at(0).StringValue(), QString("Winter Show"));
    QCOMPARE(got.at(1).args.at(0).NumberValue(), 3.0);
    QCOMPARE(got.at(2).args.at(0).StringValue(), QString("LIVE: Cue 1 : Chan 1 @ 50 #"));
    QCOMPARE(got.at(3).address, QString("/eos/out/ping"));
    QVERIFY(got.at(3).args.isEmpty());

    const QList<OSCParameter> &a = got.at(4).args;
    QString tags;
    for (const OSCParameter &p : a)
        tags += p.TypeTag();
    QCOMPARE(tags, QString("ifsbhdScmNTFNI"));
    QCOMPARE(offered, (QStringList{"m:1903c64", "t:e8000001"}));
    QCOMPARE(a.at(0).uInt32Value(), 0xC0DBC0DBu);
    QCOMPARE(a.at(1).FloatValue(), -2.25f);
    QCOMPARE(a.at(2).RawData->left(2), QByteArray("\xC0\xDB"));
    QCOMPARE(a.at(3).BlobValue(), QByteArray(blobData, sizeof blobData));
    QCOMPARE(a.at(4).Int64Value(), qint64(-5) << 33);
    QCOMPARE(a.at(5).DoubleValue(), 1.0 / 3.0);
    QCOMPARE(a.at(6).SymbolValue(), QString("sym"));
    // liblo writes a character as a 32-bit integer (00 00 00 71); we take the first of the four
    // bytes, as our own encoder writes it, so liblo's character reads as the empty one.
    QCOMPARE(a.at(7).RawData, std::optional<QByteArray>(QByteArray(4, '\0')));
    QCOMPARE(a.at(7).CharacterValue(), QString());
    // MIDI and time tags are offered to GetNonstandardType, with the first four bytes at their
    // place; the handler above turns the MIDI one into an argument and leaves the time tag Nil.
    QCOMPARE(*a.at(8).MIDIValue(), OSCMIDI(1, 0x90, 60, 100));
    QCOMPARE(a.at(9).Type(), OSCParameterType::Nil);
    QVERIFY(a.at(10).BooleanValue());
    QVERIFY(!a.at(11).BooleanValue());
    QCOMPARE(a.at(12).Type(), OSCParameterType::Nil);
    QCOMPARE(a.at(13).Type(), OSCParameterType::Impulse);

    QCOMPARE(got.at(5).address, QString("/bundled/one"));
    QCOMPARE(got.at(5).args.at(0).Int32Value(), 1);
    QCOMPARE(got.at(6).address, QString("/bundled/two"));
    QCOMPARE(got.at(6).args.at(0).StringValue(), QString("two"));
    lo_address_free(to);
}

QTEST_GUILESS_MAIN(TestOscLiblo)
#include "tst_oscliblo.moc"
