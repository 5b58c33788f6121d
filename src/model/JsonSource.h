#pragma once
// Where values stand in JSON text, so that a value can be written back exactly as it stood: its
// own bytes, whatever members, numbers or layout it holds that a reader would not keep.
//
// Both functions take text that QJsonDocument has read as a whole (the caller parsed it first),
// and find the values QJsonDocument finds: a byte-order mark and the blanks around a value are no
// part of it, a member is known by the name QJsonObject::value finds it under (a name that
// starts with a byte-order mark keeps it), and of a member named twice in one object the last
// counts.

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace Json {

// The top-level value's own text.
QByteArray valueSource(const QByteArray &text);

// What the reader reads from one value's own text (as an array's element, so that any value
// reads, not only an object or an array); undefined when the text is no JSON value.
QJsonValue readValue(const QByteArray &source);

// The text of each element, in order, of the array that the top-level object's member `key`
// holds. Nothing when the top level is no object or that member is missing or no array.
std::optional<QList<QByteArray>> arrayElementSources(const QByteArray &text, const QString &key);

// The top-level object's members in the order they stand, each its name as the reader keys it
// and its value's own text. A name given twice is listed once, where it first stands, with the
// last value, as the reader keeps it. Nothing when the top level is no object.
struct MemberSource
{
    QString name;
    QByteArray value;
};
std::optional<QList<MemberSource>> memberSources(const QByteArray &text);

} // namespace Json
