#include "ccControlPoint.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <charconv>

namespace {

QFont arialFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// 0xAARRGGBB with alpha as transparency <-> QColor with alpha as opacity.
QColor toQColor(quint32 color)
{
    return QColor(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF),
                  255 - int((color >> 24) & 0xFF));
}

quint32 fromQColor(const QColor &c)
{
    return (quint32(255 - c.alpha()) << 24) | (quint32(c.red()) << 16) | (quint32(c.green()) << 8)
        | quint32(c.blue());
}

void setLabelColor(QLabel *label, quint32 color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, toQColor(color));
    label->setPalette(pal);
}

void setFieldColor(QLineEdit *field, quint32 color)
{
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, toQColor(color));
    field->setPalette(pal);
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QRect &geometry, const QString &text,
                  int pixelSize, quint32 color)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(arialFont(pixelSize, true));
    label->setTextFormat(Qt::PlainText);
    setLabelColor(label, color);
    return label;
}

QLineEdit *makeField(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *field = new QLineEdit(QStringLiteral("0"), parent);
    field->setObjectName(name);
    field->setGeometry(geometry);
    field->setFont(arialFont(11, false));
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::white);
    field->setPalette(pal);
    setFieldColor(field, 0x77000B);
    // What a user may type: at most five digits, a point and at most eight digits. A validator
    // only filters typing, so a number the program writes (a minus sign for a point dragged off
    // the plot, a long fraction) is shown exactly as written and reads back the same.
    static const QRegularExpression rule(QStringLiteral("[0-9]{0,5}(\\.[0-9]{0,8})?"));
    field->setValidator(new QRegularExpressionValidator(rule, field));
    return field;
}

} // namespace

ccControlPoint::ccControlPoint(QWidget *parent)
    : QWidget(parent)
{
    Layout();
    CreateControls();
}

void ccControlPoint::Layout()
{
    setObjectName(QStringLiteral("ccControlPoint"));
    setGeometry(0, 0, 150, 70);
    setFixedSize(150, 70);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xBB, 0xBB, 0xBB));
    // The style's greyed text is about as light as the panel and would vanish on it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void ccControlPoint::CreateControls()
{
    m_lTitle = makeLabel(this, QStringLiteral("lTitle"), QRect(5, 0, 142, 20), QStringLiteral("CONTROL POINT A"),
                         10, 0x525252);
    m_lY = makeLabel(this, QStringLiteral("lY"), QRect(14, 44, 20, 20), QStringLiteral("Y"), 11, 0x000077);
    m_tfX = makeField(this, QStringLiteral("tfX"), QRect(33, 19, 108, 20));
    m_tfX->installEventFilter(this);
    connect(m_tfX, &QLineEdit::textChanged, this, [this] { tfX_TextChange(); });
    m_tfY = makeField(this, QStringLiteral("tfY"), QRect(33, 43, 108, 20));
    m_tfY->installEventFilter(this);
    connect(m_tfY, &QLineEdit::textChanged, this, [this] { tfY_TextChange(); });
    m_lX = makeLabel(this, QStringLiteral("lX"), QRect(14, 20, 20, 20), QStringLiteral("X"), 11, 0x005D18);
}

bool ccControlPoint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_tfX)
            tfX_GotFocus();
        else if (watched == m_tfY)
            tfY_GotFocus();
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == m_tfX)
            tfX_LostFocus();
        else if (watched == m_tfY)
            tfY_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

QString ccControlPoint::NumberToText(double value)
{
    // Fixed notation with no precision given is the shortest text that reads back exactly.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

double ccControlPoint::TextToNumber(const QString &text)
{
    // The leading number of the text, as a user of a calculator field expects; nothing -> 0.
    const QByteArray bytes = text.toLatin1();
    double value = 0.0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

quint32 ccControlPoint::TextColor() const
{
    return fromQColor(m_lX->palette().color(QPalette::WindowText));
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
    m_tfX->setText(QString());
    m_tfX->setText(NumberToText(value));
}

double ccControlPoint::Y() const
{
    return TextToNumber(m_tfY->text());
}

void ccControlPoint::setY(double value)
{
    m_tfY->setText(QString());
    m_tfY->setText(NumberToText(value));
}

Point ccControlPoint::P() const
{
    const double x = X();
    const double y = Y();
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
    if (!hasFocusX && !hasFocusY)
        m_tfX->setFocus(Qt::OtherFocusReason);
}

void ccControlPoint::tfX_TextChange() { textChanged(); }
void ccControlPoint::tfY_TextChange() { textChanged(); }
void ccControlPoint::tfX_GotFocus() { hasFocusX = true; }
void ccControlPoint::tfX_LostFocus() { hasFocusX = false; }
void ccControlPoint::tfY_GotFocus() { hasFocusY = true; }
void ccControlPoint::tfY_LostFocus() { hasFocusY = false; }

void ccControlPoint::textChanged()
{
    if (DoNotDelegate)
        return;
    if (!isSignalConnected(QMetaMethod::fromSignal(&ccControlPoint::PointChanged)))
        return;
    const double x = TextToNumber(m_tfX->text());
    const double y = TextToNumber(m_tfY->text());
    emit PointChanged(Point(x, y, id));
}
