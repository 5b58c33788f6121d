#pragma once
// A collection file read so that it can be written back with a curve merged in: every entry in
// file order, each as the curve it reads as, or, when it does not read as a curve, as it stood,
// so writing the collection back loses nothing. Used by the window's Save in the "group" format
// and by Save Curve Into.

#include "model/Collection.h"
#include "model/Json.h"

#include <QJsonValue>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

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

    // The collection object, laid out as the collection builder lays out every collection, with
    // `mine` in place of every entry that is a curve of its number, or appended when none is;
    // the other curves as they write, the entries that are no curve as they stood. `replace`,
    // when given, is asked about each curve of that number in file order; nothing once it says no.
    std::optional<Json::Object>
    withCurve(const cCurve &mine,
              const std::function<bool(const cCurve &old)> &replace = nullptr) const;
};

CollectionContent ReadCollectionContent(const QJsonObject &root);
