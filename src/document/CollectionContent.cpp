#include "document/CollectionContent.h"

#include "model/cCurve.h"

#include <QJsonArray>

qsizetype CollectionContent::curveCount() const
{
    return std::count_if(entries.cbegin(), entries.cend(),
                         [](const Entry &e) { return e.curve != nullptr; });
}

CollectionContent ReadCollectionContent(const QJsonObject &root)
{
    CollectionContent content;
    // The reader decides whether this is a collection it can use at all.
    content.status = CheckCollection(root);
    if (content.status != CollectionRead::Status::Ok)
        return content;
    const QJsonArray array = root.value(QLatin1String("collection")).toArray();
    for (const QJsonValue &e : array) {
        auto curve = std::make_shared<cCurve>();
        if (!curve->CreateFromJSON(e))
            curve.reset();
        content.entries.append({std::move(curve), e});
    }
    return content;
}

std::optional<Json::Object>
CollectionContent::withCurve(const cCurve &mine,
                             const std::function<bool(const cCurve &old)> &replace) const
{
    const Json::Object myJson = mine.AsJSON();
    Json::Array merged;
    bool replaced = false;
    for (const Entry &e : entries) {
        if (!e.curve) {
            merged.append(Json::Value::fromQt(e.raw));
        } else if (e.curve->id != mine.id) {
            merged.append(e.curve->AsJSON());
        } else {
            if (replace && !replace(*e.curve))
                return std::nullopt;
            merged.append(myJson);
            replaced = true;
        }
    }
    if (!replaced)
        merged.append(myJson);

    Json::Object o = CreateFileStructure(QList<const cCurve *>{});
    o.insert(QStringLiteral("collection"), merged);
    return o;
}
