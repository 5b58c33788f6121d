/*
 * Converts doubles to and from the text of number fields in the C locale, reading a comma as the
 * decimal point, and trims pasted text down to the value it carries.
 */
#include "model/Numbers.h"

#include <QLocale>

#include <charconv>

QString NumberToText(double value)
{
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

double TextToNumber(const QString &text)
{
    // A comma is the decimal mark of many keyboards: it reads as the point.
    QByteArray bytes = text.toLatin1();
    bytes.replace(',', '.');
    double value = 0.0;
    // A leading plus sign or blank, or a number beyond the double range, fails here and reads 0.
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

bool IsIncompleteNumber(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-.");
}

QString PastedFieldText(const QString &text)
{
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    const auto trimBlanks = [&isBlank](QStringView t) {
        while (!t.isEmpty() && isBlank(t.front()))
            t = t.mid(1);
        while (!t.isEmpty() && isBlank(t.back()))
            t.chop(1);
        return t;
    };
    QStringView t = trimBlanks(text);
    // The pair is tested first so that both halves of a CRLF go; the second trim then removes
    // blanks that stood before the break ("0.5 \n" gives "0.5").
    if (t.endsWith(u"\r\n"))
        t.chop(2);
    else if (t.endsWith(u'\n') || t.endsWith(u'\r'))
        t.chop(1);
    return trimBlanks(t).toString();
}
