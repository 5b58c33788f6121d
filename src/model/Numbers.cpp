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
