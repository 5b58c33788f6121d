/*
 * Holds one OSC argument as its type plus its wire bytes in RawData; Booleans keep their value in
 * InternalBoolean and custom arguments keep their tag in InternalCustomType. Constructors and
 * setters lay the value out in OSC form straight away: big-endian numbers, NUL-terminated strings
 * padded to 4 bytes, and blobs behind a 32-bit count. Getters read the bytes back and return zero
 * or empty when the field is too short. setTypeTag retypes an argument in place by reshaping its
 * current bytes. Conversions from QVariant throw OSCConversionError when the value cannot be
 * converted.
 */
#include "osc/OSCParameter.h"

#include "osc/OSCAlign.h"
#include "osc/OSCErrors.h"

#include <QtEndian>
#include <cstring>
#include <functional>

namespace PelkoOSC {

namespace {

// Present with size zero bytes.
void storeZeros(OSCRawData &raw, qsizetype size)
{
    std::memset(raw.allocate(size), 0, static_cast<size_t>(size));
}

template <typename T>
void storeBigEndian(OSCRawData &raw, T value)
{
    // allocate provides sizeof(T) bytes, and qToBigEndian writes the most significant byte first.
    qToBigEndian(value, raw.allocate(sizeof(T)));
}

template <typename T>
T readBigEndian(const OSCRawData &raw)
{
    const QByteArrayView b = raw.view();
    // A field shorter than T reads as zero rather than reading past its end.
    if (b.size() < static_cast<qsizetype>(sizeof(T)))
        return T{};
    return qFromBigEndian<T>(b.data());
}

QByteArrayView beforeFirstZero(QByteArrayView bytes)
{
    // Text ends at the first NUL, whether that is the terminator or padding.
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.first(nul);
}

// Makes raw a field of size bytes: lead bytes left for the caller (returned), then bytes, then
// zeros to the end. bytes may lie in raw itself.
char *storeField(OSCRawData &raw, qsizetype lead, QByteArrayView bytes, qsizetype size)
{
    // allocate may replace raw's old bytes, so source bytes that lie inside raw are copied out
    // first. std::less gives a total order even for pointers into different arrays.
    const QByteArrayView own = raw.view();
    const std::less<const char *> before;
    QByteArray copy;
    if (!bytes.isEmpty() && !own.isEmpty() && !before(bytes.data(), own.data())
        && before(bytes.data(), own.data() + own.size())) {
        copy = bytes.toByteArray();
        bytes = copy;
    }
    const qsizetype n = bytes.size();
    char *w = raw.allocate(size);
    if (n > 0)
        std::memcpy(w + lead, bytes.data(), static_cast<size_t>(n));
    // Everything after the copied bytes is zero-filled; callers pass a size of at least lead + n.
    std::memset(w + lead + n, 0, static_cast<size_t>(size - lead - n));
    return w;
}

// The bytes, one NUL when terminate is set and they do not already end in one, then NULs to a
// multiple of 4 bytes: the layout of Align32Bit, written in place.
void storeAligned(OSCRawData &raw, QByteArrayView bytes, bool terminate)
{
    const qsizetype n = bytes.size();
    // Some examples: "abc" with terminate uses 4 bytes and needs no padding; "abcd" uses 5 and is
    // padded to 8; empty text uses 1 and is padded to 4; "ab\0" keeps its own NUL, uses 3 and is
    // padded to 4.
    const qsizetype used = n + ((terminate && (n == 0 || bytes.back() != '\0')) ? 1 : 0);
    storeField(raw, 0, bytes, used + Pad32Bit(used, 0));
}

// The UTF-8 form of text laid out as a string field. Short ASCII text, the usual case, is
// written straight into the argument.
void storeText(OSCRawData &raw, QStringView text, bool terminate)
{
    const qsizetype n = text.size();
    // Text shorter than kInline that is entirely below 0x80 is copied unit by unit into a stack
    // buffer, and those bytes are already its UTF-8 form. The first non-ASCII unit sends the text
    // through toUtf8 instead.
    if (n < OSCRawData::kInline) {
        const char16_t *u = text.utf16();
        char bytes[OSCRawData::kInline];
        qsizetype i = 0;
        for (; i < n && u[i] < 0x80; ++i)
            bytes[i] = static_cast<char>(u[i]);
        if (i == n) {
            storeAligned(raw, QByteArrayView(bytes, n), terminate);
            return;
        }
    }
    storeAligned(raw, text.toUtf8(), terminate);
}

void storeBlob(OSCRawData &raw, QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    // The field is the 4-byte count, the bytes, then padding. storeField returns the field's
    // start, where the count goes. For example, a 5-byte blob takes 4 + 5 + 3 = 12 bytes.
    qToBigEndian(static_cast<qint32>(n), storeField(raw, 4, bytes, 4 + n + Pad32Bit(n, 0)));
}

// The character's bytes, a NUL when they leave room for one, NULs to 4 bytes. A character whose
// UTF-8 form takes all 4 bytes is stored without the NUL; the text getters stop at the end.
void storeCharacter(OSCRawData &raw, const QByteArray &charBytes)
{
    // At most 4 bytes of the character are kept, and the field is always 4 bytes.
    storeField(raw, 0, QByteArrayView(charBytes).first(std::min<qsizetype>(charBytes.size(), 4)),
               4);
}

QByteArray firstCharacterUtf8(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A surrogate pair counts as one character, so a character outside the BMP keeps all 4 of its
    // UTF-8 bytes rather than half a pair.
    const qsizetype len =
        (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) ? 2 : 1;
    return text.left(len).toUtf8();
}

void storeVariantText(OSCRawData &raw, const QVariant &value, bool terminate)
{
    // A byte array is laid out as given, without re-encoding. A QString is read in place without a
    // copy, and other types go through toString when Qt can convert them.
    if (value.typeId() == QMetaType::QByteArray) {
        storeAligned(raw, value.toByteArray(), terminate);
        return;
    }
    if (value.typeId() == QMetaType::QString) {
        storeText(raw, *static_cast<const QString *>(value.constData()), terminate);
        return;
    }
    if (!value.canConvert<QString>())
        throw OSCConversionError("value cannot be converted to text");
    storeText(raw, value.toString(), terminate);
}

QByteArray variantBytes(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (!value.canConvert<QString>())
        throw OSCConversionError("value cannot be converted to text");
    return value.toString().toUtf8();
}

qint64 variantInt64(const QVariant &value)
{
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    if (!ok) {
        // Unsigned 64-bit values above the signed range keep their bits.
        const quint64 u = value.toULongLong(&ok);
        if (ok)
            return static_cast<qint64>(u);
        // The value fits neither the signed nor the unsigned 64-bit range.
        throw OSCConversionError("value cannot be converted to an integer");
    }
    return v;
}

double variantDouble(const QVariant &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        throw OSCConversionError("value cannot be converted to a number");
    return v;
}

void storeColor(OSCRawData &raw, quint32 k)
{
    // The three low bytes are stored first and the top byte last. For example, 0x80112233 is
    // stored as 11 22 33 80; ColorValue reverses this.
    char *b = raw.allocate(4);
    b[0] = static_cast<char>((k >> 16) & 255);
    b[1] = static_cast<char>((k >> 8) & 255);
    b[2] = static_cast<char>(k & 255);
    b[3] = static_cast<char>(k >> 24);
}

} // namespace

OSCParameter::OSCParameter() = default;

OSCParameter::OSCParameter(OSCParameterType type, const QVariant &value)
{
    InternalType = type;
    // An invalid QVariant gives each type its zero or empty layout. Otherwise the value is
    // converted, and a failed conversion throws.
    const bool absent = !value.isValid();
    switch (type) {
    case OSCParameterType::Int32:
        if (absent)
            storeZeros(RawData, 4);
        else
            storeBigEndian<qint32>(RawData,
                                   static_cast<qint32>(static_cast<quint32>(variantInt64(value))));
        break;
    case OSCParameterType::Float:
        if (absent)
            storeZeros(RawData, 4);
        else
            storeBigEndian<float>(RawData, static_cast<float>(variantDouble(value)));
        break;
    case OSCParameterType::String:
    case OSCParameterType::Symbol:
        if (absent)
            storeAligned(RawData, {}, true);
        else
            storeVariantText(RawData, value, true);
        break;
    case OSCParameterType::Blob:
        storeBlob(RawData, absent ? QByteArray() : variantBytes(value));
        break;
    case OSCParameterType::Int64:
        if (absent)
            storeZeros(RawData, 8);
        else
            storeBigEndian<qint64>(RawData, variantInt64(value));
        break;
    case OSCParameterType::TimeTag:
        // Only a QVariant that holds an OSCTimeTag is used; any other value writes a
        // default-constructed time tag.
        if (!absent && value.metaType() == QMetaType::fromType<OSCTimeTag>())
            value.value<OSCTimeTag>().writeBundleValue(RawData.allocate(8));
        else
            OSCTimeTag().writeBundleValue(RawData.allocate(8));
        break;
    case OSCParameterType::Double:
        if (absent)
            storeZeros(RawData, 8);
        else
            storeBigEndian<double>(RawData, variantDouble(value));
        break;
    case OSCParameterType::Character:
        if (absent) {
            storeZeros(RawData, 4);
        } else {
            if (!value.canConvert<QString>())
                throw OSCConversionError("value cannot be converted to text");
            storeCharacter(RawData, firstCharacterUtf8(value.toString()));
        }
        break;
    case OSCParameterType::Color:
        if (absent)
            storeZeros(RawData, 4);
        else
            storeColor(RawData, static_cast<quint32>(variantInt64(value)));
        break;
    case OSCParameterType::MIDI:
        // Only a QVariant that holds an OSCMIDI supplies the bytes; any other value gives four
        // zeros.
        if (!absent && value.metaType() == QMetaType::fromType<OSCMIDI>())
            RawData = value.value<OSCMIDI>().RawData();
        else
            storeZeros(RawData, 4);
        break;
    case OSCParameterType::Boolean:
        // A Boolean keeps no bytes; its value shows up only in the tag letter, T or F.
        InternalBoolean = absent ? false : value.toBool();
        break;
    case OSCParameterType::Nil:
    case OSCParameterType::Impulse:
        break;
    case OSCParameterType::Custom:
        if (absent) {
            // An absent value leaves the custom tag as a single NUL character with no bytes.
            InternalCustomType = QString(QChar(0));
        } else {
            if (value.typeId() != QMetaType::QByteArray)
                throw OSCConversionError("a custom value must be a byte block");
            setCustomValue(QString(QChar(0)), value.toByteArray());
        }
        break;
    // A type value outside the enum turns the argument into Nil.
    default:
        InternalType = OSCParameterType::Nil;
        break;
    }
}

char OSCParameter::tagLetter() const
{
    // Custom returns 0 so that TypeTag falls back to InternalCustomType. A value outside the enum
    // gives 'N'.
    switch (InternalType) {
    case OSCParameterType::Int32:
        return 'i';
    case OSCParameterType::Float:
        return 'f';
    case OSCParameterType::String:
        return 's';
    case OSCParameterType::Blob:
        return 'b';
    case OSCParameterType::Int64:
        return 'h';
    case OSCParameterType::TimeTag:
        return 't';
    case OSCParameterType::Double:
        return 'd';
    case OSCParameterType::Symbol:
        return 'S';
    case OSCParameterType::Character:
        return 'c';
    case OSCParameterType::Color:
        return 'r';
    case OSCParameterType::MIDI:
        return 'm';
    case OSCParameterType::Boolean:
        return InternalBoolean ? 'T' : 'F';
    case OSCParameterType::Nil:
        return 'N';
    case OSCParameterType::Impulse:
        return 'I';
    case OSCParameterType::Custom:
        return 0;
    }
    return 'N';
}

QString OSCParameter::TypeTag() const
{
    const char letter = tagLetter();
    return letter ? QString(QLatin1Char(letter)) : InternalCustomType;
}

void OSCParameter::setTypeTag(const QString &tag)
{
    // A missing field becomes 4 zero bytes, so every branch has bytes to reshape. old is a copy
    // because the stores below overwrite RawData.
    if (!RawData)
        storeZeros(RawData, 4);
    const QByteArray old = RawData.value();
    // Only the first character selects the type. An empty tag reaches default and becomes Custom
    // with an empty InternalCustomType.
    const char16_t first = tag.isEmpty() ? 0 : tag.at(0).unicode();
    switch (first) {
    case u'f':
        InternalType = OSCParameterType::Float;
        RawData = Conform(old, 4);
        return;
    case u'i':
        InternalType = OSCParameterType::Int32;
        RawData = Conform(old, 4);
        return;
    case u's':
        InternalType = OSCParameterType::String;
        storeAligned(RawData, old, true);
        return;
    case u'b':
        // Retagging a blob as a blob keeps its bytes. Any other field becomes the blob's payload
        // behind a new count.
        if (InternalType != OSCParameterType::Blob)
            storeBlob(RawData, old);
        InternalType = OSCParameterType::Blob;
        return;
    case u'h':
        InternalType = OSCParameterType::Int64;
        RawData = Conform(old, 8);
        return;
    case u't':
        InternalType = OSCParameterType::TimeTag;
        RawData = Conform(old, 8);
        return;
    case u'd':
        InternalType = OSCParameterType::Double;
        RawData = Conform(old, 8);
        return;
    case u'S':
        InternalType = OSCParameterType::Symbol;
        storeAligned(RawData, old, true);
        return;
    case u'c':
        InternalType = OSCParameterType::Character;
        // Only the first old byte is kept as the character, padded with zeros to 4 bytes.
        storeField(RawData, 0, QByteArrayView(old).first(std::min<qsizetype>(old.size(), 1)), 4);
        return;
    case u'r':
        InternalType = OSCParameterType::Color;
        RawData = Conform(old, 4);
        return;
    case u'm':
        InternalType = OSCParameterType::MIDI;
        RawData = Conform(old, 4);
        return;
    // Tags that carry no data drop RawData.
    case u'T':
        InternalType = OSCParameterType::Boolean;
        InternalBoolean = true;
        RawData.reset();
        return;
    case u'F':
        InternalType = OSCParameterType::Boolean;
        InternalBoolean = false;
        RawData.reset();
        return;
    case u'N':
        InternalType = OSCParameterType::Nil;
        RawData.reset();
        return;
    case u'I':
        InternalType = OSCParameterType::Impulse;
        RawData.reset();
        return;
    default:
        InternalType = OSCParameterType::Custom;
        InternalCustomType = tag;
        // An unknown letter keeps the old bytes, padded to 4 but without an added NUL.
        storeAligned(RawData, old, false);
        return;
    }
}

void OSCParameter::setCustomValue(const QString &tag, const std::optional<QByteArray> &data)
{
    // Only the first character of tag is kept. Absent or empty data leaves RawData empty.
    InternalCustomType = tag.left(1);
    RawData.reset();
    if (!data || data->isEmpty())
        return;
    storeAligned(RawData, *data, false);
}

bool OSCParameter::IsNumeric() const
{
    switch (InternalType) {
    case OSCParameterType::Int32:
    case OSCParameterType::Float:
    case OSCParameterType::Int64:
    case OSCParameterType::Double:
        return true;
    default:
        return false;
    }
}

double OSCParameter::NumberValue() const
{
    // Non-numeric types give 0. An Int64 beyond 2^53 in magnitude may lose precision as a double.
    switch (InternalType) {
    case OSCParameterType::Int32:
        return Int32Value();
    case OSCParameterType::Float:
        return FloatValue();
    case OSCParameterType::Int64:
        return static_cast<double>(Int64Value());
    case OSCParameterType::Double:
        return DoubleValue();
    default:
        return 0;
    }
}

float OSCParameter::FloatValue() const
{
    return readBigEndian<float>(RawData);
}
void OSCParameter::setFloatValue(float value)
{
    InternalType = OSCParameterType::Float;
    storeBigEndian(RawData, value);
}

qint32 OSCParameter::Int32Value() const
{
    return readBigEndian<qint32>(RawData);
}
void OSCParameter::setInt32Value(qint32 value)
{
    InternalType = OSCParameterType::Int32;
    storeBigEndian(RawData, value);
}

quint32 OSCParameter::uInt32Value() const
{
    return readBigEndian<quint32>(RawData);
}
void OSCParameter::setUInt32Value(quint32 value)
{
    InternalType = OSCParameterType::Int32;
    storeBigEndian(RawData, value);
}

QString OSCParameter::StringValue() const
{
    // Returns an empty QString when there is no field; otherwise the UTF-8 bytes up to the first
    // NUL.
    return RawData ? QString::fromUtf8(beforeFirstZero(RawData.view())) : QString();
}
void OSCParameter::setStringValue(const QString &value)
{
    InternalType = OSCParameterType::String;
    storeText(RawData, value, true);
}
void OSCParameter::setStringValue(const QByteArray &bytes)
{
    InternalType = OSCParameterType::String;
    storeAligned(RawData, bytes, true);
}

QByteArray OSCParameter::BlobValue() const
{
    const QByteArrayView b = RawData.view();
    if (b.size() < 4)
        return {};
    const qint32 count = qFromBigEndian<qint32>(b.data());
    // The count is checked against the stored bytes, so a negative or oversized count gives an
    // empty block instead of reading past the end.
    if (count < 0 || count > b.size() - 4)
        return {};
    return b.sliced(4, count).toByteArray();
}
void OSCParameter::setBlobValue(const QByteArray &bytes)
{
    InternalType = OSCParameterType::Blob;
    storeBlob(RawData, bytes);
}

qint64 OSCParameter::Int64Value() const
{
    return readBigEndian<qint64>(RawData);
}
void OSCParameter::setInt64Value(qint64 value)
{
    InternalType = OSCParameterType::Int64;
    storeBigEndian(RawData, value);
}

quint64 OSCParameter::uInt64Value() const
{
    return readBigEndian<quint64>(RawData);
}
void OSCParameter::setUInt64Value(quint64 value)
{
    InternalType = OSCParameterType::Int64;
    storeBigEndian(RawData, value);
}

OSCTimeTag OSCParameter::TimeTagValue() const
{
    // Unlike the other getters, a missing field throws here instead of giving a default.
    if (!RawData)
        throw NilObjectException("the argument holds no time tag");
    const QByteArrayView raw = RawData.view();
    // fromRawData wraps the stored bytes for the constructor call instead of copying them.
    return OSCTimeTag(QByteArray::fromRawData(raw.data(), raw.size()));
}
void OSCParameter::setTimeTagValue(const OSCTimeTag &value)
{
    InternalType = OSCParameterType::TimeTag;
    value.writeBundleValue(RawData.allocate(8));
}

double OSCParameter::DoubleValue() const
{
    return readBigEndian<double>(RawData);
}
void OSCParameter::setDoubleValue(double value)
{
    InternalType = OSCParameterType::Double;
    storeBigEndian(RawData, value);
}

QString OSCParameter::SymbolValue() const
{
    return StringValue();
}
void OSCParameter::setSymbolValue(const QString &value)
{
    InternalType = OSCParameterType::Symbol;
    storeText(RawData, value, true);
}
void OSCParameter::setSymbolValue(const QByteArray &bytes)
{
    InternalType = OSCParameterType::Symbol;
    storeAligned(RawData, bytes, true);
}

QString OSCParameter::CharacterValue() const
{
    // A character whose UTF-8 form fills all 4 bytes has no NUL and ends at the end of the field.
    return StringValue();
}
void OSCParameter::setCharacterValue(const QString &value)
{
    InternalType = OSCParameterType::Character;
    storeCharacter(RawData, firstCharacterUtf8(value));
}

quint32 OSCParameter::ColorValue() const
{
    const QByteArrayView raw = RawData.view();
    if (raw.size() < 4)
        return 0;
    const auto *b = reinterpret_cast<const quint8 *>(raw.data());
    // The stored bytes are reassembled in the order storeColor laid them out.
    return (quint32(b[3]) << 24) | (quint32(b[0]) << 16) | (quint32(b[1]) << 8) | quint32(b[2]);
}
void OSCParameter::setColorValue(quint32 color)
{
    InternalType = OSCParameterType::Color;
    storeColor(RawData, color);
}

std::optional<OSCMIDI> OSCParameter::MIDIValue() const
{
    // Returns nullopt only when no field is stored. A field shorter than 4 bytes gives an all-zero
    // OSCMIDI.
    if (!RawData)
        return std::nullopt;
    const QByteArrayView raw = RawData.view();
    return OSCMIDI(QByteArray::fromRawData(raw.data(), raw.size()));
}
void OSCParameter::setMIDIValue(const std::optional<OSCMIDI> &value)
{
    // An empty optional leaves the argument unchanged, its type included.
    if (!value)
        return;
    InternalType = OSCParameterType::MIDI;
    RawData = value->RawData();
}

void OSCParameter::setBooleanValue(bool value)
{
    InternalType = OSCParameterType::Boolean;
    InternalBoolean = value;
    RawData.reset();
}

} // namespace PelkoOSC
