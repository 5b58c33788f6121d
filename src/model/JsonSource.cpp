#include "model/JsonSource.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Json {

namespace {

// A cursor over text that is known to be valid JSON: no step checks the grammar again, each only
// finds where the thing it stands on ends. Nesting is counted, never recursed into, so a deep
// value cannot exhaust the stack.
class Cursor
{
public:
    explicit Cursor(const QByteArray &text) : m_text(text)
    {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_at = 3;
    }

    qsizetype at() const { return m_at; }
    char peek() const { return m_at < m_text.size() ? m_text.at(m_at) : '\0'; }
    void step() { ++m_at; }
    void seek(qsizetype at) { m_at = at; }

    void skipBlanks()
    {
        while (m_at < m_text.size()) {
            const char c = m_text.at(m_at);
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }

    // From the opening quote to just past the closing one.
    void skipString()
    {
        ++m_at;
        while (m_at < m_text.size()) {
            const char c = m_text.at(m_at++);
            if (c == '\\')
                ++m_at;
            else if (c == '"')
                return;
        }
    }

    // From the value's first character to just past its last.
    void skipValue()
    {
        const char first = peek();
        if (first == '"') {
            skipString();
            return;
        }
        if (first != '{' && first != '[') {
            // A number or a literal: it ends where a separator, a bracket or a blank begins.
            while (m_at < m_text.size()) {
                const char c = m_text.at(m_at);
                if (c == ',' || c == ']' || c == '}' || c == ' ' || c == '\t' || c == '\n'
                    || c == '\r')
                    return;
                ++m_at;
            }
            return;
        }
        qsizetype depth = 0;
        while (m_at < m_text.size()) {
            const char c = m_text.at(m_at);
            if (c == '"') {
                skipString();
                continue;
            }
            ++m_at;
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0)
                    return;
            }
        }
    }

    QByteArray slice(qsizetype from) const { return m_text.mid(from, m_at - from); }

private:
    const QByteArray &m_text;
    qsizetype m_at = 0;
};

// A member name as the reader keys it, escapes and all. Qt finds a member by the characters of
// its name, a leading U+FEFF included, yet a name written as plain UTF-8 turns into a QString
// without its leading byte-order mark: "\xEF\xBB\xBFcollection" would read as "collection", a
// name it is not found under. Decoded behind a character of our own, the mark is no longer
// leading and stays.
QString nameOf(const QByteArray &quoted)
{
    return readValue("\"_" + quoted.mid(1)).toString().mid(1);
}

// Calls `member` with the name and the cursor on the first character of the value, for each
// member of the top-level object in order; `member` leaves the cursor where it found it. False
// when the top level is no object.
template <typename Member>
bool forEachMember(Cursor &c, Member member)
{
    c.skipBlanks();
    if (c.peek() != '{')
        return false;
    c.step();
    for (;;) {
        c.skipBlanks();
        if (c.peek() != '"')
            break; // the closing brace of the top-level object
        const qsizetype nameFrom = c.at();
        c.skipString();
        const QString name = nameOf(c.slice(nameFrom));
        c.skipBlanks();
        c.step(); // the colon
        c.skipBlanks();
        member(name);
        c.skipValue();
        c.skipBlanks();
        if (c.peek() != ',')
            break;
        c.step();
    }
    return true;
}

} // namespace

QJsonValue readValue(const QByteArray &source)
{
    return QJsonDocument::fromJson('[' + source + ']').array().at(0);
}

QByteArray valueSource(const QByteArray &text)
{
    Cursor c(text);
    c.skipBlanks();
    const qsizetype from = c.at();
    c.skipValue();
    return c.slice(from);
}

std::optional<QList<MemberSource>> memberSources(const QByteArray &text)
{
    Cursor c(text);
    QList<MemberSource> members;
    const bool isObject = forEachMember(c, [&](const QString &name) {
        const qsizetype from = c.at();
        c.skipValue();
        QByteArray value = c.slice(from);
        c.seek(from);
        for (MemberSource &m : members) {
            if (m.name == name) {
                m.value = std::move(value);
                return;
            }
        }
        members.append(MemberSource{name, std::move(value)});
    });
    if (!isObject)
        return std::nullopt;
    return members;
}

std::optional<QList<QByteArray>> arrayElementSources(const QByteArray &text, const QString &key)
{
    Cursor c(text);
    // Where the last member of that name begins its value; -1 for none.
    qsizetype found = -1;
    if (!forEachMember(c, [&](const QString &name) {
            if (name == key)
                found = c.at();
        }))
        return std::nullopt;
    if (found < 0)
        return std::nullopt;

    c.seek(found);
    if (c.peek() != '[')
        return std::nullopt;
    c.step();
    QList<QByteArray> elements;
    for (;;) {
        c.skipBlanks();
        if (c.peek() == ']')
            break;
        const qsizetype from = c.at();
        c.skipValue();
        elements.append(c.slice(from));
        c.skipBlanks();
        if (c.peek() != ',')
            break;
        c.step();
    }
    return elements;
}

} // namespace Json
