#pragma once
// A collection file read so that it can be written back with a curve merged in: every entry in
// file order, each as the curve it reads as, or, when it does not read as a curve, as it stood,
// so writing the collection back loses nothing. Used by the window's Save in the "group" format
// and by Save Curve Into.

#include "model/Collection.h"
#include "model/Json.h"

#include <QJsonValue>
#include <QList>

#include <memory>

class cCurve;

struct CollectionContent
{
    struct Entry
    {
        std::shared_ptr<cCurve> curve; // null when the entry does not read as a curve
        QJsonValue raw;                // the entry as it stands in the file
    };

    // As ReadCollection gives it; entries are filled only with Ok.
    CollectionRead::Status status = CollectionRead::Status::Ok;
    QList<Entry> entries;

    // The entries that read as curves.
    qsizetype curveCount() const;
};

CollectionContent ReadCollectionContent(const QJsonObject &root);

// The collection object of the given entries, in order, laid out as the collection builder lays
// out every collection.
Json::Object CollectionOfEntries(const Json::Array &entries);
