#pragma once
// Whether the user is editing a text field: from the moment it takes the keyboard focus until the
// focus goes to another control. Some focus losses only lend the keyboard for a while, and the
// edit goes on through them: a menu popping up, the window going inactive, and the window's menu
// bar taking the keyboard while the user walks the menus with it (Alt, a title's Alt+letter).
// Once the bar hands the keyboard to another control of the window (a click elsewhere) the edit
// ends then. A menu looked at with the keyboard and one opened with the mouse act alike.
//
// When an edit ends the field shows its text from the start: a long number scrolled to its end
// would read as another one.

#include <QObject>

class QEvent;
class QLineEdit;
class QWidget;

class EditFocus final : public QObject
{
    Q_OBJECT

public:
    // Follows field for its whole life, as a child of it.
    explicit EditFocus(QLineEdit *field);

    bool editing() const { return m_editing; }

signals:
    void began();
    // After the owner's handlers of ended() ran, the field shows its text from the start.
    void ended();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool takenApart() const;
    void focusChanged(QWidget *now);
    void end();

    QLineEdit *m_field;
    bool m_editing = false;
    bool m_lentToMenuBar = false; // the window's menu bar holds the keyboard for the field
};
