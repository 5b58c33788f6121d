#pragma once
// What the sidebar panels (control point, view options, automation) share: their pixel fonts, the
// conversion of the program's colours to Qt's, the panel face, and the rule of their number fields;
// with the one-line form of the console's texts that the console strip and sheets show.

#include <QColor>
#include <QFont>
#include <QString>
#include <QtGlobal>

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
// digits, no sign, no exponent; a comma typed (or pasted) as the decimal mark becomes the point.
// A validator rather than an input mask: it only filters typing, so a number the program writes
// (a minus sign, a long fraction) is shown exactly and reads back the same.
QValidator *NewNumberFieldValidator(QObject *parent);

// Text from outside (the console) for a label of one line: each line break (CR LF, CR, LF, and
// the vertical tab, form feed, NEL and the Unicode line and paragraph separators) becomes a space.
QString OneLineText(const QString &text);
