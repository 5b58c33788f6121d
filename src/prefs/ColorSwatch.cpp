#include "prefs/ColorSwatch.h"

#include "ui/PanelStyle.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Mouse positions may carry fractions on scaled screens; flooring keeps a point just left of or
// above the swatch negative, so it never counts as the swatch's first column or row.
qint64 whole(qreal v)
{
    return static_cast<qint64>(std::floor(v));
}

} // namespace

ColorSwatch::ColorSwatch(QWidget *parent) : QWidget(parent) { }

void ColorSwatch::setFillColor(quint32 color)
{
    if (fill == color)
        return;
    fill = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(fill));
    // The border as four filled strips: a stroked rectangle leaves a corner pixel of the fill
    // showing on a high-density screen, where its pen is more than one pixel wide.
    const int w = width(), h = height();
    p.fillRect(0, 0, w, 1, Qt::black);
    p.fillRect(0, h - 1, w, 1, Qt::black);
    p.fillRect(0, 1, 1, h - 2, Qt::black);
    p.fillRect(w - 1, 1, 1, h - 2, Qt::black);
}

void ColorSwatch::mousePressEvent(QMouseEvent *event)
{
    // A second button pressed while one is held belongs to the press already taken.
    if (event->button() != Qt::LeftButton || pressHeld) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    pressHeld = MouseDown && MouseDown(whole(at.x()), whole(at.y()));
    if (pressHeld)
        event->accept();
    else
        event->ignore();
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pressHeld) {
        event->ignore();
        return;
    }
    pressHeld = false;
    event->accept();
    const QPointF at = event->position();
    if (MouseUp)
        MouseUp(whole(at.x()), whole(at.y()));
}
