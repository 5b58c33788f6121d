/*
 * Converts between INI-style text and a flat QVariantMap whose keys are "section/key" paths. read
 * first splits the text into sections by header lines, gathering the lines of a section that
 * appears more than once. readSection then parses each key=value line, unescaping keys and turning
 * values into text, lists or typed values from "@Type(...)" forms. write groups keys by the part
 * before their first "/", writes a header per group, and escapes keys and values by the reverse
 * rules. The helpers keep no state between calls.
 */
#include "core/IniText.h"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <map>

namespace {

// Uppercase digits indexed by a nibble 0..15, used for the "%XX" and "%UXXXX" key escapes.
constexpr char hexDigits[] = "0123456789ABCDEF";

// Bytes skipped before a line starts, so blank lines never form a line of their own.
bool isLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters at which a line's scan stops to look.
bool isSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

// Takes a 16-bit unit so appendEscapedText can test characters beyond ASCII; callers holding bytes
// pass them through uchar so none turn negative.
bool isHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Called only on characters isHexDigit accepted, so anything not a decimal or lowercase digit is
// taken as an uppercase letter.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// ---------------------------------------------------------------------------------------------
// Reading

// The next line from `pos`, without its leading blanks and comment lines; a line goes on past
// a line end inside double quotes or after a backslash. Its start and length, and where its
// first "=" outside quotes is (-1 for none). False when no line is left.
bool readLine(QByteArrayView data, qsizetype &pos, qsizetype &lineStart, qsizetype &lineLen,
              qsizetype &equalsPos)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = pos;
    // Leading blanks and empty lines are dropped by moving the start, not the scan.
    while (lineStart < size && isLineSpace(data[lineStart]))
        ++lineStart;

    qsizetype i = lineStart;
    while (i < size) {
        char ch = data[i];
        // Steps quickly over ordinary bytes; reaching the end of the data mid-line ends the line
        // there.
        while (!isSpecial(ch)) {
            if (++i == size)
                goto done;
            ch = data[i];
        }
        // From here i points past the special byte, which therefore sits at i - 1.
        ++i;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            // A line end as the line's first byte only moves the start. After content it ends the
            // line, unless inside quotes, where the line goes on.
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                // Steps back so the line end is not part of the line; the next call skips it as a
                // blank.
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            // The byte after a backslash is taken whatever it is, so an escaped line end continues
            // the line; a following CR LF or LF CR pair is stepped over whole.
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            // A ";" as the first byte starts a comment: skip to the line end and past the blanks
            // after it, then scan on from there as a fresh start. An unquoted ";" after content
            // ends the line instead, leaving what follows for the next call.
            if (i == lineStart + 1) {
                while (i < size && (ch = data[i]) != '\n' && ch != '\r')
                    ++i;
                while (i < size && isLineSpace(data[i]))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    lineLen = i - lineStart;
    // False both at the end of the data and when only blanks or comments were left.
    return lineLen > 0;
}

// A key or section name: "\" stands for "/", "%XX" and "%UXXXX" for the character of that code.
void appendUnescapedKey(QByteArrayView key, QString &result)
{
    // Decoded from UTF-8 first, so the escapes work on characters: "a%20b" gives "a b", "%U00E9"
    // gives U+00E9 and "x\y" gives "x/y".
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t ch = decoded.at(i).unicode();
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        // A "%" as the last character is kept as it stands.
        if (ch != '%' || i == size - 1) {
            result += QChar(ch);
            ++i;
            continue;
        }
        qsizetype firstDigit = i + 1;
        int digits = 2;
        // "%U" asks for four hex digits instead of two.
        if (decoded.at(i + 1) == QLatin1Char('U')) {
            ++firstDigit;
            digits = 4;
        }
        bool ok = false;
        const ushort code = firstDigit + digits > size
            ? 0
            : QStringView(decoded).sliced(firstDigit, digits).toUShort(&ok, 16);
        // With too few characters left or digits that are not hex, the "%" is kept and the scan
        // goes on at the next character, so "%zz" stays "%zz".
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = firstDigit + digits;
    }
}

// Drops trailing spaces and tabs but never below `limit`: "x  " with limit 2 gives "x ".
void chopTrailingBlanks(QString &s, qsizetype limit)
{
    qsizetype n = s.size();
    while (n > limit && (s.at(n - 1) == QLatin1Char(' ') || s.at(n - 1) == QLatin1Char('\t')))
        --n;
    s.truncate(n);
}

// A value's text: escapes resolved, quoted parts kept as they stand, blanks around unquoted
// parts dropped. True when it holds commas outside quotes: a list, in `list`; else the text is
// in `text`.
bool unescapeValue(QByteArrayView str, QString &text, QStringList &list)
{
    // Single-letter escapes paired with the characters they stand for; "\n" in the text becomes a
    // line feed.
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                      {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                      {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    const qsizetype size = str.size();
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    const auto skipBlanks = [&] {
        while (i < size && (str[i] == ' ' || str[i] == '\t'))
            ++i;
    };

    skipBlanks();
    // Blanks before this point were written on purpose (quoted or escaped): never dropped.
    qsizetype chopLimit = text.size();
    while (i < size) {
        const char c = str[i];
        if (c == '\\') {
            // A backslash as the value's last byte ends the scan at done, which skips the
            // trailing-blank trim.
            if (++i >= size)
                goto done;
            const char e = str[i++];
            bool mapped = false;
            for (const auto &code : escapes) {
                if (e == code[0]) {
                    text += QLatin1Char(code[1]);
                    mapped = true;
                    break;
                }
            }
            if (!mapped) {
                // "\x" takes every hex digit that follows, not a fixed count, into 16 bits: "\x41"
                // gives "A", and with more than four digits only the last four count.
                if (e == 'x') {
                    if (i >= size)
                        goto done;
                    if (isHexDigit(uchar(str[i]))) {
                        char16_t code = 0;
                        while (i < size && isHexDigit(uchar(str[i])))
                            code = char16_t((code << 4) + hexValue(str[i++]));
                        text += QChar(code);
                    }
                } else if (e >= '0' && e <= '7') {
                    char16_t code = char16_t(e - '0');
                    while (i < size && str[i] >= '0' && str[i] <= '7')
                        code = char16_t((code << 3) + (str[i++] - '0'));
                    text += QChar(code);
                } else if (e == '\n' || e == '\r') {
                    // A line continued on the next.
                    if (i < size && (str[i] == '\n' || str[i] == '\r') && str[i] != e)
                        ++i;
                }
                // Any other escaped character is dropped.
            }
            // Whatever an escape produced counts as written on purpose, so the final trim never
            // removes it.
            chopLimit = text.size();
        } else if (c == '"') {
            // The quote marks themselves are dropped, and blanks after a closing quote are
            // skipped; `quoted` turns off the final trim for this item.
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            // An unquoted comma splits the value, so ` a , "b " ` gives the list ["a", "b "]. The
            // first comma switches to list mode and clears `list`.
            if (!quoted)
                chopTrailingBlanks(text, chopLimit);
            if (!isList) {
                isList = true;
                list.clear();
            }
            list.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
            // Each new item's trim may reach back to its own start.
            chopLimit = 0;
        } else {
            // Plain text runs up to the next backslash, quote or comma and is decoded as UTF-8.
            // Inside quotes a comma also lands here and starts a new run.
            qsizetype j = i + 1;
            while (j < size && str[j] != '\\' && str[j] != '"' && str[j] != ',')
                ++j;
            text += fromUtf8(str.sliced(i, j - i));
            i = j;
        }
    }
    if (!quoted)
        chopTrailingBlanks(text, chopLimit);
// A trailing backslash or "\x" jumps here and skips the trim; in list mode the text so far becomes
// the last item.
done:
    if (isList)
        list.append(text);
    return isList;
}

// The words between the parentheses of "@Rect(1 2 3 4)" and its kind.
QStringList arguments(const QString &s, qsizetype open)
{
    QStringList result;
    QString item;
    // Splits on single spaces from just after `open`, and the ")" adds the last word: "@Size(3 4)"
    // gives ["3", "4"]. Two spaces in a row give an empty word, which toInt reads as 0.
    for (qsizetype i = open + 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char(')')) {
            result.append(item);
        } else if (c == QLatin1Char(' ')) {
            result.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    return result;
}

// Reads back the default branch of valueToText: the characters between the tag at `offset` and the
// final ")" become Latin-1 bytes, streamed into one QVariant at the given version.
QVariant fromDataStream(const QString &s, qsizetype offset, QDataStream::Version version)
{
    QByteArray bytes = QStringView(s).sliced(offset).chopped(1).toLatin1();
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(version);
    QVariant result;
    stream >> result;
    return result;
}

// A value starting with "@" names its type: "@Rect(1 2 3 4)" gives QRect(1, 2, 3, 4). A form with
// the wrong word count, or an unknown "@" form, falls through and is kept as plain text.
QVariant textToValue(const QString &s)
{
    if (s.startsWith(QLatin1Char('@'))) {
        if (s.endsWith(QLatin1Char(')'))) {
            // sliced(11) skips "@ByteArray(" and chopped(1) drops the ")".
            if (s.startsWith(QLatin1String("@ByteArray(")))
                return QVariant(QStringView(s).sliced(11).chopped(1).toLatin1());
            if (s.startsWith(QLatin1String("@String(")))
                return QVariant(QStringView(s).sliced(8).chopped(1).toString());
            if (s.startsWith(QLatin1String("@Variant(")))
                return fromDataStream(s, 9, QDataStream::Qt_4_0);
            if (s.startsWith(QLatin1String("@DateTime(")))
                return fromDataStream(s, 10, QDataStream::Qt_5_6);
            if (s.startsWith(QLatin1String("@Rect("))) {
                const QStringList a = arguments(s, 5);
                if (a.size() == 4)
                    return QVariant(QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()));
            } else if (s.startsWith(QLatin1String("@Size("))) {
                const QStringList a = arguments(s, 5);
                if (a.size() == 2)
                    return QVariant(QSize(a[0].toInt(), a[1].toInt()));
            } else if (s.startsWith(QLatin1String("@Point("))) {
                const QStringList a = arguments(s, 6);
                if (a.size() == 2)
                    return QVariant(QPoint(a[0].toInt(), a[1].toInt()));
            } else if (s == QLatin1String("@Invalid()")) {
                return QVariant();
            }
        }
        // "@@x" is the escaped form of the text "@x".
        if (s.startsWith(QLatin1String("@@")))
            return QVariant(s.sliced(1));
    }
    return QVariant(s);
}

// A list of plain items stays a QStringList with "@@" turned back into "@": ["@@a", "b"] gives
// ["@a", "b"]. As soon as one item starts with a single "@", the whole list is re-read from the
// untouched items as typed values.
QVariant listToValue(const QStringList &items)
{
    QStringList texts = items;
    for (QString &item : texts) {
        if (!item.startsWith(QLatin1Char('@')))
            continue;
        if (item.size() < 2 || item.at(1) != QLatin1Char('@')) {
            QVariantList values;
            for (const QString &s : items)
                values.append(textToValue(s));
            return values;
        }
        item.remove(0, 1);
    }
    return texts;
}

// Keys get the section prefix, so key "b" under prefix "a/" is stored as "a/b". Lines without "="
// are ignored, and a repeated key replaces the earlier value because insert overwrites.
void readSection(QByteArrayView data, const QString &prefix, QVariantMap &values)
{
    qsizetype pos = 0;
    qsizetype lineStart = 0;
    qsizetype lineLen = 0;
    qsizetype equalsPos = -1;
    while (readLine(data, pos, lineStart, lineLen, equalsPos)) {
        if (equalsPos == -1)
            continue;
        QString key = prefix;
        appendUnescapedKey(data.sliced(lineStart, equalsPos - lineStart).trimmed(), key);
        QString text;
        QStringList list;
        // The value runs from just after the first "=" to the line's end; unescapeValue deals with
        // its blanks.
        const QByteArrayView value =
            data.sliced(equalsPos + 1, lineStart + lineLen - equalsPos - 1);
        values.insert(key,
                      unescapeValue(value, text, list) ? listToValue(list) : textToValue(text));
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

void appendEscapedKey(const QString &key, QByteArray &result)
{
    // "/" becomes "\", the reverse of appendUnescapedKey. Letters, digits, "_", "-" and "." stay
    // as they are, characters up to 0xFF become "%XX" and the rest "%UXXXX", so "a b" gives
    // "a%20b".
    for (const QChar qc : key) {
        const char16_t ch = qc.unicode();
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
                   || ch == '_' || ch == '-' || ch == '.') {
            result += char(ch);
        } else if (ch <= 0xFF) {
            result += '%';
            result += hexDigits[ch / 16];
            result += hexDigits[ch % 16];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                result += hexDigits[(ch >> shift) & 0xF];
        }
    }
}

void appendEscapedText(const QString &str, QByteArray &result)
{
    // Set by ";", "," or "=" anywhere in the text; together with a leading or trailing space it
    // makes the whole text quoted at the end, so reading back keeps those characters.
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    // The text of a byte array or a streamed value stands for bytes, not characters: those
    // beyond ASCII are written as codes, not in UTF-8.
    const bool asUtf8 =
        !(str.startsWith(QLatin1String("@ByteArray(")) || str.startsWith(QLatin1String("@Variant("))
          || str.startsWith(QLatin1String("@DateTime(")));
    const qsizetype start = result.size();
    QStringEncoder toUtf8(QStringEncoder::Utf8);

    for (const QChar qc : str) {
        const char16_t ch = qc.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // After a "\0" or "\x" escape, a hex digit would be read as part of that escape, so it
        // gets its own escape: NUL then "1" is written "\0\x31".
        if (escapeNextIfDigit && isHexDigit(ch)) {
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            result += "\\a";
            break;
        case '\b':
            result += "\\b";
            break;
        case '\f':
            result += "\\f";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\v':
            result += "\\v";
            break;
        case '"':
        case '\\':
            result += '\\';
            result += char(ch);
            break;
        default:
            // Control characters, and in byte mode everything from 0x7F up, become "\x" with
            // lowercase hex: 0x7F gives "\x7f".
            if (ch <= 0x1F || (ch >= 0x7F && !asUtf8)) {
                result += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (asUtf8) {
                result += QByteArray(toUtf8(QStringView(&qc, 1)));
            } else {
                // Byte mode writes printable ASCII as it stands.
                result += char(ch);
            }
        }
    }
    // An empty text gets no quotes; " a" is written as "\" a\"" with the quotes kept.
    if (needsQuotes
        || (start < result.size() && (result.at(start) == ' ' || result.back() == ' '))) {
        result.insert(start, '"');
        result += '"';
    }
}

// Plain types use QVariant::toString; the other types get an "@Type(...)" form that textToValue
// recognises.
QString valueToText(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        // One Latin-1 character per byte; appendEscapedText then writes them in byte mode.
        const QByteArray a = v.toByteArray();
        return QLatin1String("@ByteArray(") + QLatin1String(a.constData(), a.size())
            + QLatin1Char(')');
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = v.toString();
        // Text holding a NUL is wrapped in "@String(...)". Text starting with "@" gets a second
        // "@", so "@x" is written "@@x" and is not taken for a type form.
        if (text.contains(QChar::Null))
            text = QLatin1String("@String(") + text + QLatin1Char(')');
        else if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize s = v.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = v.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
    }
    default: {
        // Every other type is streamed with QDataStream: date-times at Qt_5_6 under "@DateTime(",
        // the rest at Qt_4_0 under "@Variant(", the same versions textToValue reads them with.
        const bool dateTime = v.metaType().id() == QMetaType::QDateTime;
        QByteArray a;
        {
            // The inner scope ends the stream before `a` is used.
            QDataStream s(&a, QIODevice::WriteOnly);
            s.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            s << v;
        }
        return QLatin1String(dateTime ? "@DateTime(" : "@Variant(")
            + QLatin1String(a.constData(), a.size()) + QLatin1Char(')');
    }
    }
}

void appendValue(const QVariant &value, QByteArray &result)
{
    // A list of one item is written as that item alone; an empty list as an empty value.
    const int type = value.metaType().id();
    // A QStringList of one item is written as that item alone. A QVariantList of one item takes
    // the single-value path, where valueToText streams the whole list as "@Variant(...)".
    if (type == QMetaType::QStringList
        || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList items = value.toList();
        if (items.isEmpty()) {
            // Read back as an invalid QVariant.
            result += "@Invalid()";
            return;
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Each item is escaped on its own, so a comma inside an item gets quotes and does not
            // split it when read back.
            if (i != 0)
                result += ", ";
            appendEscapedText(valueToText(items.at(i)), result);
        }
        return;
    }
    appendEscapedText(valueToText(value), result);
}

} // namespace

namespace IniText {

QVariantMap read(QByteArrayView text)
{
    // Skips a UTF-8 byte-order mark at the start.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);

    // Each section's lines, gathered first: a section may come back further down the file.
    std::map<QString, QByteArray> sections;
    QString section;
    qsizetype sectionStart = 0;
    // Appends the text from sectionStart to `end` to the current section's buffer, with a newline
    // between pieces of a repeated section. Text before the first header goes to the unnamed
    // section.
    const auto flush = [&](qsizetype end) {
        QByteArray &lines = sections[section];
        if (!lines.isEmpty())
            lines += '\n';
        lines += text.sliced(sectionStart, end - sectionStart).toByteArray();
    };

    qsizetype pos = 0;
    qsizetype lineStart = 0;
    qsizetype lineLen = 0;
    qsizetype equalsPos = -1;
    while (readLine(text, pos, lineStart, lineLen, equalsPos)) {
        const QByteArrayView line = text.sliced(lineStart, lineLen);
        // This pass looks only at headers; key lines stay in the raw text until readSection parses
        // them.
        if (!line.startsWith('['))
            continue;
        flush(lineStart);
        const qsizetype close = line.indexOf(']');
        const QByteArrayView name =
            (close == -1 ? line.sliced(1) : line.sliced(1, close - 1)).trimmed();
        section.clear();
        // "[General]" in any case gives no prefix and "[%General]" gives "General/". Any other
        // name is unescaped and gets a "/", so "[a%20b]" gives "a b/".
        if (name.compare("general", Qt::CaseInsensitive) != 0) {
            if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1));
            else
                appendUnescapedKey(name, section);
            section += QLatin1Char('/');
        }
        // pos is already past the header line, so the header is not part of the section's text.
        sectionStart = pos;
    }
    flush(text.size());

    QVariantMap values;
    // std::map parses the sections in name order, the unnamed one first.
    for (const auto &[prefix, lines] : sections)
        readSection(lines, prefix, values);
    return values;
}

QByteArray write(const QVariantMap &values)
{
    // Keys by section: the part before the first "/"; keys without one are in [General].
    std::map<QString, QVariantMap> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString &key = it.key();
        // Only the first "/" splits: "a/b/c" goes to section "a" as key "b/c", whose "/" is then
        // written as "\".
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        if (slash == -1)
            sections[QString()].insert(key, it.value());
        else
            sections[key.left(slash)].insert(key.mid(slash + 1), it.value());
    }

    QByteArray text;
    bool first = true;
    for (const auto &[name, keys] : sections) {
        QByteArray header;
        appendEscapedKey(name, header);
        if (header.isEmpty())
            header = "[General]";
        else if (header.compare("general", Qt::CaseInsensitive) == 0)
            header = "[%General]";
        else
            header = '[' + header + ']';
        // A blank line separates sections. The unnamed section sorts first and so comes out as
        // [General] at the top.
        if (!first)
            text += '\n';
        first = false;
        text += header + '\n';
        // A QVariantMap iterates its keys in sorted order, so equal maps give the same text.
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            appendEscapedKey(it.key(), text);
            text += '=';
            appendValue(it.value(), text);
            text += '\n';
        }
    }
    return text;
}

} // namespace IniText
