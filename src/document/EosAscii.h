#pragma once
// The Eos ASCII curve file: the USITT ASCII show-file layout with ETC's keywords, holding one
// curve (its number, its label and its output level at each whole input level 0-255), for
// import into the show of an Eos console. Written, never read.
//
//   Ident 3:0 / Manufacturer ETC / Console Eos / $$Format 1.04 / (empty)
//   $Curve <number> / Text <label> / $$Interpolated / (empty)
//   $$CurveData  <in>@<out>   (one line per level)
//   (empty) / EndData
//
// The file is ASCII only, every line (the last included) ends with LineEnd. The label is made
// safe for a line of its own: control characters (line ends among them) become blanks, so a
// label can never add records to the show file, and characters outside ASCII become "?". The
// number is the curve's, at least 1.

#include <QByteArray>
#include <QString>

class cCurve;

namespace EosAscii {

// CR LF: what the consoles' own ASCII exports use, and what every reader of the format accepts.
inline constexpr char LineEnd[] = "\r\n";

// The label as it stands in the file's "Text" line.
QByteArray labelText(const QString &label);
// The whole file for the curve.
QByteArray curveFile(const cCurve &curve);

} // namespace EosAscii
