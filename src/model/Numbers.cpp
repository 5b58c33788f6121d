#include "model/Numbers.h"

#include <QLocale>

#include <charconv>

QString NumberToText(double value)
{
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

double TextToNumber(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    double value = 0.0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}
