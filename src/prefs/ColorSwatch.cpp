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
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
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
