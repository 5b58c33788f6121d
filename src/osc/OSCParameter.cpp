#include "osc/OSCParameter.h"

#include "osc/OSCAlign.h"
#include "osc/OSCErrors.h"

#include <QtEndian>
#include <cstring>

namespace PelkoOSC {

namespace {

QByteArray numberBlock(qsizetype size)
{
    return QByteArray(size, '\0');
}

template <typename T>
QByteArray bigEndianBytes(T value)
{
    QByteArray out = numberBlock(sizeof(T));
    qToBigEndian(value, out.data());
    return out;
}

template <typename T>
T readBigEndian(const std::optional<QByteArray> &raw)
{
    if (!raw || raw->size() < static_cast<qsizetype>(sizeof(T)))
        return T{};
    return qFromBigEndian<T>(raw->constData());
}

QByteArray beforeFirstZero(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

QByteArray blobLayout(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 8);
    out.append(bigEndianBytes<qint32>(static_cast<qint32>(bytes.size())));
    out.append(Align32Bit(bytes, false));
    return out;
}

// The character's bytes, a NUL when they leave room for one, NULs to 4 bytes. A character whose
// UTF-8 form takes all 4 bytes is stored without the NUL; the text getters stop at the end.
QByteArray characterLayout(const QByteArray &charBytes)
{
    QByteArray out(4, '\0');
    std::memcpy(out.data(), charBytes.constData(), std::min<qsizetype>(charBytes.size(), 4));
    return out;
}

QByteArray firstCharacterUtf8(const QString &text)
{
    if (text.isEmpty())
        return {};
    const qsizetype len =
        (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) ? 2 : 1;
    return text.left(len).toUtf8();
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

} // namespace

OSCParameter::OSCParameter() = default;

OSCParameter::OSCParameter(OSCParameterType type, const QVariant &value)
{
    InternalType = type;
    RawData = numberBlock(4);
    const bool absent = !value.isValid();
    switch (type) {
    case OSCParameterType::Int32:
        if (!absent)
            RawData = bigEndianBytes<qint32>(
                static_cast<qint32>(static_cast<quint32>(variantInt64(value))));
        break;
    case OSCParameterType::Float:
        if (!absent)
            RawData = bigEndianBytes<float>(static_cast<float>(variantDouble(value)));
        break;
    case OSCParameterType::String:
    case OSCParameterType::Symbol:
        RawData = Align32Bit(absent ? QByteArray() : variantBytes(value), true);
        break;
    case OSCParameterType::Blob:
        RawData = blobLayout(absent ? QByteArray() : variantBytes(value));
        break;
    case OSCParameterType::Int64:
        RawData = absent ? numberBlock(8) : bigEndianBytes<qint64>(variantInt64(value));
        break;
    case OSCParameterType::TimeTag:
        if (!absent && value.metaType() == QMetaType::fromType<OSCTimeTag>())
            RawData = value.value<OSCTimeTag>().BundleValue();
        else
            RawData = OSCTimeTag().BundleValue();
        break;
    case OSCParameterType::Double:
        RawData = absent ? numberBlock(8) : bigEndianBytes<double>(variantDouble(value));
        break;
    case OSCParameterType::Character:
        if (!absent) {
            if (!value.canConvert<QString>())
                throw OSCConversionError("value cannot be converted to text");
            RawData = characterLayout(firstCharacterUtf8(value.toString()));
        }
        break;
    case OSCParameterType::Color:
        if (!absent) {
            const quint32 k = static_cast<quint32>(variantInt64(value));
            QByteArray &b = *RawData;
            b[0] = static_cast<char>((k >> 16) & 255);
            b[1] = static_cast<char>((k >> 8) & 255);
            b[2] = static_cast<char>(k & 255);
            b[3] = static_cast<char>(k >> 24);
        }
        break;
    case OSCParameterType::MIDI:
        if (!absent && value.metaType() == QMetaType::fromType<OSCMIDI>())
            RawData = value.value<OSCMIDI>().RawData();
        break;
    case OSCParameterType::Boolean:
        RawData.reset();
        InternalBoolean = absent ? false : value.toBool();
        break;
    case OSCParameterType::Nil:
    case OSCParameterType::Impulse:
        RawData.reset();
        break;
    case OSCParameterType::Custom:
        if (absent) {
            RawData.reset();
            InternalCustomType = QString(QChar(0));
        } else {
            if (value.typeId() != QMetaType::QByteArray)
                throw OSCConversionError("a custom value must be a byte block");
            setCustomValue(QString(QChar(0)), value.toByteArray());
        }
        break;
    default:
        InternalType = OSCParameterType::Nil;
        RawData.reset();
        break;
    }
}

char OSCParameter::tagLetter() const
{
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
    if (!RawData)
        RawData = numberBlock(4);
    const QByteArray old = *RawData;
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
        RawData = Align32Bit(old, true);
        return;
    case u'b':
        if (InternalType != OSCParameterType::Blob)
            RawData = blobLayout(old);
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
        RawData = Align32Bit(old, true);
        return;
    case u'c': {
        InternalType = OSCParameterType::Character;
        QByteArray c(4, '\0');
        if (!old.isEmpty())
            c[0] = old[0];
        RawData = c;
        return;
    }
    case u'r':
        InternalType = OSCParameterType::Color;
        RawData = Conform(old, 4);
        return;
    case u'm':
        InternalType = OSCParameterType::MIDI;
        RawData = Conform(old, 4);
        return;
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
        RawData = Align32Bit(old, false);
        return;
    }
}

void OSCParameter::setCustomValue(const QString &tag, const std::optional<QByteArray> &data)
{
    InternalCustomType = tag.left(1);
    RawData.reset();
    if (!data || data->isEmpty())
        return;
    RawData = Align32Bit(*data, false);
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
    RawData = bigEndianBytes(value);
}

qint32 OSCParameter::Int32Value() const
{
    return readBigEndian<qint32>(RawData);
}
void OSCParameter::setInt32Value(qint32 value)
{
    InternalType = OSCParameterType::Int32;
    RawData = bigEndianBytes(value);
}

quint32 OSCParameter::uInt32Value() const
{
    return readBigEndian<quint32>(RawData);
}
void OSCParameter::setUInt32Value(quint32 value)
{
    InternalType = OSCParameterType::Int32;
    RawData = bigEndianBytes(value);
}

QString OSCParameter::StringValue() const
{
    return RawData ? QString::fromUtf8(beforeFirstZero(*RawData)) : QString();
}
void OSCParameter::setStringValue(const QString &value)
{
    setStringValue(value.toUtf8());
}
void OSCParameter::setStringValue(const QByteArray &bytes)
{
    InternalType = OSCParameterType::String;
    RawData = Align32Bit(bytes, true);
}

QByteArray OSCParameter::BlobValue() const
{
    if (!RawData || RawData->size() < 4)
        return {};
    const qint32 count = qFromBigEndian<qint32>(RawData->constData());
    if (count < 0 || count > RawData->size() - 4)
        return {};
    return RawData->mid(4, count);
}
void OSCParameter::setBlobValue(const QByteArray &bytes)
{
    InternalType = OSCParameterType::Blob;
    RawData = blobLayout(bytes);
}

qint64 OSCParameter::Int64Value() const
{
    return readBigEndian<qint64>(RawData);
}
void OSCParameter::setInt64Value(qint64 value)
{
    InternalType = OSCParameterType::Int64;
    RawData = bigEndianBytes(value);
}

quint64 OSCParameter::uInt64Value() const
{
    return readBigEndian<quint64>(RawData);
}
void OSCParameter::setUInt64Value(quint64 value)
{
    InternalType = OSCParameterType::Int64;
    RawData = bigEndianBytes(value);
}

OSCTimeTag OSCParameter::TimeTagValue() const
{
    if (!RawData)
        throw NilObjectException("the argument holds no time tag");
    return OSCTimeTag(*RawData);
}
void OSCParameter::setTimeTagValue(const OSCTimeTag &value)
{
    InternalType = OSCParameterType::TimeTag;
    RawData = value.BundleValue();
}

double OSCParameter::DoubleValue() const
{
    return readBigEndian<double>(RawData);
}
void OSCParameter::setDoubleValue(double value)
{
    InternalType = OSCParameterType::Double;
    RawData = bigEndianBytes(value);
}

QString OSCParameter::SymbolValue() const
{
    return StringValue();
}
void OSCParameter::setSymbolValue(const QString &value)
{
    setSymbolValue(value.toUtf8());
}
void OSCParameter::setSymbolValue(const QByteArray &bytes)
{
    InternalType = OSCParameterType::Symbol;
    RawData = Align32Bit(bytes, true);
}

QString OSCParameter::CharacterValue() const
{
    return StringValue();
}
void OSCParameter::setCharacterValue(const QString &value)
{
    InternalType = OSCParameterType::Character;
    RawData = characterLayout(firstCharacterUtf8(value));
}

quint32 OSCParameter::ColorValue() const
{
    if (!RawData || RawData->size() < 4)
        return 0;
    const auto *b = reinterpret_cast<const quint8 *>(RawData->constData());
    return (quint32(b[3]) << 24) | (quint32(b[0]) << 16) | (quint32(b[1]) << 8) | quint32(b[2]);
}
void OSCParameter::setColorValue(quint32 color)
{
    InternalType = OSCParameterType::Color;
    QByteArray b(4, '\0');
    b[0] = static_cast<char>((color >> 16) & 255);
    b[1] = static_cast<char>((color >> 8) & 255);
    b[2] = static_cast<char>(color & 255);
    b[3] = static_cast<char>(color >> 24);
    RawData = b;
}

std::optional<OSCMIDI> OSCParameter::MIDIValue() const
{
    if (!RawData)
        return std::nullopt;
    return OSCMIDI(*RawData);
}
void OSCParameter::setMIDIValue(const std::optional<OSCMIDI> &value)
{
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

OSCParameter MakeWireParameter(OSCParameterType type, QByteArray raw)
{
    OSCParameter p;
    p.InternalType = type;
    p.RawData = std::move(raw);
    return p;
}

OSCParameter MakeBooleanParameter(bool value)
{
    OSCParameter p;
    p.setBooleanValue(value);
    return p;
}

} // namespace PelkoOSC
