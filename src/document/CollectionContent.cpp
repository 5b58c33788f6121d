/*
 * Reads a collection file into entries that each keep their own text from the file, and builds a
 * new collection object with one curve put in. ofFile takes a lone curve as a single entry; a
 * collection goes through ReadCollectionContent, which checks that the text slices of every array
 * element and member read as the parsed root does, so that untouched entries and other members can
 * be copied back as they stand. Each Entry holds the curve read from its JSON (null when it does
 * not read), its source bytes and the text find() matches by. withCurve and withCurveAt build the
 * merged object from those sources plus the given curve, ask the ReplaceQuestion before an entry
 * of the same id goes, and report where the curve landed.
 */
#include "document/CollectionContent.h"

#include "model/JsonSource.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// Starts from the structure made for no curves, then sets "collection" to the merged array and
// adds each kept member's text unchanged; the members the builder sets are never in `members`, so
// none of them is overwritten here.
Json::Object collectionOf(const Json::Array &merged, const QList<Json::MemberSource> &members)
{
    Json::Object o = CreateFileStructure(QList<const cCurve *>{});
    o.insert(QStringLiteral("collection"), merged);
    for (const Json::MemberSource &m : members)
        o.insert(m.name, Json::Verbatim{m.value});
    return o;
}

// The members the builder sets itself: their text in the file is only required to be there, never
// compared or copied back.
bool builderWrites(const QString &member)
{
    return member == QLatin1String("object") || member == QLatin1String("version")
        || member == QLatin1String("collection");
}

} // namespace

// A curve that does not read gets a null curve and an empty text, but keeps its source, so a save
// still copies it through.
CollectionContent::Entry CollectionContent::entryOf(const QJsonValue &raw, const QByteArray &source)
{
    Entry e{std::make_shared<cCurve>(), source, QString()};
    if (e.curve->CreateFromJSON(raw))
        e.text = Json::text(e.curve->AsJSON()).value_or(QString());
    else
        e.curve.reset();
    return e;
}

// The text of the curve as it reads and is written again; empty when it does not read.
QString CollectionContent::entryText(const QJsonValue &curve)
{
    return entryOf(curve, QByteArray()).text;
}

QString CollectionContent::entryText(const Json::Object &curve)
{
    // Through the text the file will hold: the writer rounds numbers that a curve may hold more
    // finely, and the entry is known by what is read back.
    const std::optional<QByteArray> written = Json::write(curve, Json::Format::Compact);
    if (!written)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(*written);
    return doc.isObject() ? entryText(QJsonValue(doc.object())) : QString();
}

qsizetype CollectionContent::curveCount() const
{
    return std::count_if(entries.cbegin(), entries.cend(),
                         [](const Entry &e) { return e.curve != nullptr; });
}

qsizetype CollectionContent::find(qsizetype index, const QString &text) const
{
    // An empty text matches nothing, so entries whose curve does not read are never found.
    if (text.isEmpty())
        return -1;
    // The entry at `index` is tried first, else the first equal text: for texts A, B, A, find(2,
    // "A") gives 2 and find(1, "A") gives 0.
    if (index >= 0 && index < entries.size() && entries.at(index).text == text)
        return index;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).text == text)
            return i;
    }
    return -1;
}

CollectionContent ReadCollectionContent(const QJsonObject &root, const QByteArray &text)
{
    CollectionContent content;
    // The reader decides whether this is a collection it can use at all.
    content.status = CheckCollection(root);
    if (content.status != CollectionRead::Status::Ok)
        return content;
    const QJsonArray array = root.value(QLatin1String("collection")).toArray();
    const std::optional<QList<QByteArray>> sources =
        Json::arrayElementSources(text, QStringLiteral("collection"));
    const std::optional<QList<Json::MemberSource>> members = Json::memberSources(text);
    // Both read the same text, and what goes back must be what the reader read: the entries the
    // user was shown, and every member under the name the reader finds it by, once. Should the
    // two ever disagree, nothing is written back from it: a save would put another member's
    // curves in place of those shown, or lose a member.
    const auto readAlike = [&] {
        if (!sources || !members || sources->size() != array.size()
            || members->size() != root.size())
            return false;
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (Json::readValue(sources->at(i)) != array.at(i))
                return false;
        }
        for (const Json::MemberSource &m : *members) {
            // A builder-written member must only be present, as its value is replaced on writing.
            if (!root.contains(m.name)
                || (!builderWrites(m.name) && Json::readValue(m.value) != root.value(m.name)))
                return false;
        }
        return true;
    };
    if (!readAlike()) {
        content.status = CollectionRead::Status::Malformed;
        return content;
    }
    for (const Json::MemberSource &m : *members) {
        if (!builderWrites(m.name))
            content.members.append(m);
    }
    for (qsizetype i = 0; i < array.size(); ++i)
        content.entries.append(CollectionContent::entryOf(array.at(i), sources->at(i)));
    return content;
}

CollectionContent CollectionContent::ofFile(const QByteArray &bytes)
{
    CollectionContent content;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return content;
    const QJsonObject root = doc.object();
    // A lone curve: one entry whose source is the whole value, with the status left as
    // constructed.
    if (root.value(QLatin1String("object")).toString() == QLatin1String("FlexigraphCurve")) {
        content.entries.append(entryOf(QJsonValue(root), Json::valueSource(bytes)));
        return content;
    }
    content = ReadCollectionContent(root, bytes);
    // Any status but Ok leaves no entries.
    if (content.status != CollectionRead::Status::Ok)
        content.entries.clear();
    return content;
}

std::optional<CollectionContent::Merged>
CollectionContent::withCurve(const cCurve &mine, const ReplaceQuestion &replace) const
{
    const Json::Object myJson = mine.AsJSON();
    Json::Array merged;
    qsizetype at = -1;
    for (const Entry &e : entries) {
        // Other ids and unreadable entries keep their file text; every entry of this id becomes
        // the curve, each after replace agrees. Ids 3, 5, 3 with a curve of id 3 give curve, 5,
        // curve, with `at` 0.
        if (!e.curve || e.curve->id != mine.id) {
            merged.append(Json::Verbatim{e.source});
        } else {
            if (replace && !replace(*e.curve))
                return std::nullopt;
            if (at < 0)
                at = merged.size();
            merged.append(myJson);
        }
    }
    // No entry had this id: the curve is appended and `at` is the old entry count.
    if (at < 0) {
        at = merged.size();
        merged.append(myJson);
    }
    return Merged{collectionOf(merged, members), at};
}

std::optional<CollectionContent::Merged>
CollectionContent::withCurveAt(qsizetype own, const cCurve &mine,
                               const ReplaceQuestion &replace) const
{
    // An index past the end or naming an unreadable entry counts as no own entry; a negative one
    // stays as it is.
    if (own >= entries.size() || (own >= 0 && !entries.at(own).curve))
        own = -1;
    // Keeping the number its entry has in the file takes nothing from the other entries of that
    // number, however many there are.
    const bool keepsItsNumber = own >= 0 && entries.at(own).curve->id == mine.id;
    QList<qsizetype> replaced;
    // Every other readable entry of this id goes, each after replace agrees; a refusal returns
    // nothing before anything is built.
    if (!keepsItsNumber) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Entry &e = entries.at(i);
            if (i == own || !e.curve || e.curve->id != mine.id)
                continue;
            if (replace && !replace(*e.curve))
                return std::nullopt;
            replaced.append(i);
        }
    }
    // The curve takes the first replaced entry's place, else its own entry's. Own entry 0 of id 4,
    // then two of id 7, and a curve of id 7: replaced is 1 and 2, place 1, and the result is the
    // curve alone with `at` 0.
    const qsizetype place = replaced.isEmpty() ? own : replaced.first();

    const Json::Object myJson = mine.AsJSON();
    Json::Array merged;
    qsizetype at = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        if (i == place) {
            at = merged.size();
            merged.append(myJson);
        } else if (i != own && !replaced.contains(i)) {
            merged.append(Json::Verbatim{e.source});
        }
    }
    // With no own entry and nothing replaced, place is -1, so the curve is appended after all
    // entries.
    if (at < 0) {
        at = merged.size();
        merged.append(myJson);
    }
    return Merged{collectionOf(merged, members), at};
}
