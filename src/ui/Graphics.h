#pragma once

// The small drawing layer the editor picture (and the automation panel's velocity graph) draws
// through. Every drawing operation takes integer pixel coordinates; callers compute in double
// precision and convert each value on its own with SaturatingTrunc. Two implementations:
// PainterGraphics paints onto a QImage with QPainter, RecordingGraphics keeps every call as data
// so tests can assert exact geometry without looking at pixels.
//
// Colours are 0xAARRGGBB where the alpha byte is transparency (0 opaque, 255 invisible). The
// context's transparency is a separate percentage (0 opaque, 100 invisible); both apply.

#include <QFont>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QString>
#include <QtGlobal>

#include "model/Numbers.h"

#include <algorithm>
#include <memory>

class QPainter;
class QRectF;

// Largest magnitude SaturatingTrunc returns. Kept well inside int so that the sum of two
// converted values (a left edge plus a width) still fits.
inline constexpr int kGraphicsCoordLimit = (1 << 30) - 1;

// Truncates toward zero; NaN gives 0; values beyond +-kGraphicsCoordLimit (infinities included)
// saturate there. The one conversion of doubles that may be huge or not finite to drawing ints.
// Inline: a traced curve converts four values per segment.
inline int SaturatingTrunc(double v)
{
    return static_cast<int>(
        std::clamp<qint64>(saturatingInt64(v), -kGraphicsCoordLimit, kGraphicsCoordLimit));
}

// A text drawn as a shape: rotated about its anchor, aligned along its run.
struct TextShape
{
    enum Alignment { AlignDefault = 0, AlignLeft = 1, AlignCenter = 2, AlignRight = 3 };

    QString text;
    QString font;
    double size = 12.0; // pixels
    bool bold = false;
    quint32 fillColor = 0; // 0xAARRGGBB, alpha is transparency
    double rotation = 0.0; // radians; positive turns clockwise on screen
    int horizontalAlignment = AlignDefault;
    double x = 0.0; // anchor: the baseline point the alignment refers to
    double y = 0.0;
};

class Graphics
{
public:
    virtual ~Graphics();

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Drawing settings. A new context starts opaque, black, pen width 1, the default font at
    // 12 pixels, not bold, antialiased.
    virtual void SetTransparency(double percent);
    double Transparency() const { return transparency_; }
    virtual void SetForeColor(quint32 argb);
    quint32 ForeColor() const { return foreColor_; }
    virtual void SetPenWidth(int width);
    int PenWidth() const { return penWidth_; }
    virtual void SetTextFont(const QString &family);
    const QString &TextFont() const { return textFont_; }
    virtual void SetTextSize(float pixels);
    float TextSize() const { return textSize_; }
    virtual void SetBold(bool bold);
    bool Bold() const { return bold_; }
    virtual void SetAntiAlias(bool on);
    bool AntiAlias() const { return antiAlias_; }

    // A line between two pixels in the pen width, both end pixels included.
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // Rectangles and ovals by left, top, width and height; nothing is drawn for a width or
    // height of 0 or less.
    virtual void FillRect(int x, int y, int w, int h) = 0;
    virtual void DrawRect(int x, int y, int w, int h) = 0;
    virtual void FillOval(int x, int y, int w, int h) = 0;
    virtual void DrawOval(int x, int y, int w, int h) = 0;
    virtual void FillPolygon(const QList<QPoint> &points) = 0;
    virtual void DrawPolygon(const QList<QPoint> &points) = 0;

    // Text metrics in the current font, in pixels.
    virtual double TextWidth(const QString &text) = 0;
    // Height of the text wrapped at wrapWidth pixels (one line's height for a short text).
    virtual int TextHeight(const QString &text, int wrapWidth) = 0;
    // Text whose baseline starts at (x, y), not wrapped.
    virtual void DrawText(const QString &text, int x, int y) = 0;
    // The shape with its anchor moved by (x, y).
    virtual void DrawTextShape(const TextShape &shape, int x, int y) = 0;

protected:
    double transparency_ = 0.0;
    quint32 foreColor_ = 0x000000;
    int penWidth_ = 1;
    QString textFont_;
    float textSize_ = 12.0f;
    bool bold_ = false;
    bool antiAlias_ = true;
};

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
class PainterGraphics : public Graphics
{
public:
    explicit PainterGraphics(QImage *image);
    ~PainterGraphics() override;
    PainterGraphics(const PainterGraphics &) = delete;
    PainterGraphics &operator=(const PainterGraphics &) = delete;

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

    QImage *image_;
    std::unique_ptr<Canvas> canvas_;
    bool ended_ = false;
};

// One recorded call with the settings in force when it was made.
struct GraphicsCall
{
    enum class Op {
        SetTransparency,
        SetForeColor,
        SetPenWidth,
        SetTextFont,
        SetTextSize,
        SetBold,
        SetAntiAlias,
        Line,
        FillRect,
        DrawRect,
        FillOval,
        DrawOval,
        FillPolygon,
        DrawPolygon,
        Text,
        TextShape
    };

    Op op = Op::Line;
    int x1 = 0, y1 = 0, x2 = 0,
        y2 = 0;           // Line: both ends; rects and ovals: x, y, w, h; Text and TextShape: x, y
    double value = 0.0;   // the value a setter was given (colour, width, size and flags as numbers)
    QString text;         // Text and TextShape; SetTextFont: the family
    QList<QPoint> points; // polygons
    TextShape shape;      // TextShape

    // Settings in force (after a setter: including its effect).
    quint32 color = 0;
    double transparency = 0.0;
    int penWidth = 1;
    QString font;
    float textSize = 12.0f;
    bool bold = false;
};

// Records every call. Text metrics are a fixed rule so tests can state exact positions: a
// character is 0.5 of the text size wide (0.55 when bold) and a line is trunc(1.25 * size)
// high.
class RecordingGraphics : public Graphics
{
public:
    RecordingGraphics(int width, int height);

    int Width() const override { return width_; }
    int Height() const override { return height_; }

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

    const QList<GraphicsCall> &Calls() const { return calls_; }
    QList<GraphicsCall> CallsOf(GraphicsCall::Op op) const;
    void Clear() { calls_.clear(); }

private:
    GraphicsCall Make(GraphicsCall::Op op) const;

    int width_;
    int height_;
    QList<GraphicsCall> calls_;
};
