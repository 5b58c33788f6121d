/*
 * Draws the document window's framed rectangles and fitted backdrop, and keeps locked children in
 * place when a parent changes size. EdgeLocks stores each parent's last laid-out size. On
 * parentResized it takes the change from that stored size, moves each locked child through
 * LockedEdges::Follow, then recurses into children and fill pages whose sizes it knows. A parent
 * must get a size through setKnownSize or fill before its first resize, or that resize only
 * records the size.
 */
#include "document/DocumentControls.h"

#include "ui/PanelStyle.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// ---------------------------------------------------------------------------------------------

FrameRect::FrameRect(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void FrameRect::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), ToQColor(FillColor));
    // The border is clamped to the widget's size: a 2-pixel-wide rectangle with BorderWidth 5 gets
    // a 2-pixel border, and a zero size draws only the fill.
    const int b = std::min({BorderWidth, w, h});
    if (b <= 0)
        return;
    // Bottom and right first, so the top-left colour owns the two corners it shares with them.
    p.fillRect(QRect(0, h - b, w, b), ToQColor(BottomRightColor));
    p.fillRect(QRect(w - b, 0, b, h), ToQColor(BottomRightColor));
    p.fillRect(QRect(0, 0, w, b), ToQColor(TopLeftColor));
    p.fillRect(QRect(0, 0, b, h), ToQColor(TopLeftColor));
}

void FrameRect::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // With no MouseDown set, or one that returns false, the press is ignored and reaches the
    // parent.
    if (event->button() == Qt::LeftButton && MouseDown && MouseDown(pos.x(), pos.y()))
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------------------------------------

LogoCanvas::LogoCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void LogoCanvas::setBackdrop(const QImage &picture)
{
    m_backdrop = picture;
    update();
}

void LogoCanvas::paintEvent(QPaintEvent *)
{
    if (m_backdrop.isNull() || width() <= 0 || height() <= 0)
        return;
    // A 200x100 picture in a 100x100 canvas scales to 100x50 and is drawn 25 pixels down.
    QSize fitted = m_backdrop.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_backdrop);
}

// ---------------------------------------------------------------------------------------------

ContentPane::ContentPane(QWidget *parent) : QWidget(parent) { }

// ---------------------------------------------------------------------------------------------

void EdgeLocks::setKnownSize(const QWidget *parent, QSize size)
{
    m_known.insert(parent, size);
}

void EdgeLocks::lock(QWidget *child, int edges)
{
    m_children[child->parentWidget()].append({child, edges});
}

void EdgeLocks::fill(QWidget *parent, QWidget *child)
{
    m_fills[parent].append(child);
    // The page starts with its parent's known size, so its own locked children have a base for
    // their first resize.
    m_known.insert(child, m_known.value(parent));
}

void EdgeLocks::parentResized(const QWidget *parent, QSize newSize)
{
    const QSize old = m_known.value(parent);
    // An unknown parent gives an invalid size; its children stay where they are.
    if (!old.isValid() || old == newSize) {
        m_known.insert(parent, newSize);
        return;
    }
    m_known.insert(parent, newSize);
    // For example, a known size of 700x540 becoming 800x540 gives dx 100, so a right-locked child
    // moves 100 to the right.
    const int dx = newSize.width() - old.width();
    const int dy = newSize.height() - old.height();

    for (const Entry &e : m_children.value(parent)) {
        QWidget *c = e.child;
        if (!c)
            continue;
        const QRect g = LockedEdges::Follow(c->geometry(), QSize(dx, dy), e.edges);
        c->setGeometry(g);
        // A child that is itself a known parent passes its new size on to its own locked children.
        if (m_known.contains(c))
            parentResized(c, g.size());
    }
    for (const QPointer<QWidget> &f : m_fills.value(parent)) {
        if (f)
            parentResized(f, newSize);
    }
}
