#include "model/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace Json {

namespace {

constexpr int MaxFractionDigits = 15;

void appendHex4(QByteArray &out, unsigned u)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(u >> shift) & 0xF];
}

// Walks the UTF-16 code units rather than converting the whole text to UTF-8 first: a lone
// surrogate has no UTF-8 form (the conversion would write "?"), but its \uXXXX escape reads back
// as the same code unit, so the text survives a write and a read unchanged.
// For the same reason a string value that starts with U+FEFF writes that mark as an escape: Qt
// reads a leading byte-order mark of a string written as UTF-8 as no part of it. A member's name
// keeps the mark as UTF-8, as its file had it: the reader finds a member by every character of
// its name, the mark included.
enum class StringRole { Value, Name };
void appendString(QByteArray &out, const QString &s, StringRole role = StringRole::Value)
{
    out += '"';
    const qsizetype n = s.size();
    qsizetype i = 0;
    if (role == StringRole::Value && n > 0 && s.at(0).unicode() == 0xFEFF) {
        appendHex4(out, 0xFEFF);
        i = 1;
    }
    for (; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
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
                appendHex4(out, c);
            } else if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && i + 1 < n
                       && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
                const char32_t u = QChar::surrogateToUcs4(c, s.at(i + 1).unicode());
                ++i;
                out += char(0xF0 | (u >> 18));
                out += char(0x80 | ((u >> 12) & 0x3F));
                out += char(0x80 | ((u >> 6) & 0x3F));
                out += char(0x80 | (u & 0x3F));
            } else if (QChar::isSurrogate(c)) {
                appendHex4(out, c);
            } else {
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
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
    explicit Writer(Format f) : m_pretty(f == Format::Indented) { }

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
        case Value::Type::Verbatim:
            out += v.verbatimPtr()->text;
            return true;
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
            if (m_pretty) {
                out += '\n';
                indent(out, level + 1);
            }
            appendString(out, m.key, StringRole::Name);
            out += ':';
            if (!value(m.value, level + 1))
                return false;
            if (--left > 0)
                out += ',';
        }
        if (m_pretty) {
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
            if (m_pretty) {
                out += '\n';
                indent(out, level + 1);
            }
            if (!value(v, level + 1))
                return false;
            if (--left > 0)
                out += ',';
        }
        if (m_pretty) {
            out += '\n';
            indent(out, level);
        }
        out += ']';
        return true;
    }

    QByteArray out;

private:
    bool m_pretty;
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
