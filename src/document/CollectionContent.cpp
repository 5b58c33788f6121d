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
    content.status = ReadCollection(root).status;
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

Json::Object CollectionOfEntries(const Json::Array &entries)
{
    Json::Object o = CreateFileStructure(QList<const cCurve *>{});
    o.insert(QStringLiteral("collection"), entries);
    return o;
}
