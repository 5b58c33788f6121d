#include "ui/PanelStyle.h"

#include "model/Numbers.h"

#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QWidget>

QFont PanelFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QColor ToQColor(quint32 argb)
{
    return QColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF),
                  255 - int((argb >> 24) & 0xFF));
}

quint32 FromQColor(const QColor &c)
{
    return (quint32(255 - c.alpha()) << 24) | (quint32(c.red()) << 16) | (quint32(c.green()) << 8)
        | quint32(c.blue());
}

void ApplyPanelFace(QWidget *panel)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xBB, 0xBB, 0xBB));
    // The style's greyed text is about as light as the panel and would vanish on it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
}

namespace {

// Many keyboards type a comma as the decimal mark: it becomes the point the fields read, in the
// field itself, so the text shown is the number used.
class NumberFieldValidator final : public QRegularExpressionValidator
{
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;

    State validate(QString &input, int &pos) const override
    {
        input.replace(QLatin1Char(','), QLatin1Char('.'));
        return QRegularExpressionValidator::validate(input, pos);
    }
};

// The last text of its field that was a number; a child of the field, so it goes with it.
class LastNumber final : public QObject
{
    Q_OBJECT

public:
    explicit LastNumber(QLineEdit *field) : QObject(field), text(field->text())
    {
        connect(field, &QLineEdit::textChanged, this, [this](const QString &now) {
            if (!IsIncompleteNumber(now))
                text = now;
        });
    }

    QString text;
};

} // namespace

QValidator *NewNumberFieldValidator(QObject *parent, NumberSign sign)
{
    static const QRegularExpression unsignedRule(QStringLiteral("[0-9]{0,5}(\\.[0-9]{0,8})?"));
    static const QRegularExpression signedRule(QStringLiteral("-?[0-9]{0,5}(\\.[0-9]{0,8})?"));
    return new NumberFieldValidator(sign == NumberSign::Leading ? signedRule : unsignedRule,
                                    parent);
}

void KeepLastNumber(QLineEdit *field)
{
    new LastNumber(field);
}

bool RestoreLastNumber(QLineEdit *field)
{
    const auto *last = field->findChild<LastNumber *>(QString(), Qt::FindDirectChildrenOnly);
    if (!last || !IsIncompleteNumber(field->text()))
        return false;
    field->setText(last->text);
    field->setCursorPosition(0);
    return true;
}

QString OneLineText(const QString &text)
{
    static const QRegularExpression breaks(
        QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    QString line = text;
    line.replace(breaks, QStringLiteral(" "));
    return line;
}

QString OneLineTyped(const QString &text)
{
    QString line = OneLineText(text);
    for (QChar &c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return line;
}

QString TypedLabel(const QString &text)
{
    return OneLineTyped(text).trimmed();
}

#include "PanelStyle.moc"
