#pragma once

// Today's drawing layer before the move back to plain QPainter (its own stroking, coverage and
// blending), kept only as the benchmark's reference. See LegacyGraphics.cpp.

#include "ui/Graphics.h"

#include <QFont>
#include <QImage>
#include <QPen>

#include <memory>

// Paints onto a QImage the caller keeps alive for the lifetime of this object, on the calling
// thread. Read the picture after End() (or the destructor): the last drawing may be held until
// then. Joined line segments drawn one after the other with the same settings are stroked as one
// polyline, so a traced curve neither darkens at its joints nor pays for a thousand separate
// strokes.
//
// On the premultiplied and RGB32 formats the editor paints, thick lines, round dots and
// rectangles are covered and blended by this layer straight into the picture's memory: Qt's
// raster engine hands every larger blend made outside its thread pool to that pool and waits for
// it, a thread hand-off per few hundred pixel runs that costs more than the pixels, and its
// stroker spends a millisecond on a curve a thousand pixels long. Rectangles are held and
// blended row by row together. The remaining QPainter drawing (text, other ovals, polygons) is
// kept to runs small enough for the engine to blend in place where it can be.
class LegacyPainterGraphics : public Graphics
{
public:
    explicit LegacyPainterGraphics(QImage *image);
    ~LegacyPainterGraphics() override;
    LegacyPainterGraphics(const LegacyPainterGraphics &) = delete;
    LegacyPainterGraphics &operator=(const LegacyPainterGraphics &) = delete;

    int Width() const override;
    int Height() const override;

    void SetTransparency(double percent) override;
    void SetForeColor(quint32 argb) override;
    void SetPenWidth(int width) override;
    void SetTextFont(const QString &family) override;
    void SetTextSize(float pixels) override;
    void SetBold(bool bold) override;
    void SetAntiAlias(bool on) override;

    void DrawLine(int x1, int y1, int x2, int y2) override;
    void FillRect(int x, int y, int w, int h) override;
    void DrawRect(int x, int y, int w, int h) override;
    void FillOval(int x, int y, int w, int h) override;
    void DrawOval(int x, int y, int w, int h) override;
    void FillPolygon(const QList<QPoint> &points) override;
    void DrawPolygon(const QList<QPoint> &points) override;
    double TextWidth(const QString &text) override;
    int TextHeight(const QString &text, int wrapWidth) override;
    void DrawText(const QString &text, int x, int y) override;
    void DrawTextShape(const TextShape &shape, int x, int y) override;

    // Paints what is still held and ends; later calls draw nothing. Also done by the destructor.
    void End();

private:
    struct Canvas;

    void Flush();
    void FlushChain();
    void FlushFills();
    void FlushUnder(const QRectF &area);
    void BlendArea(const QRect &area, const QColor &colour);
    QPainter *Painter();
    QColor PaintColor(quint32 argb) const;
    QFont CurrentFont() const;
    QPen CurrentPen(Qt::PenJoinStyle join) const;
    bool Active() const;

    QImage *m_image;
    std::unique_ptr<Canvas> m_canvas;
    bool m_ended = false;
};
