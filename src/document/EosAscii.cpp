/*
 * Builds the console's ASCII curve file as bytes. curveFile appends each record through a local
 * helper that adds LineEnd: the fixed header, the curve's number and its label as labelText
 * filters it, one data line per raw curve point, and the closing marker.
 */
#include "document/EosAscii.h"

#include "model/cCurve.h"

#include <algorithm>

namespace EosAscii {

QByteArray labelText(const QString &label)
{
    QByteArray out;
    out.reserve(label.size());
    // By code point, so a character outside the basic plane is one "?", not two.
    for (const char32_t c : label.toUcs4()) {
        // Control characters and DEL become blanks, so a label "A\nB" is written as "A B".
        if (c < 0x20 || c == 0x7F)
            out += ' ';
        else if (c > 0x7E)
            out += '?';
        else
            out += char(c);
    }
    return out;
}

QByteArray curveFile(const cCurve &curve)
{
    QByteArray out;
    const auto line = [&out](const QByteArray &text) {
        out += text;
        out += LineEnd;
    };
    line("Ident 3:0");
    line("Manufacturer ETC");
    line("Console Eos");
    line("$$Format 1.04");
    line(QByteArray());
    // An id of 0 or below is written as 1.
    line("$Curve " + QByteArray::number(std::max<qint64>(1, curve.id)));
    line("Text " + labelText(curve.label));
    line("$$Interpolated");
    line(QByteArray());
    for (const Point &p : curve.GetRawCurveData(255, 10)) {
        // Both coordinates are cut toward zero, so 127.9 is written as 127.
        line("$$CurveData  " + QByteArray::number(qint64(p.X)) + '@'
             + QByteArray::number(qint64(p.Y)));
    }
    line(QByteArray());
    line("EndData");
    return out;
}

} // namespace EosAscii
