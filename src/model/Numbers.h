#pragma once
// Numbers crossing into and out of the program: doubles that may be huge or not finite (values from
// files, the console, typed text) converted to integers without undefined behaviour, and the one
// number <-> text pair every field uses, with the text a paste puts into a number or address field.

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <limits>

// Truncates toward zero; saturates at the 64-bit limits; NaN gives 0.
inline qint64 saturatingInt64(double d)
{
    if (std::isnan(d))
        return 0;
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    if (d <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

// C locale, the shortest text that reads back as the same double, never with an exponent
// (23 gives "23", 1e-8 gives "0.00000001").
QString NumberToText(double value);

// C locale, except that a comma reads as the decimal point ("0,5" is 0.5). The leading number of
// the text, as a calculator field reads it ("5." is 5, ".5" is 0.5); an empty text, one that does
// not start with a number, or one that is not finite reads 0.
double TextToNumber(const QString &text);

// True for a text that has begun a number but holds no digit yet: a minus sign, a decimal mark, or
// both ("-", ".", "-.", "," ...). It is no value at all, so a field holding it changes nothing; an
// empty text is not one of them (it reads 0).
bool IsIncompleteNumber(const QString &text);

// What a paste puts into a field of numbers or of an address: the pasted text without the blanks
// (spaces, tabs) around it and without one line break at its end, as a spreadsheet cell or a
// copied line carries them ("0.5\n", " 0.25 ", "10.0.0.1\r\n"). A second line break stays, and
// the field refuses it: the text is more than one line.
QString PastedFieldText(const QString &text);
