#pragma once
// A sidebar panel as it sits in a document window: the panel itself, plus the window it belongs
// to and a control index. The window is held weakly, so a panel never keeps its window alive:
// Window() is null before a window is set and once that window is gone. The window sets itself
// when it adds the panel; nothing in the program sets an index, which stays 0.

#include <QPointer>
#include <QWidget>

template <typename Panel>
class EmbeddedPanel : public Panel
{
public:
    explicit EmbeddedPanel(QWidget *parent = nullptr) : Panel(parent) { }

    qint64 Index = 0;

    // Any window; each call replaces the one before.
    void _SetWindow(QWidget *window) { m_ownerWindow = window; }
    QWidget *Window() const { return m_ownerWindow.data(); }
    qint64 _Index() const { return Index; }
    void _SetIndex(qint64 index) { Index = index; }

private:
    QPointer<QWidget> m_ownerWindow;
};
