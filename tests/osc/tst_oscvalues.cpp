// Byte layouts of the OSC value types: alignment helpers, typed arguments, MIDI and time tags.
#include "osc/OSCAlign.h"
#include "osc/OSCErrors.h"
#include "osc/OSCMIDI.h"
#include "osc/OSCParameter.h"
#include "osc/OSCTimeTag.h"

#include <QTest>
#include <QtEndian>
#include <cmath>

using namespace PelkoOSC;

namespace {
// Turns a hex string with spaces between byte groups into bytes, so expected layouts can be
// written in the four-byte words OSC pads to; "00000003 61626300" gives eight bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
} // namespace

// The slots go layer by layer: the padding helpers, then how OSCParameter builds, retags and reads
// its byte block, then OSCRawData storage, then the OSCMIDI and OSCTimeTag encodings. Each
// data-driven slot pairs a _data table of rows with one checking body.
class TestOscValues : public QObject
{
    Q_OBJECT

private slots:
    void align32Bit_data();
    void align32Bit();
    void pad32Bit_data();
    void pad32Bit();
    void conform();

    void constructorBytes_data();
    void constructorBytes();
    void constructorEdgeCases();
    void constructorRejectsUnconvertibleValues();
    void setTypeTag_data();
    void setTypeTag();
    void customValue();
    void numberValue();

    void setterBytes_data();
    void setterBytes();
    void getterReadBack();
    void gettersReinterpretOtherTypes();
    void gettersStayInsideShortData();
    void rawDataKeepsItsBytes_data();
    void rawDataKeepsItsBytes();

    void midi();
    void timeTagBytes_data();
    void timeTagBytes();
    void timeTagFromBytes_data();
    void timeTagFromBytes();
    void timeTagRoundTrip();
    void timeTagShortBlockAndNow();
};

// The rows fix the padding rule. The result is always a multiple of four. With terminate set it
// ends in at least one NUL, and a trailing NUL already in the input counts, so "abc\0" stays four
// bytes. Without terminate, an input already a multiple of four comes back unchanged, and an empty
// one stays empty.
void TestOscValues::align32Bit_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("terminate");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << false << QByteArray();
    QTest::newRow("empty terminated") << QByteArray() << true << QByteArray(4, '\0');
    QTest::newRow("3 terminated") << QByteArray("abc") << true << QByteArray("abc\0", 4);
    QTest::newRow("3 unterminated") << QByteArray("abc") << false << QByteArray("abc\0", 4);
    // "abcd" has no room for its NUL, so it takes a fifth byte, which then pads out to eight.
    QTest::newRow("4 terminated") << QByteArray("abcd") << true << QByteArray("abcd\0\0\0\0", 8);
    QTest::newRow("4 unterminated") << QByteArray("abcd") << false << QByteArray("abcd");
    QTest::newRow("5 unterminated") << QByteArray("abcde") << false << QByteArray("abcde\0\0\0", 8);
    QTest::newRow("ends in NUL, 3") << QByteArray("ab\0", 3) << true << QByteArray("ab\0\0", 4);
    QTest::newRow("ends in NUL, 4") << QByteArray("abc\0", 4) << true << QByteArray("abc\0", 4);
    QTest::newRow("inner NUL kept") << QByteArray("a\0b", 3) << true << QByteArray("a\0b\0", 4);
}

void TestOscValues::align32Bit()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, terminate);
    QFETCH(QByteArray, expected);
    // The copy is kept so the second check can show that Align32Bit returns a new array and leaves
    // its argument untouched.
    const QByteArray before = input;
    QCOMPARE(Align32Bit(input, terminate), expected);
    QCOMPARE(input, before);
}

// Pad32Bit returns how many bytes bring a+b up to the next multiple of four. For example, 5+1=6
// needs 2, and 3+1=4 needs none. Negative sums are measured toward zero, so -5 needs 1 to reach -4
// and -2 needs 2.
void TestOscValues::pad32Bit_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("0,0") << 0LL << 0LL << 0LL;
    QTest::newRow("4,0") << 4LL << 0LL << 0LL;
    QTest::newRow("8,0") << 8LL << 0LL << 0LL;
    QTest::newRow("1,0") << 1LL << 0LL << 3LL;
    QTest::newRow("2,0") << 2LL << 0LL << 2LL;
    QTest::newRow("5,1") << 5LL << 1LL << 2LL;
    QTest::newRow("1,5") << 1LL << 5LL << 2LL;
    QTest::newRow("3,1") << 3LL << 1LL << 0LL;
    QTest::newRow("7,1") << 7LL << 1LL << 0LL;
    QTest::newRow("-1,0") << -1LL << 0LL << 1LL;
    QTest::newRow("-2,0") << -2LL << 0LL << 2LL;
    QTest::newRow("-4,0") << -4LL << 0LL << 0LL;
    QTest::newRow("-5,0") << -5LL << 0LL << 1LL;
}

void TestOscValues::pad32Bit()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(qint64, expected);
    QCOMPARE(Pad32Bit(a, b), expected);
}

// Conform cuts a block to an exact size, or extends it with zeros.
void TestOscValues::conform()
{
    const QByteArray four("\x01\x02\x03\x04", 4);
    const QByteArray same = Conform(four, 4);
    // When the size already matches, the data is shared rather than copied.
    QVERIFY(same.isSharedWith(four));
    QCOMPARE(Conform(QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8), 4), four);
    const QByteArray wider = Conform(four, 8);
    QCOMPARE(wider, QByteArray("\x01\x02\x03\x04\0\0\0\0", 8));
    // Widening builds a new array and leaves the source as it was.
    QVERIFY(!wider.isSharedWith(four));
    QCOMPARE(four, QByteArray("\x01\x02\x03\x04", 4));
    // A size of zero or less gives an empty array rather than an error.
    QCOMPARE(Conform(QByteArray("abc"), 0), QByteArray());
    QCOMPARE(Conform(QByteArray("abc"), -3), QByteArray());
}

// Each row gives a type, the value passed in, the tag TypeTag should report and the bytes RawData
// should hold. hasRaw is false where the type carries no data block. The type travels as a qint64
// and is cast back in the body.
void TestOscValues::constructorBytes_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("hasRaw");
    auto row = [](const char *name, OSCParameterType t, const QVariant &v, const char *tag,
                  const QByteArray &raw, bool hasRaw = true) {
        QTest::newRow(name) << static_cast<qint64>(t) << v << QString::fromLatin1(tag) << raw
                            << hasRaw;
    };
    row("int32 300", OSCParameterType::Int32, 300, "i", hex("0000012C"));
    // Int32 keeps only the low 32 bits: 4294967301 is 2^32 + 5, so the bytes are 00000005.
    row("int32 2^32+5", OSCParameterType::Int32, QVariant(qint64(4294967301LL)), "i",
        hex("00000005"));
    row("int32 -1", OSCParameterType::Int32, -1, "i", hex("FFFFFFFF"));
    // A null QVariant gives zero bytes of the type's width rather than no block.
    row("int32 nil", OSCParameterType::Int32, QVariant(), "i", hex("00000000"));
    row("float 4.0", OSCParameterType::Float, 4.0, "f", hex("40800000"));
    row("float nil", OSCParameterType::Float, QVariant(), "f", hex("00000000"));
    row("string abc", OSCParameterType::String, QString("abc"), "s", QByteArray("abc\0", 4));
    row("string abcd", OSCParameterType::String, QString("abcd"), "s",
        QByteArray("abcd\0\0\0\0", 8));
    row("string empty", OSCParameterType::String, QString(""), "s", QByteArray(4, '\0'));
    row("string nil", OSCParameterType::String, QVariant(), "s", QByteArray(4, '\0'));
    row("string ending NUL", OSCParameterType::String, QByteArray("ab\0", 3), "s",
        QByteArray("ab\0\0", 4));
    row("string utf8", OSCParameterType::String, QString::fromUtf8("\xc3\xa9"), "s",
        hex("C3A90000"));
    row("symbol", OSCParameterType::Symbol, QString("abc"), "S", QByteArray("abc\0", 4));
    // A blob is a big-endian length word, then the bytes, then padding: "abcde" takes 4 + 5 + 3 =
    // 12 bytes.
    row("blob abcde", OSCParameterType::Blob, QByteArray("abcde"), "b",
        hex("00000005 6162636465 000000"));
    row("blob nil", OSCParameterType::Blob, QVariant(), "b", hex("00000000"));
    row("int64 nil", OSCParameterType::Int64, QVariant(), "h", QByteArray(8, '\0'));
    row("int64 2^40", OSCParameterType::Int64, QVariant(qint64(1) << 40), "h",
        hex("0000010000000000"));
    row("double nil", OSCParameterType::Double, QVariant(), "d", QByteArray(8, '\0'));
    row("double 1.0", OSCParameterType::Double, 1.0, "d", hex("3FF0000000000000"));
    row("character xyz", OSCParameterType::Character, QString("xyz"), "c",
        QByteArray("x\0\0\0", 4));
    row("character nil", OSCParameterType::Character, QVariant(), "c", QByteArray(4, '\0'));
    // A color's top byte moves to the end, so 0x80112233 is written 11 22 33 80.
    row("color", OSCParameterType::Color, QVariant(quint32(0x00112233)), "r", hex("11223300"));
    row("color transparent", OSCParameterType::Color, QVariant(quint32(0x80112233)), "r",
        hex("11223380"));
    row("color nil", OSCParameterType::Color, QVariant(), "r", hex("00000000"));
    row("midi", OSCParameterType::MIDI, QVariant::fromValue(OSCMIDI(1, 144, 60, 100)), "m",
        hex("01903C64"));
    // A MIDI type given a plain number yields four zero bytes rather than a conversion error.
    row("midi other value", OSCParameterType::MIDI, 5, "m", hex("00000000"));
    // Time tag seconds count from 1904, which is 126144000 (0x0784CE00) seconds after 1900. A
    // quarter second is a fraction of 2^30, written 40000000.
    row("time tag value", OSCParameterType::TimeTag,
        QVariant::fromValue(OSCTimeTag::FromTotalSeconds(0.25)), "t", hex("0784CE00 40000000"));
    row("true", OSCParameterType::Boolean, true, "T", QByteArray(), false);
    // A Boolean with no value is false and reports F. Booleans, Nil and Impulse carry no data
    // block.
    row("boolean nil", OSCParameterType::Boolean, QVariant(), "F", QByteArray(), false);
    // Nil drops the value it was given.
    row("nil", OSCParameterType::Nil, 5, "N", QByteArray(), false);
    row("impulse", OSCParameterType::Impulse, QVariant(), "I", QByteArray(), false);
    // A Custom block is padded to a multiple of four, so five bytes become eight. With no value it
    // has no block at all.
    row("custom block", OSCParameterType::Custom, QByteArray("abcde"), "",
        QByteArray("abcde\0\0\0", 8));
    row("custom nil", OSCParameterType::Custom, QVariant(), "", QByteArray(), false);
    row("type 0", static_cast<OSCParameterType>(0), 5, "N", QByteArray(), false);
    row("type 16", static_cast<OSCParameterType>(16), 5, "N", QByteArray(), false);
}

void TestOscValues::constructorBytes()
{
    QFETCH(qint64, type);
    QFETCH(QVariant, value);
    QFETCH(QString, tag);
    QFETCH(QByteArray, raw);
    QFETCH(bool, hasRaw);
    const OSCParameter p(static_cast<OSCParameterType>(type), value);
    // A Custom parameter reports a single NUL character as its tag, which is what the empty tag in
    // the table stands for.
    if (tag.isEmpty())
        QCOMPARE(p.TypeTag(), QString(QChar(0)));
    else
        QCOMPARE(p.TypeTag(), tag);
    QCOMPARE(p.RawData.has_value(), hasRaw);
    if (hasRaw)
        QCOMPARE(*p.RawData, raw);
}

void TestOscValues::constructorEdgeCases()
{
    // Out-of-range type numbers become Nil, exactly like the default argument.
    QCOMPARE(OSCParameter(static_cast<OSCParameterType>(16), 1).Type(), OSCParameterType::Nil);
    QCOMPARE(OSCParameter().Type(), OSCParameterType::Nil);
    QVERIFY(!OSCParameter().RawData);

    // A time tag without a value is the moment of construction.
    const OSCTimeTag before;
    // The two default OSCTimeTag objects bracket the construction. They take the current moment
    // too, and with a millisecond of slack they show the tag was taken when the parameter was
    // built.
    const OSCParameter now(OSCParameterType::TimeTag);
    const OSCTimeTag after;
    const double t = now.TimeTagValue().TotalSeconds;
    QVERIFY(t >= before.TotalSeconds - 1e-3 && t <= after.TotalSeconds + 1e-3);
}

void TestOscValues::constructorRejectsUnconvertibleValues()
{
    // OSCConversionError is thrown only for values that cannot be converted: "abc" as Int32, an
    // OSCMIDI as Double, a plain number as Custom. Text that parses, like "17", is converted to
    // 00000011.
    QVERIFY_THROWS_EXCEPTION(OSCConversionError,
                             OSCParameter(OSCParameterType::Int32, QString("abc")));
    QVERIFY_THROWS_EXCEPTION(
        OSCConversionError, OSCParameter(OSCParameterType::Double, QVariant::fromValue(OSCMIDI())));
    QVERIFY_THROWS_EXCEPTION(OSCConversionError, OSCParameter(OSCParameterType::Custom, 5));
    QCOMPARE(*OSCParameter(OSCParameterType::Int32, QString("17")).RawData, hex("00000011"));
}

// Retagging keeps the existing bytes and refits them to the new layout. String-like tags append a
// NUL word. Eight-byte types zero-extend. Four-byte types keep the first four bytes. Blob prefixes
// the old length. Character keeps only the first byte. Tags without data drop the block.
void TestOscValues::setTypeTag_data()
{
    QTest::addColumn<OSCParameter>("start");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QString>("readTag");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("hasRaw");
    const OSCParameter int5(OSCParameterType::Int32, 5);
    const OSCParameter float1(OSCParameterType::Float, 1.0);
    const OSCParameter int64(OSCParameterType::Int64, QVariant(qint64(0x0102030405060708LL)));
    const OSCParameter blob(OSCParameterType::Blob, QByteArray("ab"));
    auto row = [](const char *name, const OSCParameter &p, const char *tag, OSCParameterType t,
                  const char *readTag, const QByteArray &raw, bool hasRaw = true) {
        QTest::newRow(name) << p << QString::fromLatin1(tag) << static_cast<qint64>(t)
                            << QString::fromLatin1(readTag) << raw << hasRaw;
    };
    row("int to string", int5, "s", OSCParameterType::String, "s", hex("00000005 00000000"));
    row("float to int keeps bits", float1, "i", OSCParameterType::Int32, "i", hex("3F800000"));
    row("int to int64 widens", int5, "h", OSCParameterType::Int64, "h", hex("00000005 00000000"));
    // The bytes are big-endian, so cutting 0102030405060708 to four keeps the high half, 01020304.
    row("int64 to int keeps high bytes", int64, "i", OSCParameterType::Int32, "i", hex("01020304"));
    row("int to time tag", int5, "t", OSCParameterType::TimeTag, "t", hex("00000005 00000000"));
    row("int to double", int5, "d", OSCParameterType::Double, "d", hex("00000005 00000000"));
    row("int to symbol", int5, "S", OSCParameterType::Symbol, "S", hex("00000005 00000000"));
    // The old block was four bytes long, so the blob gains the length word 00000004 in front of
    // it.
    row("int to blob", int5, "b", OSCParameterType::Blob, "b", hex("00000004 00000005"));
    row("blob stays blob", blob, "b", OSCParameterType::Blob, "b", hex("00000002 61620000"));
    row("int to character", OSCParameter(OSCParameterType::Int32, 0x41424344), "c",
        OSCParameterType::Character, "c", hex("41000000"));
    row("int to color", int5, "r", OSCParameterType::Color, "r", hex("00000005"));
    row("int to midi", int5, "m", OSCParameterType::MIDI, "m", hex("00000005"));
    row("to true", int5, "T", OSCParameterType::Boolean, "T", QByteArray(), false);
    row("to false", int5, "F", OSCParameterType::Boolean, "F", QByteArray(), false);
    row("to nil", int5, "N", OSCParameterType::Nil, "N", QByteArray(), false);
    row("to impulse", int5, "I", OSCParameterType::Impulse, "I", QByteArray(), false);
    // Only the first letter of the tag is read, so "float" selects Float.
    row("first letter counts", int5, "float", OSCParameterType::Float, "f", hex("00000005"));
    // An unrecognised tag makes the type Custom, yet TypeTag reports the whole tag as given. The
    // block, here a blob's length word and data, is kept as it was.
    row("unknown gives custom", OSCParameter(OSCParameterType::Blob, QByteArray("abcde")), "xy",
        OSCParameterType::Custom, "xy", hex("00000005 6162636465000000"));
    row("empty gives custom", int5, "", OSCParameterType::Custom, "", hex("00000005"));
    // A default parameter has no block, so retagging it to a data type supplies four zero bytes,
    // even for String.
    row("nil gets 4 zero bytes, int", OSCParameter(), "i", OSCParameterType::Int32, "i",
        hex("00000000"));
    row("nil gets 4 zero bytes, string", OSCParameter(), "s", OSCParameterType::String, "s",
        hex("00000000"));
}

void TestOscValues::setTypeTag()
{
    QFETCH(OSCParameter, start);
    QFETCH(QString, tag);
    QFETCH(qint64, type);
    QFETCH(QString, readTag);
    QFETCH(QByteArray, raw);
    QFETCH(bool, hasRaw);
    OSCParameter p = start;
    p.setTypeTag(tag);
    QCOMPARE(static_cast<qint64>(p.Type()), type);
    QCOMPARE(p.TypeTag(), readTag);
    QCOMPARE(p.RawData.has_value(), hasRaw);
    if (hasRaw)
        QCOMPARE(*p.RawData, raw);
}

// setCustomValue keeps only the first letter of its tag, so "xy" reports "x", and it pads the
// data. Empty data leaves no block at all.
void TestOscValues::customValue()
{
    OSCParameter p(OSCParameterType::Custom, QByteArray("ab"));
    p.setCustomValue("xy", QByteArray("abcde"));
    QCOMPARE(p.TypeTag(), QString("x"));
    QCOMPARE(*p.RawData, QByteArray("abcde\0\0\0", 8));
    p.setCustomValue("z", QByteArray());
    QVERIFY(!p.RawData);

    // On another type the data replaces the bytes, and the tag shows once the type is Custom.
    OSCParameter i(OSCParameterType::Int32, 7);
    i.setCustomValue("q", QByteArray("abc"));
    QCOMPARE(i.TypeTag(), QString("i"));
    // The three bytes are padded with one NUL to a four-byte word, even though the type stays
    // Int32.
    QCOMPARE(*i.RawData, QByteArray("abc\0", 4));
}

void TestOscValues::numberValue()
{
    // 2^40 fits a double exactly, so the Int64 comes through without rounding.
    QCOMPARE(OSCParameter(OSCParameterType::Int64, QVariant(qint64(1) << 40)).NumberValue(),
             std::ldexp(1.0, 40));
    QCOMPARE(OSCParameter(OSCParameterType::Int32, -7).NumberValue(), -7.0);
    // Float storage holds a single, so 3.9 reads back as the nearest float, not as the double 3.9.
    QCOMPARE(OSCParameter(OSCParameterType::Float, 3.9).NumberValue(), double(3.9f));
    QCOMPARE(OSCParameter(OSCParameterType::Double, -2.5).NumberValue(), -2.5);
    // Strings are not parsed: "12" reads as 0.
    QCOMPARE(OSCParameter(OSCParameterType::String, "12").NumberValue(), 0.0);
    // IsNumeric depends on the type alone. A Double with no value counts as numeric; a Color does
    // not.
    QVERIFY(OSCParameter(OSCParameterType::Double).IsNumeric());
    QVERIFY(!OSCParameter(OSCParameterType::Color).IsNumeric());

    // Float 1.0 retagged as Int32 reads the single's bit pattern.
    OSCParameter f(OSCParameterType::Float, 1.0);
    f.setTypeTag("i");
    QCOMPARE(f.NumberValue(), double(0x3F800000));

    // An Int64 whose bytes were cut to 4 reads 0.
    OSCParameter shortInt64(OSCParameterType::Int32, 5);
    shortInt64.setTypeTag("h");
    // Assigning RawData directly skips the resize that setTypeTag does. That leaves an eight-byte
    // type holding four bytes.
    shortInt64.RawData = hex("00000005");
    QCOMPARE(shortInt64.NumberValue(), 0.0);
}

// The column which picks one setter call in the switch below. Each row gives the type that setter
// should leave and the exact bytes it should write.
void TestOscValues::setterBytes_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("float 1.0") << 0 << qint64(OSCParameterType::Float) << hex("3F800000");
    QTest::newRow("double 1.0") << 1 << qint64(OSCParameterType::Double) << hex("3FF0000000000000");
    QTest::newRow("string empty") << 2 << qint64(OSCParameterType::String) << hex("00000000");
    QTest::newRow("string 4 bytes")
        << 3 << qint64(OSCParameterType::String) << QByteArray("abcd\0\0\0\0", 8);
    QTest::newRow("symbol same bytes")
        << 4 << qint64(OSCParameterType::Symbol) << QByteArray("abc\0", 4);
    QTest::newRow("blob empty") << 5 << qint64(OSCParameterType::Blob) << hex("00000000");
    QTest::newRow("blob abc") << 6 << qint64(OSCParameterType::Blob) << hex("00000003 61626300");
    QTest::newRow("blob abcd") << 7 << qint64(OSCParameterType::Blob) << hex("00000004 61626364");
    QTest::newRow("uint32 max") << 8 << qint64(OSCParameterType::Int32) << hex("FFFFFFFF");
    QTest::newRow("uint64 max") << 9 << qint64(OSCParameterType::Int64) << hex("FFFFFFFFFFFFFFFF");
    QTest::newRow("character A") << 10 << qint64(OSCParameterType::Character) << hex("41000000");
    // Only the first character is written, so "BCD" becomes 42000000.
    QTest::newRow("character longer text")
        << 11 << qint64(OSCParameterType::Character) << hex("42000000");
    QTest::newRow("character empty")
        << 12 << qint64(OSCParameterType::Character) << hex("00000000");
    QTest::newRow("color") << 13 << qint64(OSCParameterType::Color) << hex("11223380");
    QTest::newRow("midi") << 14 << qint64(OSCParameterType::MIDI) << hex("01903C64");
    QTest::newRow("time tag") << 15 << qint64(OSCParameterType::TimeTag)
                              << hex("0784CE00 80000000");
    QTest::newRow("int32 -2") << 16 << qint64(OSCParameterType::Int32) << hex("FFFFFFFE");
    QTest::newRow("int64 -2") << 17 << qint64(OSCParameterType::Int64) << hex("FFFFFFFFFFFFFFFE");
    // Character holds one UTF-8 encoded character in its four bytes. A four-byte sequence fills
    // all of them, and the rest of the text is dropped.
    QTest::newRow("character 4-byte utf8")
        << 18 << qint64(OSCParameterType::Character) << hex("F09F8EB5");
}

void TestOscValues::setterBytes()
{
    QFETCH(int, which);
    QFETCH(qint64, type);
    QFETCH(QByteArray, raw);
    // Starting from Boolean true, which has no block, each setter must switch the type and also
    // create the data block.
    OSCParameter p(OSCParameterType::Boolean, true);
    switch (which) {
    case 0:
        p.setFloatValue(1.0f);
        break;
    case 1:
        p.setDoubleValue(1.0);
        break;
    case 2:
        p.setStringValue(QString());
        break;
    case 3:
        p.setStringValue(QString("abcd"));
        break;
    case 4:
        p.setSymbolValue(QString("abc"));
        break;
    case 5:
        p.setBlobValue(QByteArray());
        break;
    case 6:
        p.setBlobValue("abc");
        break;
    case 7:
        p.setBlobValue("abcd");
        break;
    case 8:
        p.setUInt32Value(0xFFFFFFFFu);
        break;
    case 9:
        p.setUInt64Value(~quint64(0));
        break;
    case 10:
        p.setCharacterValue("A");
        break;
    case 11:
        p.setCharacterValue("BCD");
        break;
    case 12:
        p.setCharacterValue("");
        break;
    case 13:
        p.setColorValue(0x80112233u);
        break;
    case 14:
        p.setMIDIValue(OSCMIDI(1, 0x90, 0x3C, 0x64));
        break;
    case 15:
        p.setTimeTagValue(OSCTimeTag::FromTotalSeconds(0.5));
        break;
    case 16:
        p.setInt32Value(-2);
        break;
    case 17:
        p.setInt64Value(-2);
        break;
    case 18:
        p.setCharacterValue(QString::fromUtf8("\xF0\x9F\x8E\xB5 and more"));
        break;
    }
    QCOMPARE(static_cast<qint64>(p.Type()), type);
    QVERIFY(p.RawData);
    QCOMPARE(*p.RawData, raw);
    QVERIFY(p.BooleanValue()); // only BooleanValue changes the stored truth value
}

void TestOscValues::getterReadBack()
{
    OSCParameter p;
    p.setStringValue(QString());
    QCOMPARE(p.StringValue(), QString());
    p.setStringValue(QString("abcd"));
    QCOMPARE(p.StringValue(), QString("abcd"));
    // A string ends at its first NUL, so "ab\0cd" reads "ab". A blob, which carries a length word,
    // keeps all five bytes.
    p.setStringValue(QByteArray("ab\0cd", 5));
    QCOMPARE(p.StringValue(), QString("ab"));
    p.setBlobValue(QByteArray("ab\0cd", 5));
    QCOMPARE(p.BlobValue(), QByteArray("ab\0cd", 5));
    p.setBlobValue("abc");
    QCOMPARE(p.BlobValue(), QByteArray("abc"));
    p.setUInt32Value(0xFFFFFFFFu);
    // Getters reinterpret the same bits, so the unsigned maximum reads as -1 through Int32Value.
    QCOMPARE(p.Int32Value(), -1);
    p.setUInt64Value(~quint64(0));
    QCOMPARE(p.Int64Value(), qint64(-1));
    p.setColorValue(0x7F102030u);
    QCOMPARE(p.ColorValue(), 0x7F102030u);
    p.setCharacterValue(QString::fromUtf8("\xF0\x9F\x8E\xB5"));
    QCOMPARE(p.CharacterValue(), QString::fromUtf8("\xF0\x9F\x8E\xB5"));
    // A block that starts with NUL reads as the empty character, whatever bytes follow.
    p.RawData = hex("00414243");
    QCOMPARE(p.CharacterValue(), QString());
    p.setDoubleValue(-0.125);
    QCOMPARE(p.DoubleValue(), -0.125);
    p.setMIDIValue(OSCMIDI(1, 2, 3, 4));
    QCOMPARE(*p.MIDIValue(), OSCMIDI(1, 2, 3, 4));

    // An absent MIDI value changes nothing.
    OSCParameter i(OSCParameterType::Int32, 9);
    i.setMIDIValue(std::nullopt);
    QCOMPARE(i.Type(), OSCParameterType::Int32);
    QCOMPARE(*i.RawData, hex("00000009"));

    // Two reads of a time tag are independent objects.
    OSCParameter t;
    t.setTimeTagValue(OSCTimeTag::FromTotalSeconds(100.5));
    // TimeTagValue returns a copy, so changing it leaves the parameter's value alone.
    OSCTimeTag a = t.TimeTagValue();
    a.TotalSeconds = 7;
    QCOMPARE(a.TotalSeconds, 7.0);
    QCOMPARE(t.TimeTagValue().TotalSeconds, 100.5);
}

void TestOscValues::gettersReinterpretOtherTypes()
{
    const OSCParameter f(OSCParameterType::Float, 1.0);
    // Int32Value of Float 1.0 gives its IEEE bit pattern, 0x3F800000. The 64-bit getters give 0
    // because the four-byte block is too short for them.
    QCOMPARE(f.Int32Value(), 0x3F800000);
    QCOMPARE(f.Int64Value(), qint64(0));
    QCOMPARE(f.uInt64Value(), quint64(0));
    const OSCParameter i(OSCParameterType::Int32, 0x41420000);
    // 0x41420000 is the bytes "AB\0\0", read as a string up to the first NUL.
    QCOMPARE(i.StringValue(), QString("AB"));

    OSCParameter b;
    // A Boolean made through setBooleanValue has no block. Value getters give their defaults,
    // MIDIValue gives no value, and TimeTagValue throws NilObjectException.
    b.setBooleanValue(true);
    QCOMPARE(b.Int32Value(), 0);
    QCOMPARE(b.StringValue(), QString());
    QCOMPARE(b.ColorValue(), 0u);
    QVERIFY(!b.MIDIValue());
    QVERIFY_THROWS_EXCEPTION(NilObjectException, b.TimeTagValue());
    QVERIFY(b.BooleanValue());
    // BooleanValue reads the stored truth flag, not the data, so Int32 1 reads as false.
    QVERIFY(!OSCParameter(OSCParameterType::Int32, 1).BooleanValue());
}

void TestOscValues::gettersStayInsideShortData()
{
    // Data too short for what a getter reads gives the getter's default rather than a read past
    // the end (the sanitizer build checks the "rather").
    OSCParameter p;
    p.setInt32Value(1);
    p.RawData = QByteArray("\x01\x02", 2);
    QCOMPARE(p.Int32Value(), 0);
    QCOMPARE(p.FloatValue(), 0.0f);
    QCOMPARE(p.DoubleValue(), 0.0);
    QCOMPARE(p.ColorValue(), 0u);
    // On a short block MIDIValue gives a default OSCMIDI, not an empty optional.
    QCOMPARE(*p.MIDIValue(), OSCMIDI());
    QCOMPARE(p.BlobValue(), QByteArray());
    // A length word larger than the data gives an empty blob. Here that is 0x7FFFFFFF over one
    // byte, and below it FFFFFFFF, which is negative as a signed word.
    p.RawData = hex("7FFFFFFF 61");
    QCOMPARE(p.BlobValue(), QByteArray());
    p.RawData = hex("FFFFFFFF 61");
    QCOMPARE(p.BlobValue(), QByteArray());
    // A string block with no NUL reads to the end of the block.
    p.RawData = QByteArray("abc");
    QCOMPARE(p.StringValue(), QString("abc"));
    p.RawData = QByteArray();
    QCOMPARE(p.StringValue(), QString());
}

void TestOscValues::rawDataKeepsItsBytes_data()
{
    // Sizes on both sides of what an argument holds inside itself.
    QTest::addColumn<int>("size");
    for (int n : {0, 1, 23, 24, 25, 64})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void TestOscValues::rawDataKeepsItsBytes()
{
    QFETCH(int, size);
    QByteArray bytes(size, Qt::Uninitialized);
    // Every byte differs (C0, C1, ...), so a shifted or truncated copy would show.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(0xC0 + i);

    OSCRawData raw = bytes;
    QVERIFY(raw.has_value());
    QCOMPARE(*raw, bytes);
    QCOMPARE(raw.view(), QByteArrayView(bytes));
    QVERIFY(raw == std::optional<QByteArray>(bytes));
    QVERIFY(!(raw == std::optional<QByteArray>()));

    // Copies are values: changing one leaves the other as it was.
    OSCRawData copy = raw;
    // allocate(4) hands back writable storage for four bytes. Writing through it must not reach
    // copy.
    raw.allocate(4)[0] = 'x';
    QCOMPARE(*copy, bytes);
    const OSCRawData &same = copy;
    copy = same; // assigning a block to itself keeps the bytes
    QCOMPARE(*copy, bytes);
    OSCRawData moved = std::move(copy);
    QCOMPARE(*moved, bytes);
    QVERIFY(!copy.has_value()); // a block moved away leaves none behind

    // Bytes taken from the block itself, from inside its own storage.
    if (size > 1) {
        // The source pointer lies inside moved's own storage, so assign has to read the bytes
        // before it reuses or frees that storage.
        moved.assign(moved.view().data() + 1, size - 1);
        QCOMPARE(*moved, bytes.mid(1));
    }
    // An argument made from the block reads and writes through it.
    OSCParameter p;
    // A raw block retagged as a blob gains the length prefix, and BlobValue reads back the
    // original bytes. Retagged as a string, it ends up a multiple of four.
    p.RawData = bytes;
    p.setTypeTag("b");
    QCOMPARE(p.BlobValue(), bytes);
    p.setTypeTag("s");
    QCOMPARE(p.RawData.view().size() % 4, 0);

    moved.reset();
    QVERIFY(!moved.has_value());
    QVERIFY(moved == std::optional<QByteArray>());
    // Dereferencing a reset block gives an empty QByteArray rather than failing.
    QCOMPARE(*moved, QByteArray());
}

void TestOscValues::midi()
{
    QCOMPARE(OSCMIDI(1, 144, 60, 100).RawData(), hex("01903C64"));
    // Extra bytes past the first four are ignored. Three bytes are too few and give the default,
    // all zero.
    QCOMPARE(OSCMIDI(hex("01903C64FF")), OSCMIDI(1, 144, 60, 100));
    QCOMPARE(OSCMIDI(hex("01903C")), OSCMIDI());
    QCOMPARE(OSCMIDI().RawData(), hex("00000000"));
    OSCMIDI m(1, 2, 3, 4);
    // RawData returns a copy, so changing it leaves PortID as it was.
    QByteArray raw = m.RawData();
    raw[0] = 9;
    QCOMPARE(m.PortID, quint8(1));
    // Empty bytes reset all four fields to the default.
    m.setRawData(QByteArray());
    QCOMPARE(m, OSCMIDI());
}

// The rows check FromTotalSeconds, which counts from 1904, against the eight-byte big-endian
// layout, which counts seconds from 1900 and fractions in units of 2^-32. Zero seconds is
// therefore 0x0784CE00, which is 126144000.
void TestOscValues::timeTagBytes_data()
{
    QTest::addColumn<double>("totalSeconds");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("1904 epoch") << 0.0 << hex("0784CE00 00000000");
    QTest::newRow("quarter") << 0.25 << hex("0784CE00 40000000");
    QTest::newRow("half") << 0.5 << hex("0784CE00 80000000");
    QTest::newRow("three quarters") << 0.75 << hex("0784CE00 C0000000");
    // Negative times floor: -0.5 is one second less, 0784CDFF, plus half a second, 80000000.
    QTest::newRow("half before 1904") << -0.5 << hex("0784CDFF 80000000");
    QTest::newRow("1900 epoch") << -126144000.0 << hex("00000000 00000000");
    // 1968-01-20 03:14:08 UTC is 2^31 seconds after 1900.
    QTest::newRow("2^31 since 1900") << 2147483648.0 - 126144000.0 << hex("80000000 00000000");
    // Past 2036-02-07 06:28:16 the seconds wrap into the next era, as NTP does.
    QTest::newRow("next era") << 4294967296.0 - 126144000.0 + 5.0 << hex("00000005 00000000");
    // A NaN gives all zero bytes.
    QTest::newRow("not finite") << std::nan("") << hex("00000000 00000000");
}

void TestOscValues::timeTagBytes()
{
    QFETCH(double, totalSeconds);
    QFETCH(QByteArray, bytes);
    QCOMPARE(OSCTimeTag::FromTotalSeconds(totalSeconds).BundleValue(), bytes);
}

// Reading goes the other way. The seconds word is unsigned, the fraction is divided by 2^32, and
// 126144000 is subtracted to count from 1904.
void TestOscValues::timeTagFromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("totalSeconds");
    QTest::newRow("zero") << hex("00000000 00000000") << -126144000.0;
    // 00000000 00000001 is read as an ordinary time, 2^-32 seconds after 1900, with no special
    // case.
    QTest::newRow("immediately is 1900")
        << hex("00000000 00000001") << -126144000.0 + std::ldexp(1.0, -32);
    QTest::newRow("1904") << hex("0784CE00 00000000") << 0.0;
    QTest::newRow("high seconds unsigned")
        << hex("FFFFFFFF 00000000") << 4294967295.0 - 126144000.0;
    // Only the first eight bytes are read.
    QTest::newRow("12 bytes read from first 8") << hex("0784CE00 80000000 FFFFFFFF") << 0.5;
}

void TestOscValues::timeTagFromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, totalSeconds);
    QCOMPARE(OSCTimeTag(bytes).TotalSeconds, totalSeconds);
    // TotalOSCSeconds counts from 1900, so it is TotalSeconds plus 126144000.
    QCOMPARE(OSCTimeTag(bytes).TotalOSCSeconds(), totalSeconds + 126144000.0);
}

void TestOscValues::timeTagRoundTrip()
{
    OSCTimeTag t = OSCTimeTag::FromTotalSeconds(5);
    // setTotalOSCSeconds takes seconds since 1900, and 126144000 of them is the 1904 start, so
    // TotalSeconds becomes 0.
    t.setTotalOSCSeconds(126144000);
    QCOMPARE(t.TotalSeconds, 0.0);

    // A tag between 1972 and 2040 keeps its seconds and all but the low bits of its fraction.
    const quint32 seconds = 0xE5000000u;
    // Seconds near 0xE5000000 lie below 2^32, where a double steps by 2^-21 s, that is 2048
    // fraction units. Rounding therefore moves the fraction by at most 1024. The largest fraction
    // tested stays clear of carrying into the next second.
    for (quint32 fraction : {0u, 1u, 0x12345678u, 0x80000000u, 0xFFFFF000u - 0x400u}) {
        QByteArray in(8, '\0');
        qToBigEndian(seconds, in.data());
        qToBigEndian(fraction, in.data() + 4);
        const QByteArray out = OSCTimeTag(in).BundleValue();
        QCOMPARE(qFromBigEndian<quint32>(out.constData()), seconds);
        const qint64 diff = qint64(qFromBigEndian<quint32>(out.constData() + 4)) - qint64(fraction);
        QVERIFY2(std::abs(diff) <= 1024, qPrintable(QString::number(diff)));
    }
    // A fraction within a hair of the next second comes back as that second.
    const QByteArray carry = OSCTimeTag(hex("E5000000 FFFFFFFF")).BundleValue();
    QCOMPARE(carry, hex("E5000001 00000000"));

    // The conversion through QDateTime keeps milliseconds, here 250.
    const QDateTime when(QDate(2024, 5, 17), QTime(12, 30, 15, 250), Qt::UTC);
    const OSCTimeTag fromDate(when);
    QCOMPARE(fromDate.toDateTime(), when);
    // Time tags order by their time.
    QVERIFY(OSCTimeTag::FromTotalSeconds(1) < OSCTimeTag::FromTotalSeconds(2));
}

void TestOscValues::timeTagShortBlockAndNow()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    OSCTimeTag t(hex("0784CE00 000000")); // 7 bytes: the current moment stays
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QVERIFY(t.toDateTime() >= before.addMSecs(-1) && t.toDateTime() <= after.addMSecs(1));
    const double kept = t.TotalSeconds;
    // setBundleValue ignores a block shorter than eight bytes as well, leaving the time unchanged.
    t.setBundleValue(hex("00000000 000000"));
    QCOMPARE(t.TotalSeconds, kept);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestOscValues)
#include "tst_oscvalues.moc"
