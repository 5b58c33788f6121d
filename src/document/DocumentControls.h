#pragma once
// The plain controls of the document window that Qt has no exact widget for, and the arithmetic
// that keeps the window's controls on their locked edges when the window changes size.

#include "ui/LockedEdges.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

// A filled rectangle with a border whose top and left edges take one colour and whose bottom and
// right edges take another. Colours are the program's 0xAARRGGBB (alpha as transparency, so
// 0xRRGGBB is opaque).
class FrameRect : public QWidget
{
    Q_OBJECT

public:
    explicit FrameRect(QWidget *parent = nullptr);

    quint32 FillColor = 0xFFFFFF;
    int BorderWidth = 1;
    quint32 TopLeftColor = 0x000000;
    quint32 BottomRightColor = 0x000000;

    // A press of the left button goes here with the position in the rectangle; true claims the
    // press, false lets it go on to the parent.
    std::function<bool(int x, int y)> MouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// A canvas that shows a picture as its backdrop, scaled to fit inside it and centred.
class LogoCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit LogoCanvas(QWidget *parent = nullptr);

    void setBackdrop(const QImage &picture);
    QImage backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_backdrop;
};

// The window's content area: the 700 x 540 points in which every control is placed.
class ContentPane : public QWidget
{
    Q_OBJECT

public:
    explicit ContentPane(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {700, 540}; }
    QSize minimumSizeHint() const override { return {700, 540}; }
};

// Locked edges. Each registered child keeps the distance of each of its locked edges from the
// same edge of its parent: locked left and right it stretches with the parent, locked right only
// it moves with the parent's right edge, otherwise it stays (the same vertically). The new place
// is worked out from the parent's size as this object last laid it out, never from the child's
// pending geometry, so a parent hidden while it changed size (a page of a page panel) gets its
// children right all the same.
class EdgeLocks
{
public:
    enum Edge {
        Left = LockedEdges::Left,
        Top = LockedEdges::Top,
        Right = LockedEdges::Right,
        Bottom = LockedEdges::Bottom
    };

    // The size the parent's children were placed for.
    void setKnownSize(const QWidget *parent, QSize size);
    // Registers child (already placed) with the locked edges of its parent.
    void lock(QWidget *child, int edges);
    // A child that always has its parent's size without being placed here (a page of a
    // QStackedWidget, whose own layout sizes it); its children follow its parent.
    void fill(QWidget *parent, QWidget *child);
    // The parent now measures newSize: moves and stretches its locked children.
    void parentResized(const QWidget *parent, QSize newSize);

private:
    struct Entry
    {
        QPointer<QWidget> child;
        int edges = 0;
    };
    QHash<const QWidget *, QList<Entry>> m_children;
    QHash<const QWidget *, QList<QPointer<QWidget>>> m_fills;
    QHash<const QWidget *, QSize> m_known;
};
