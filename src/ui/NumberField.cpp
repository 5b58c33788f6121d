#include "ui/NumberField.h"

#include "ui/Dialogs.h"

#include <QKeyEvent>

NumberField::NumberField(const QString &text, NumberSign sign, QWidget *parent) : QLineEdit(parent)
{
    setValidator(NewNumberFieldValidator(this, sign));
    setText(text);
    KeepLastNumber(this);
    // The field refuses a change by the user and by the program alike; only the user's is told.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (m_typing)
            Dialogs::beep();
    });
}

void NumberField::keyPressEvent(QKeyEvent *event)
{
    const bool character = !event->text().isEmpty() && event->text().at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    m_typing = true;
    QLineEdit::keyPressEvent(event);
    m_typing = false;
    // A read-only field passes a typed character on instead of refusing it.
    if (isReadOnly() && character && !event->isAccepted())
        Dialogs::beep();
}

void NumberField::inputMethodEvent(QInputMethodEvent *event)
{
    m_typing = true;
    QLineEdit::inputMethodEvent(event);
    m_typing = false;
}
