#include "ui/EditFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

EditFocus::EditFocus(QLineEdit *field) : QObject(field), m_field(field)
{
    field->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { focusChanged(now); });
}

bool EditFocus::takenApart() const
{
    // A field being destroyed gives up the focus from inside its QWidget destructor, when it is a
    // line edit no more: nothing of it may be used then, and its owner may be half gone too.
    return !qobject_cast<const QLineEdit *>(m_field);
}

bool EditFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || takenApart())
        return false;
    if (event->type() == QEvent::FocusIn) {
        m_lentToMenuBar = false;
        if (!m_editing) {
            m_editing = true;
            emit began();
        }
    } else if (event->type() == QEvent::FocusOut && m_editing) {
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::PopupFocusReason:
        case Qt::ActiveWindowFocusReason:
            break; // the focus comes back to the field
        case Qt::MenuBarFocusReason:
            // The bar walks its menus for the field; it hands the keyboard back when they close.
            if (qobject_cast<QMenuBar *>(QApplication::focusWidget()))
                m_lentToMenuBar = true;
            else
                end();
            break;
        default:
            end();
            break;
        }
    }
    return false;
}

void EditFocus::focusChanged(QWidget *now)
{
    // While the bar holds the keyboard the field hears nothing of where it goes next: another
    // control of the window taking it ends the edit. A menu, another window, or the keyboard
    // leaving every window for a while does not.
    if (!m_lentToMenuBar || takenApart() || !now || now == m_field
        || now->window() != m_field->window() || qobject_cast<QMenuBar *>(now)
        || qobject_cast<QMenu *>(now->window()))
        return;
    end();
}

void EditFocus::end()
{
    m_lentToMenuBar = false;
    m_editing = false;
    emit ended();
    m_field->setCursorPosition(0);
}
