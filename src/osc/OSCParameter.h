#pragma once

#include "osc/OSCMIDI.h"
#include "osc/OSCRawData.h"
#include "osc/OSCTimeTag.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace PelkoOSC {

enum class OSCParameterType : qint64 {
    Int32 = 1,
    Float = 2,
    String = 3,
    Blob = 4,
    Int64 = 5,
    TimeTag = 6,
    Double = 7,
    Symbol = 8,
    Character = 9,
    Color = 10,
    MIDI = 11,
    Boolean = 12,
    Nil = 13,
    Impulse = 14,
    Custom = 15,
};

// One typed OSC argument, kept in its wire form: RawData holds exactly the bytes that follow the
// type-tag string in an encoded message (none for Boolean, Nil and Impulse). The typed getters
// reinterpret those bytes whatever the type is; the setters replace type and bytes together.
// Colours are 0xAARRGGBB values whose alpha byte is the transparency (0 opaque, 255 invisible).
// Small values live inside the argument (OSCRawData), so numbers and short texts cost no heap.
class OSCParameter
{
public:
    // A Nil argument.
    OSCParameter();
    // An argument of the given type built from value; an invalid QVariant is the absent value.
    // A value that cannot be converted to what the type needs throws OSCConversionError. A type
    // number outside 1 to 15 gives a Nil argument.
    explicit OSCParameter(OSCParameterType type, const QVariant &value = QVariant());

    OSCParameterType Type() const { return InternalType; }

    QString TypeTag() const;
    // Changes the type by the first character of tag and lays the old bytes out for it, without
    // converting the value; a tag that is none of the fifteen letters makes a Custom argument.
    void setTypeTag(const QString &tag);

    // Stores the first character of tag as the custom tag and data, filled with zero bytes to a
    // multiple of 4, as RawData. Leaves the type as it is.
    void setCustomValue(const QString &tag, const std::optional<QByteArray> &data);

    bool IsNumeric() const;
    // Int32, Float, Int64 and Double read as a number; every other type gives 0.
    double NumberValue() const;

    float FloatValue() const;
    void setFloatValue(float value);
    qint32 Int32Value() const;
    void setInt32Value(qint32 value);
    // The bytes up to the first zero byte (all of them when there is none), read as UTF-8.
    QString StringValue() const;
    void setStringValue(const QString &value);
    void setStringValue(const QByteArray &bytes);
    QByteArray BlobValue() const;
    void setBlobValue(const QByteArray &bytes);
    qint64 Int64Value() const;
    void setInt64Value(qint64 value);
    // Throws NilObjectException when the argument holds no bytes.
    OSCTimeTag TimeTagValue() const;
    void setTimeTagValue(const OSCTimeTag &value);
    double DoubleValue() const;
    void setDoubleValue(double value);
    QString SymbolValue() const;
    void setSymbolValue(const QString &value);
    void setSymbolValue(const QByteArray &bytes);
    QString CharacterValue() const;
    void setCharacterValue(const QString &value);
    quint32 ColorValue() const;
    void setColorValue(quint32 color);
    // Absent when the argument holds no bytes.
    std::optional<OSCMIDI> MIDIValue() const;
    // An absent value changes nothing.
    void setMIDIValue(const std::optional<OSCMIDI> &value);
    bool BooleanValue() const { return InternalBoolean; }
    void setBooleanValue(bool value);
    quint32 uInt32Value() const;
    void setUInt32Value(quint32 value);
    quint64 uInt64Value() const;
    void setUInt64Value(quint64 value);

    // The argument's data bytes; absent for an argument without data.
    OSCRawData RawData;

private:
    // The decoder lays received bytes straight into arguments it makes in place.
    friend struct WireArgument;
    friend class OSCMethod;

    // The tag letter of the standard types, or 0 for Custom.
    char tagLetter() const;

    OSCParameterType InternalType = OSCParameterType::Nil;
    bool InternalBoolean = false;
    QString InternalCustomType;
};

} // namespace PelkoOSC
