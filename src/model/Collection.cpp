/*
 * Writes curves into a versioned collection object and reads one back: CheckCollection sorts a
 * file into a status, ReadCollection builds curves from a file that passes while counting the
 * entries that fail, and CollectionMessage gives user text for two statuses.
 */
#include "model/Collection.h"

#include "model/cCurve.h"

#include <QJsonArray>

namespace {

Json::Object collectionOf(const Json::Array &entries)
{
    Json::Object o;
    o.insert(QStringLiteral("object"), QStringLiteral("FlexigraphCollection"));
    o.insert(QStringLiteral("version"), 1.0);
    o.insert(QStringLiteral("collection"), entries);
    return o;
}

} // namespace

Json::Object CreateFileStructure(const QList<std::shared_ptr<cCurve>> &curves)
{
    Json::Array entries;
    for (const auto &c : curves) {
        // Null pointers are skipped, so the array can be shorter than the input list.
        if (c)
            entries.append(c->AsJSON());
    }
    return collectionOf(entries);
}

Json::Object CreateFileStructure(const QList<const cCurve *> &curves)
{
    Json::Array entries;
    for (const cCurve *c : curves) {
        if (c)
            entries.append(c->AsJSON());
    }
    return collectionOf(entries);
}

CollectionRead::Status CheckCollection(const QJsonObject &j)
{
    using Status = CollectionRead::Status;
    const QJsonValue object = j.value(QLatin1String("object"));
    if (!object.isString())
        return Status::Malformed;
    if (object.toString() != QLatin1String("FlexigraphCollection"))
        return Status::NotCollection;
    const QJsonValue version = j.value(QLatin1String("version"));
    if (!version.isDouble())
        return Status::Malformed;
    // Any version up to 1.0 is accepted, lower ones included; 1.5, for example, gives
    // NewerVersion.
    if (version.toDouble() > 1.0)
        return Status::NewerVersion;
    const QJsonValue collection = j.value(QLatin1String("collection"));
    // A collection that is an object rather than an array is reported as Damaged, apart from the
    // other shapes that count as Malformed.
    if (collection.isObject())
        return Status::Damaged;
    if (!collection.isArray())
        return Status::Malformed;
    // An element that is not even an object or array is a broken file, not a curve that did not read.
    const QJsonArray entries = collection.toArray();
    for (const QJsonValue &e : entries) {
        if (!e.isObject() && !e.isArray())
            return Status::Malformed;
    }
    return Status::Ok;
}

CollectionRead ReadCollection(const QJsonObject &j)
{
    CollectionRead r;
    r.status = CheckCollection(j);
    if (r.status != CollectionRead::Status::Ok)
        return r;
    const QJsonArray entries = j.value(QLatin1String("collection")).toArray();
    // The entries count includes every element, while positions records the index of each curve
    // that read; with three elements where the second fails, positions holds 0 and 2 and
    // unreadable is 1.
    r.entries = entries.size();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto c = std::make_shared<cCurve>();
        if (c->CreateFromJSON(entries.at(i))) {
            r.curves.append(std::move(c));
            r.positions.append(i);
        } else {
            ++r.unreadable;
        }
    }
    return r;
}

QString CollectionMessage(CollectionRead::Status status)
{
    switch (status) {
    case CollectionRead::Status::NewerVersion:
        return QStringLiteral("This file was made with a newer version of flexigraph.");
    case CollectionRead::Status::Damaged:
        return QStringLiteral("This file's array structure appears to be damaged.");
    // Every other status gets an empty string.
    default:
        return {};
    }
}
