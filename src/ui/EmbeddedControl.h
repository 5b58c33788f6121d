#pragma once
// A control as it sits in a window: the control itself, plus the window it belongs to and a
// control index. The document window's sidebar panels and the about window's close timer are
// made this way. The window is held weakly, so a control never keeps its window alive: Window()
// is null before a window is set and once that window is gone, and the link goes with the
// control. The window sets itself when it adds the control; nothing in the program sets an
// index, which stays 0, and nothing reads either.

#include <QPointer>
#include <QWidget>

#include <utility>

template <typename Control>
class EmbeddedControl : public Control
{
public:
    // The control's own constructor, whatever its parent's type (a widget, or any object for a
    // timer).
    template <typename... Args>
    explicit EmbeddedControl(Args &&...args) : Control(std::forward<Args>(args)...)
    { }

    qint64 Index = 0;

    // Any window; each call replaces the one before.
    void _SetWindow(QWidget *window) { m_ownerWindow = window; }
    QWidget *Window() const { return m_ownerWindow.data(); }
    qint64 _Index() const { return Index; }
    void _SetIndex(qint64 index) { Index = index; }

private:
    QPointer<QWidget> m_ownerWindow;
};
