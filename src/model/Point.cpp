#include "model/Point.h"

#include <QJsonObject>

Json::Object Point::asJSON() const
{
    Json::Object o;
    o.insert(QStringLiteral("x"), X);
    o.insert(QStringLiteral("y"), Y);
    return o;
}

void Point::setAsJSON(const QJsonValue &j)
{
    // An array is read like an object without members: it has neither "x" nor "y".
    if (!j.isObject())
        return;
    const QJsonObject o = j.toObject();
    const QJsonValue x = o.value(QLatin1String("x"));
    if (!x.isDouble())
        return;
    X = x.toDouble();
    const QJsonValue y = o.value(QLatin1String("y"));
    if (!y.isDouble())
        return;
    Y = y.toDouble();
}
