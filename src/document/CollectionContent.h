#pragma once
// A collection file read so that it can be written back with a curve merged in: every entry in
// file order, each with the curve it reads as (if it does) and its own text in the file. Writing
// the collection back puts only the merged curve in the writer's words; every other entry goes
// back as its own text, byte for byte, so that nothing of it is lost: members this program does not
// know (a later release's), numbers it would write otherwise (1.0, 4.75 as an id, integers beyond
// a double's precision), entries that do not read as curves. The collection object's own members
// besides "object", "version" and "collection" (a later release's "meta", say) go back the same
// way. Used by the window's Save in the "group" format and by Save Curve Into.
//
// A window that belongs to a collection knows its entry by the entry's place in the array and by
// the curve's text there (entryText), as the window last read or wrote them. Other windows saving
// into the same file can move an entry (an entry before it is taken out) or replace it; find()
// looks at the place first, then for the text anywhere, so it follows the first and notices the
// second.

#include "model/Collection.h"
#include "model/Json.h"
#include "model/JsonSource.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class cCurve;

struct CollectionContent
{
    struct Entry
    {
        std::shared_ptr<cCurve> curve; // null when the entry does not read as a curve
        QByteArray source;             // the entry's text as it stands in the file
        QString text;                  // the curve's entryText; empty when it is no curve
    };

    // As ReadCollection gives it; entries and members are filled only with Ok.
    CollectionRead::Status status = CollectionRead::Status::Ok;
    QList<Entry> entries;
    // The collection object's members other than the three the collection builder writes, in
    // file order, each with its value's own text.
    QList<Json::MemberSource> members;

    // The entry that the file's element `raw`, whose text in the file is `source`, makes.
    static Entry entryOf(const QJsonValue &raw, const QByteArray &source);
    // What a file's bytes hold as curves: a single curve as one entry, a collection's entries;
    // nothing for anything else (text that is no JSON, a newer or damaged collection).
    static CollectionContent ofFile(const QByteArray &bytes);
    // The text by which an entry holding this curve object is known once it is written to a file
    // and read back: the curve read from it, written as the curve writes itself. Empty when the
    // object does not read as a curve or holds a number that cannot be written.
    static QString entryText(const Json::Object &curve);
    static QString entryText(const QJsonValue &curve);

    // The entries that read as curves.
    qsizetype curveCount() const;

    // The entry known by its place and text: the one at `index` when it still holds `text`, else
    // the first that does; -1 when no entry does (it was replaced, or the window never had one).
    qsizetype find(qsizetype index, const QString &text) const;

    // A collection object, laid out as the collection builder lays out every collection, with the
    // entries besides the merged curve as their own text, and the place in its array where the
    // merged curve stands.
    struct Merged
    {
        Json::Object collection;
        qsizetype index = -1;
    };
    // The function asked, in file order, about each curve that the merged curve would replace
    // besides the caller's own entry; false stops the merge (nothing is written).
    using ReplaceQuestion = std::function<bool(const cCurve &old)>;

    // Save Into: `mine` in place of every entry that is a curve of its number, or appended when
    // none is; every other entry as it stood.
    // `replace`, when given, is asked about each curve of that number in file order. The index
    // is that of the first entry replaced, or of the appended curve.
    std::optional<Merged> withCurve(const cCurve &mine,
                                    const ReplaceQuestion &replace = nullptr) const;

    // A window's Save into its collection: `mine` replaces the window's own entry `own` (-1 for
    // none). Only a number that another entry holds is asked about: when `own` has the same
    // number as `mine`, nothing is asked and the other entries of that number stay. Otherwise each
    // other curve of the number is asked about; the curve takes the place of the first of them,
    // and the others asked about and the window's own entry are taken out, so the curve stands in
    // the file once. With no such curve the curve stays in its own place, or is appended when
    // the window has none.
    std::optional<Merged> withCurveAt(qsizetype own, const cCurve &mine,
                                      const ReplaceQuestion &replace) const;
};

// The entries of the collection `root`, parsed from `text`.
CollectionContent ReadCollectionContent(const QJsonObject &root, const QByteArray &text);
