#pragma once
// Claims every key for the control it watches before any shortcut may take it, as a text field
// does for the keys its platform binds to editing (Ctrl+E, "end of line", on Linux desktops; the
// offscreen platform binds fewer).

#include <QEvent>
#include <QObject>

class ClaimsEveryKey : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return false;
    }
};
