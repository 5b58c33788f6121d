#pragma once
// Ordered JSON values for everything Flexigraph writes out.
//
// QJsonObject sorts its keys and QJsonValue cannot tell 1.0 from 1, yet the texts we write (curve
// files, collections, the clipboard, the text compared to decide whether a window has unsaved
// changes) must keep the members in the order their builders add them and must write "version" as
// 1.0 but "id" as 1. So the builders (cCurve::AsJSON, the collection builder, ...) produce these
// values, and JsonWriter turns them into text. Reading goes the other way: text is parsed with
// QJsonDocument, and readers look members up by name in the QJsonObject (order does not matter
// there). Object::toQt()/fromQt() convert between the two.
//
// Value is a plain value type (copies are independent); share an Object by std::shared_ptr where
// reference semantics are wanted (UndoStep).
//
// One more kind of value exists only for writing: Verbatim, JSON text taken from a file and written
// back exactly as it stood there (a collection's entries that a save does not replace).

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <variant>
#include <vector>

namespace Json {

class Value;
struct Member;

// A JSON array: elements in order.
class Array
{
public:
    Array();
    Array(std::initializer_list<Value> values);
    Array(const Array &);
    Array(Array &&) noexcept;
    Array &operator=(const Array &);
    Array &operator=(Array &&) noexcept;
    ~Array();

    void append(const Value &v);
    qsizetype size() const;
    bool isEmpty() const;
    const Value &at(qsizetype i) const;

    QJsonArray toQt() const;
    static Array fromQt(const QJsonArray &a);

    std::vector<Value>::const_iterator begin() const;
    std::vector<Value>::const_iterator end() const;

    bool operator==(const Array &o) const;

private:
    std::vector<Value> m_items;
};

// A JSON object whose members stay in the order they were added.
class Object
{
public:
    Object();
    Object(const Object &);
    Object(Object &&) noexcept;
    Object &operator=(const Object &);
    Object &operator=(Object &&) noexcept;
    ~Object();

    // Appends the member, or replaces the value of an existing member of that name in place
    // (its position stays).
    void insert(const QString &key, const Value &v);
    bool contains(const QString &key) const;
    // The member's value, or nullptr when there is none.
    const Value *find(const QString &key) const;
    qsizetype size() const;
    bool isEmpty() const;

    QJsonObject toQt() const;
    // Members come in QJsonObject's (alphabetical) order; numbers that Qt holds as integers
    // become Integer values, all others Decimal.
    static Object fromQt(const QJsonObject &o);

    std::vector<Member>::const_iterator begin() const;
    std::vector<Member>::const_iterator end() const;

    bool operator==(const Object &o) const;

private:
    std::vector<Member> m_members;
};

// JSON text that is written exactly as it is. The text must be one complete JSON value.
struct Verbatim
{
    QByteArray text;
    bool operator==(const Verbatim &o) const { return text == o.text; }
};

// One JSON value. Numbers are kept as what they are meant to be: an Integer is written without a
// decimal point (1), a Decimal always with one (1.0).
class Value
{
public:
    enum class Type { Null, Bool, Integer, Decimal, String, Array, Object, Verbatim };

    Value() = default; // null
    Value(std::nullptr_t) { }
    Value(bool b) : m_v(b) { }
    Value(int i) : m_v(qint64(i)) { }
    Value(qint64 i) : m_v(i) { }
    Value(double d) : m_v(d) { }
    Value(const QString &s) : m_v(s) { }
    Value(const char *s) : m_v(QString::fromUtf8(s)) { }
    Value(const Json::Array &a) : m_v(a) { }
    Value(const Json::Object &o) : m_v(o) { }
    Value(const Json::Verbatim &t) : m_v(t) { }

    Type type() const { return Type(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Decimal; }

    bool toBool() const;           // false unless a Bool
    qint64 toInteger() const;      // an Integer, or 0
    double toDouble() const;       // an Integer or a Decimal as double, or 0
    QString toString() const;      // a String, or empty
    Json::Array toArray() const;   // an Array, or empty
    Json::Object toObject() const; // an Object, or empty
    const Json::Array *arrayPtr() const { return std::get_if<Json::Array>(&m_v); }
    const Json::Object *objectPtr() const { return std::get_if<Json::Object>(&m_v); }
    const Json::Verbatim *verbatimPtr() const { return std::get_if<Json::Verbatim>(&m_v); }

    // A Verbatim value as its text parses; never a Verbatim from fromQt.
    QJsonValue toQt() const;
    static Value fromQt(const QJsonValue &q);

    bool operator==(const Value &o) const { return m_v == o.m_v; }

private:
    std::variant<std::monostate, bool, qint64, double, QString, Json::Array, Json::Object,
                 Json::Verbatim>
        m_v;
};

struct Member
{
    QString key;
    Value value;
    bool operator==(const Member &o) const { return key == o.key && value == o.value; }
};

// Defined here, where Value and Member are complete. A vector's copy, move, destructor and size
// need the element type complete; GCC lets the class bodies above use them earlier, but clang
// (C++20, where vector's members are constexpr) does not.
inline Array::Array(const Array &) = default;
inline Array::Array(Array &&) noexcept = default;
inline Array &Array::operator=(const Array &) = default;
inline Array &Array::operator=(Array &&) noexcept = default;
inline Array::~Array() = default;

inline Object::Object(const Object &) = default;
inline Object::Object(Object &&) noexcept = default;
inline Object &Object::operator=(const Object &) = default;
inline Object &Object::operator=(Object &&) noexcept = default;
inline Object::~Object() = default;

inline qsizetype Array::size() const
{
    return qsizetype(m_items.size());
}

inline bool Array::isEmpty() const
{
    return m_items.empty();
}

inline qsizetype Object::size() const
{
    return qsizetype(m_members.size());
}

inline bool Object::isEmpty() const
{
    return m_members.empty();
}

} // namespace Json
