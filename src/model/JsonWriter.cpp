#include "model/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace Json {

namespace {

constexpr int MaxFractionDigits = 15;

void appendString(QByteArray &out, const QString &s)
{
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void indent(QByteArray &out, int level)
{
    out.append(qsizetype(level) * 2, ' ');
}

class Writer
{
public:
    explicit Writer(Format f) : pretty(f == Format::Indented) { }

    bool value(const Value &v, int level)
    {
        switch (v.type()) {
        case Value::Type::Null:
            out += "null";
            return true;
        case Value::Type::Bool:
            out += v.toBool() ? "true" : "false";
            return true;
        case Value::Type::Integer:
            out += QByteArray::number(v.toInteger());
            return true;
        case Value::Type::Decimal: {
            const std::optional<QByteArray> d = formatDecimal(v.toDouble());
            if (!d)
                return false;
            out += *d;
            return true;
        }
        case Value::Type::String:
            appendString(out, v.toString());
            return true;
        case Value::Type::Array:
            return array(*v.arrayPtr(), level);
        case Value::Type::Object:
            return object(*v.objectPtr(), level);
        }
        return false;
    }

    bool object(const Object &o, int level)
    {
        if (o.isEmpty()) {
            out += "{}";
            return true;
        }
        out += '{';
        qsizetype left = o.size();
        for (const Member &m : o) {
            if (pretty) {
                out += '\n';
                indent(out, level + 1);
            }
            appendString(out, m.key);
            out += ':';
            if (!value(m.value, level + 1))
                return false;
            if (--left > 0)
                out += ',';
        }
        if (pretty) {
            out += '\n';
            indent(out, level);
        }
        out += '}';
        return true;
    }

    bool array(const Array &a, int level)
    {
        if (a.isEmpty()) {
            out += "[]";
            return true;
        }
        out += '[';
        qsizetype left = a.size();
        for (const Value &v : a) {
            if (pretty) {
                out += '\n';
                indent(out, level + 1);
            }
            if (!value(v, level + 1))
                return false;
            if (--left > 0)
                out += ',';
        }
        if (pretty) {
            out += '\n';
            indent(out, level);
        }
        out += ']';
        return true;
    }

    QByteArray out;

private:
    bool pretty;
};

} // namespace

std::optional<QByteArray> formatDecimal(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    if (d == 0)
        return QByteArray("0.0"); // -0.0 too: the text denotes zero

    // Shortest fixed-point text that reads back to d (the largest double has 309 digits, the
    // smallest subnormal 324 after the point).
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    QByteArray s(buf, res.ptr - buf);
    qsizetype point = s.indexOf('.');
    if (point < 0)
        return s + ".0";
    if (s.size() - point - 1 <= MaxFractionDigits)
        return s;

    // Too many digits: round the exact value to 15 places and drop the trailing zeros.
    res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, MaxFractionDigits);
    s = QByteArray(buf, res.ptr - buf);
    point = s.indexOf('.');
    qsizetype end = s.size();
    while (end > point + 2 && s.at(end - 1) == '0')
        --end;
    s.truncate(end);
    if (s == "-0.0")
        return QByteArray("0.0");
    return s;
}

std::optional<QByteArray> write(const Value &v, Format format)
{
    Writer w(format);
    if (!w.value(v, 0))
        return std::nullopt;
    return w.out;
}

std::optional<QByteArray> write(const Object &o, Format format)
{
    Writer w(format);
    if (!w.object(o, 0))
        return std::nullopt;
    return w.out;
}

std::optional<QByteArray> write(const QJsonValue &v, Format format)
{
    return write(Value::fromQt(v), format);
}

std::optional<QString> text(const Value &v, Format format)
{
    std::optional<QByteArray> b = write(v, format);
    if (!b)
        return std::nullopt;
    return QString::fromUtf8(*b);
}

std::optional<QString> text(const Object &o, Format format)
{
    std::optional<QByteArray> b = write(o, format);
    if (!b)
        return std::nullopt;
    return QString::fromUtf8(*b);
}

} // namespace Json
