/*
 * Builds a fixed panel of a title, two labels and two number fields, then sends every field event
 * through the panel's private handlers. Any text change, whether typed or written by setX and
 * setY, goes to textChanged. That method reads both fields together and emits PointChanged with
 * the panel's id, unless DoNotDelegate is set, nobody listens, or a field holds a number only
 * begun. Focus start and end from the EditFocus helpers set and clear hasFocusX and hasFocusY.
 * Each end also runs DropIncompleteText, which raises DoNotDelegate around its restore so putting
 * a number back reports nothing.
 */
#include "editor/ccControlPoint.h"

#include "model/Numbers.h"
#include "ui/EditFocus.h"
#include "ui/NumberField.h"
#include "ui/PanelStyle.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPalette>

namespace {

// Edits a copy of the label's current palette and writes it back, so only the WindowText role
// changes and any role set before is kept.
void setLabelColor(QLabel *label, quint32 color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ToQColor(color));
    label->setPalette(pal);
}

void setFieldColor(QLineEdit *field, quint32 color)
{
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, ToQColor(color));
    field->setPalette(pal);
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QRect &geometry, const QString &text,
                  int pixelSize, quint32 color)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(PanelFont(pixelSize, true));
    label->setTextFormat(Qt::PlainText);
    setLabelColor(label, color);
    return label;
}

QLineEdit *makeField(QWidget *parent, const QString &name, const QRect &geometry)
{
    // The curve holds values below 0 (a point dragged off the plot): a typed one may be too.
    auto *field = new NumberField(QStringLiteral("0"), NumberSign::Leading, parent);
    field->setObjectName(name);
    field->setGeometry(geometry);
    field->setFont(PanelFont(11, false));
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::white);
    field->setPalette(pal);
    // Every field starts in this red text on white until setTextColor replaces its Text role; the
    // white Base survives that call because setFieldColor copies the current palette first.
    setFieldColor(field, 0x77000B);
    return field;
}

} // namespace

ccControlPoint::ccControlPoint(QWidget *parent) : QWidget(parent)
{
    // Layout fixes the panel at 150 by 70 before any child exists; every child rectangle fits
    // inside it, the fields ending at x 141 and y 63.
    Layout();
    CreateControls();
}

void ccControlPoint::Layout()
{
    setObjectName(QStringLiteral("ccControlPoint"));
    setGeometry(0, 0, 150, 70);
    setFixedSize(150, 70);
    ApplyPanelFace(this);
    setFocusPolicy(Qt::NoFocus);
}

void ccControlPoint::CreateControls()
{
    m_lTitle = makeLabel(this, QStringLiteral("lTitle"), QRect(5, 0, 142, 20),
                         QStringLiteral("CONTROL POINT A"), 10, 0x525252);
    m_lY = makeLabel(this, QStringLiteral("lY"), QRect(14, 44, 20, 20), QStringLiteral("Y"), 11,
                     0x000077);
    // The X field is created before the Y field, so Tab moves from X to Y; the labels take no
    // focus.
    m_tfX = makeField(this, QStringLiteral("tfX"), QRect(33, 19, 108, 20));
    auto *editX = new EditFocus(m_tfX);
    connect(editX, &EditFocus::began, this, [this] { tfX_GotFocus(); });
    connect(editX, &EditFocus::ended, this, [this] { tfX_LostFocus(); });
    connect(m_tfX, &QLineEdit::textChanged, this, [this] { tfX_TextChange(); });
    m_tfY = makeField(this, QStringLiteral("tfY"), QRect(33, 43, 108, 20));
    auto *editY = new EditFocus(m_tfY);
    connect(editY, &EditFocus::began, this, [this] { tfY_GotFocus(); });
    connect(editY, &EditFocus::ended, this, [this] { tfY_LostFocus(); });
    connect(m_tfY, &QLineEdit::textChanged, this, [this] { tfY_TextChange(); });
    m_lX = makeLabel(this, QStringLiteral("lX"), QRect(14, 20, 20, 20), QStringLiteral("X"), 11,
                     0x005D18);
}

quint32 ccControlPoint::TextColor() const
{
    // Until setTextColor is called the parts differ (X label 0x005D18, Y label 0x000077, fields
    // 0x77000B), so this returns the X label's colour only.
    return FromQColor(m_lX->palette().color(QPalette::WindowText));
}

void ccControlPoint::setTextColor(quint32 color)
{
    setLabelColor(m_lX, color);
    setLabelColor(m_lY, color);
    setFieldColor(m_tfX, color);
    setFieldColor(m_tfY, color);
}

QString ccControlPoint::Title() const
{
    return m_lTitle->text();
}

void ccControlPoint::setTitle(const QString &title)
{
    m_lTitle->setText(title.toUpper());
}

double ccControlPoint::X() const
{
    return TextToNumber(m_tfX->text());
}

void ccControlPoint::setX(double value)
{
    // Through setP, a move from (1, 2) to (3, 4) is reported in steps: one report pairs the new X
    // 3 with the old Y 2 before the last gives (3, 4).
    m_tfX->setText(QString());
    m_tfX->setText(NumberToText(value));
    // Shown from its first digit: a long number scrolled to its end would read as another one.
    m_tfX->setCursorPosition(0);
}

double ccControlPoint::Y() const
{
    return TextToNumber(m_tfY->text());
}

void ccControlPoint::setY(double value)
{
    m_tfY->setText(QString());
    m_tfY->setText(NumberToText(value));
    m_tfY->setCursorPosition(0);
}

Point ccControlPoint::P() const
{
    const double x = X();
    const double y = Y();
    // Carries -1 rather than the panel's id, unlike the points that PointChanged reports.
    return Point(x, y, -1);
}

void ccControlPoint::setP(const Point &p)
{
    setX(p.X);
    setY(p.Y);
}

void ccControlPoint::setP(const Point *p)
{
    if (p)
        setP(*p);
}

bool ccControlPoint::HasFocus() const
{
    return hasFocusX || hasFocusY;
}

void ccControlPoint::setHasFocus(bool)
{
    // The argument is ignored; when either field already holds the focus nothing moves, so a user
    // editing Y keeps it.
    if (!hasFocusX && !hasFocusY)
        m_tfX->setFocus(Qt::OtherFocusReason);
}

void ccControlPoint::tfX_TextChange()
{
    textChanged();
}
void ccControlPoint::tfY_TextChange()
{
    textChanged();
}
void ccControlPoint::tfX_GotFocus()
{
    hasFocusX = true;
}
void ccControlPoint::tfX_LostFocus()
{
    hasFocusX = false;
    DropIncompleteText();
}
void ccControlPoint::tfY_GotFocus()
{
    hasFocusY = true;
}
void ccControlPoint::tfY_LostFocus()
{
    hasFocusY = false;
    DropIncompleteText();
}

void ccControlPoint::textChanged()
{
    if (DoNotDelegate)
        return;
    if (!isSignalConnected(QMetaMethod::fromSignal(&ccControlPoint::PointChanged)))
        return;
    // A lone "-" or "." is a number still being typed, not 0: nothing changes until it is one.
    if (IsIncompleteNumber(m_tfX->text()) || IsIncompleteNumber(m_tfY->text()))
        return;
    const double x = TextToNumber(m_tfX->text());
    const double y = TextToNumber(m_tfY->text());
    // Both values are read fresh from the fields, so a change to X reports whatever Y is currently
    // shown.
    emit PointChanged(Point(x, y, id));
}

void ccControlPoint::DropIncompleteText()
{
    // The previous value is saved and put back, so a caller that had already set DoNotDelegate
    // still has it set afterwards.
    const bool quiet = DoNotDelegate;
    DoNotDelegate = true;
    RestoreLastNumber(m_tfX);
    RestoreLastNumber(m_tfY);
    DoNotDelegate = quiet;
}
