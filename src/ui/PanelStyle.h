#pragma once
// What the sidebar panels (control point, view options, automation) share: their pixel fonts, the
// conversion of the program's colours to Qt's, the panel face, and the rule of their number fields;
// with the one-line form of the console's texts that the console strip and sheets show.

#include <QColor>
#include <QFont>
#include <QString>
#include <QtGlobal>

class QLineEdit;
class QValidator;
class QObject;
class QWidget;

// Arial at a size in pixels; a machine without Arial falls back quietly to a similar family.
QFont PanelFont(int pixelSize, bool bold);

// 0xAARRGGBB with alpha as transparency (0 opaque) <-> QColor with alpha as opacity.
QColor ToQColor(quint32 argb);
quint32 FromQColor(const QColor &color);

// Fills the panel with the sidebar grey; greyed captions stay readable on it.
void ApplyPanelFace(QWidget *panel);

// What a user may type into a number field: at most five digits, a point and at most eight
// digits, no exponent; a comma typed (or pasted) as the decimal mark becomes the point. A field of
// values that may be negative (a control point's) takes a leading minus sign as well; the others
// take no sign. A validator rather than an input mask: it only filters typing, so a number the
// program writes (a minus sign, a long fraction) is shown exactly and reads back the same.
enum class NumberSign { None, Leading };
QValidator *NewNumberFieldValidator(QObject *parent, NumberSign sign = NumberSign::None);

// A number field whose text may be a number only begun ("-", ".", see IsIncompleteNumber) while
// the user types: KeepLastNumber makes the field remember, from its text now on, its last text
// that is a number; RestoreLastNumber puts that text back, shown from its start, when the field
// holds a number only begun, and says whether it did.
void KeepLastNumber(QLineEdit *field);
bool RestoreLastNumber(QLineEdit *field);

// Text from outside (the console) for a label of one line: each line break (CR LF, CR, LF, and
// the vertical tab, form feed, NEL and the Unicode line and paragraph separators) becomes a space.
QString OneLineText(const QString &text);

// Text the user typed or pasted, on one line as a label shows it: each line break (as in
// OneLineText) and every other control character (U+0000 to U+001F and U+007F: a tab, an escape)
// becomes a space. Blanks at either end stay.
QString OneLineTyped(const QString &text);

// A label the user typed or pasted, as a curve takes it and a console gets it: OneLineTyped, then
// without blanks at either end. The document's label field and the export sheet's both go through
// here; a label read from a file does not, and stays as the file has it.
QString TypedLabel(const QString &text);
