#pragma once
// A number field of the sidebar panels (control points, automation): it takes what the fields'
// rule admits (NewNumberFieldValidator), remembers its last number (KeepLastNumber), and a key it
// refuses sounds the platform's alert (Dialogs::beep), so the user knows that the text is not
// what was typed: a character the rule does not admit, a paste it cannot take, any typing into a
// read-only field. A text the program writes never sounds it, whatever it holds.

#include "ui/PanelStyle.h"

#include <QLineEdit>

class NumberField final : public QLineEdit
{
    Q_OBJECT

public:
    NumberField(const QString &text, NumberSign sign, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    bool m_typing = false; // a key or an input method's text is being taken
};
