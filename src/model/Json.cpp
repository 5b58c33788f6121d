/*
 * Converts between the ordered Json values that builders produce and Qt's QJsonValue types, and
 * gives Array and Object their list operations. Array and Object each wrap a plain vector, and
 * Object finds a member by scanning it in order. toQt walks a Value tree down into QJsonArray and
 * QJsonObject, where member order is lost because QJsonObject orders its own keys. fromQt walks a
 * Qt tree back up, choosing Integer or Decimal for each number. A Verbatim value has no Qt
 * counterpart and is parsed from its text on the way out.
 */
#include "model/Json.h"

#include <QJsonDocument>
#include <QMetaType>
#include <QVariant>

namespace Json {

Array::Array() = default;

Array::Array(std::initializer_list<Value> values) : m_items(values) { }

void Array::append(const Value &v)
{
    m_items.push_back(v);
}

const Value &Array::at(qsizetype i) const
{
    // vector::at checks the index: one outside 0..size()-1 throws std::out_of_range, and a
    // negative i becomes a huge size_t and throws too.
    return m_items.at(std::size_t(i));
}

std::vector<Value>::const_iterator Array::begin() const
{
    return m_items.begin();
}

std::vector<Value>::const_iterator Array::end() const
{
    return m_items.end();
}

bool Array::operator==(const Array &o) const
{
    return m_items == o.m_items;
}

QJsonArray Array::toQt() const
{
    QJsonArray a;
    for (const Value &v : m_items)
        a.append(v.toQt());
    return a;
}

Array Array::fromQt(const QJsonArray &a)
{
    Array r;
    r.m_items.reserve(std::size_t(a.size()));
    for (const QJsonValue &v : a)
        r.m_items.push_back(Value::fromQt(v));
    return r;
}

Object::Object() = default;

void Object::insert(const QString &key, const Value &v)
{
    // Linear scan, so inserting "a", "b", then "a" again leaves the order a, b with a's second
    // value.
    for (Member &m : m_members) {
        if (m.key == key) {
            m.value = v;
            return;
        }
    }
    m_members.push_back(Member{key, v});
}

const Value *Object::find(const QString &key) const
{
    for (const Member &m : m_members) {
        if (m.key == key)
            return &m.value;
    }
    return nullptr;
}

bool Object::contains(const QString &key) const
{
    return find(key) != nullptr;
}

std::vector<Member>::const_iterator Object::begin() const
{
    return m_members.begin();
}

std::vector<Member>::const_iterator Object::end() const
{
    return m_members.end();
}

bool Object::operator==(const Object &o) const
{
    // Order counts: two objects with the same members in a different order are unequal.
    return m_members == o.m_members;
}

QJsonObject Object::toQt() const
{
    QJsonObject o;
    // QJsonObject::insert keeps its own key order, so the order of m_members does not survive
    // here.
    for (const Member &m : m_members)
        o.insert(m.key, m.value.toQt());
    return o;
}

Object Object::fromQt(const QJsonObject &o)
{
    Object r;
    r.m_members.reserve(std::size_t(o.size()));
    for (auto it = o.begin(); it != o.end(); ++it)
        r.m_members.push_back(Member{it.key(), Value::fromQt(it.value())});
    return r;
}

bool Value::toBool() const
{
    const bool *b = std::get_if<bool>(&m_v);
    // Any value that is not a Bool gives false, even a non-zero number.
    return b && *b;
}

qint64 Value::toInteger() const
{
    const qint64 *i = std::get_if<qint64>(&m_v);
    return i ? *i : 0;
}

double Value::toDouble() const
{
    // An Integer widens to double, e.g. 3 gives 3.0; any non-number gives 0.
    if (const qint64 *i = std::get_if<qint64>(&m_v))
        return double(*i);
    if (const double *d = std::get_if<double>(&m_v))
        return *d;
    return 0;
}

QString Value::toString() const
{
    const QString *s = std::get_if<QString>(&m_v);
    return s ? *s : QString();
}

Array Value::toArray() const
{
    const Json::Array *a = std::get_if<Json::Array>(&m_v);
    return a ? *a : Json::Array();
}

Object Value::toObject() const
{
    const Json::Object *o = std::get_if<Json::Object>(&m_v);
    return o ? *o : Json::Object();
}

QJsonValue Value::toQt() const
{
    // type() is the variant's index, so each case must keep the position of its alternative in
    // m_v.
    switch (type()) {
    case Type::Null:
        return QJsonValue(QJsonValue::Null);
    case Type::Bool:
        return QJsonValue(std::get<bool>(m_v));
    case Type::Integer:
        return QJsonValue(std::get<qint64>(m_v));
    case Type::Decimal:
        return QJsonValue(std::get<double>(m_v));
    case Type::String:
        return QJsonValue(std::get<QString>(m_v));
    case Type::Array:
        return QJsonValue(std::get<Json::Array>(m_v).toQt());
    case Type::Object:
        return QJsonValue(std::get<Json::Object>(m_v).toQt());
    case Type::Verbatim: {
        // Wrapped in an array, so that text of any kind of value parses.
        const QByteArray wrapped = '[' + std::get<Json::Verbatim>(m_v).text + ']';
        // Text that does not parse leaves the array empty, and at(0) then gives an Undefined
        // value.
        return QJsonDocument::fromJson(wrapped).array().at(0);
    }
    }
    return QJsonValue();
}

Value Value::fromQt(const QJsonValue &q)
{
    switch (q.type()) {
    case QJsonValue::Bool:
        return Value(q.toBool());
    case QJsonValue::Double:
        // Qt keeps whole numbers that fit 64 bits as integers; everything else is a double.
        if (q.toVariant().typeId() == QMetaType::LongLong)
            return Value(q.toInteger());
        return Value(q.toDouble());
    case QJsonValue::String:
        return Value(q.toString());
    case QJsonValue::Array:
        return Value(Json::Array::fromQt(q.toArray()));
    case QJsonValue::Object:
        return Value(Json::Object::fromQt(q.toObject()));
    case QJsonValue::Null:
    // Both Null and Undefined become a default, null Value.
    case QJsonValue::Undefined:
        break;
    }
    return Value();
}

} // namespace Json
