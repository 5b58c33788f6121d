#pragma once
// The one writer of JSON text in Flexigraph. Every text that is saved, exported, copied or compared
// comes from here, so two writes of the same value always give the same bytes.
//
// Layout of Indented text: an object or array with members opens with its bracket and a line end,
// each member stands on its own line indented two spaces deeper than the line the bracket opened
// on, and the closing bracket is indented like that line; "name":value with no blank around the
// colon; "{}" and "[]" for empty ones; a line feed as line end; nothing after the final bracket.
// Compact text has no whitespace at all.
//
// Numbers: an Integer in plain decimal; a Decimal in the shortest form that reads back to the same
// double, never with an exponent, always with a point and a digit on each side of it, rounded to at
// most 15 digits after the point (1.0, 0.2, 480.0, -0.5). NaN and infinity cannot be written: a
// value holding one gives no text at all (std::nullopt).
//
// A Verbatim value is written as its own text, whatever the format: inside Indented text it starts
// where any element starts, and its own line breaks and blanks stay as they are.
//
// Strings: \" \\ \/ \b \f \n \r \t, other control characters as \u00XX, a UTF-16 surrogate without
// its partner as its own \uXXXX escape (it has no UTF-8 form); everything else as UTF-8.

#include "model/Json.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace Json {

enum class Format { Indented, Compact };

// UTF-8 text of the value, or nullopt when it holds a number that is not finite.
std::optional<QByteArray> write(const Value &v, Format format = Format::Indented);
std::optional<QByteArray> write(const Object &o, Format format = Format::Indented);
// The same for a parsed Qt value (numbers Qt holds as integers are written as integers).
std::optional<QByteArray> write(const QJsonValue &v, Format format = Format::Indented);

// As write(), as a QString.
std::optional<QString> text(const Value &v, Format format = Format::Indented);
std::optional<QString> text(const Object &o, Format format = Format::Indented);

// The decimal number format above; nullopt for NaN and infinity.
std::optional<QByteArray> formatDecimal(double d);

} // namespace Json
