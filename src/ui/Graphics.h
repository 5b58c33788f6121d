#pragma once

// The small drawing layer the editor picture (and the automation panel's velocity graph) draws
// through. Every drawing operation takes integer pixel coordinates; callers compute in double
// precision and convert each value on its own with SaturatingTrunc. Two implementations:
// PainterGraphics paints onto a QImage with QPainter, RecordingGraphics keeps every call as data
// so tests can assert exact geometry without looking at pixels.
//
// RunPainting below is the one way our QPainter work reaches the pixels; it holds the two
// measures against Qt 6.4 (see Graphics.cpp).
//
// Colours are 0xAARRGGBB where the alpha byte is transparency (0 opaque, 255 invisible). The
// context's transparency is a separate percentage (0 opaque, 100 invisible); both apply.

#include <QFont>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include "model/Numbers.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;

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

// Runs paint, which paints with QPainter onto images only and never waits for the calling
// thread, as one task on QThreadPool::globalInstance() and waits for it (inline when the caller
// is a thread of that pool). Qt 6.4's raster engine then blends in place instead of handing the
// blends of a large fill or stroke to that pool. What paint throws is thrown here.
void RunPainting(const std::function<void()> &paint);

// The font PainterGraphics draws and measures a text in: the family, or the application's
// default font when the family is empty (what a new context starts with), at the size in pixels
// truncated (12 when that is not positive). Never Qt's match for an empty family name: that is
// whichever installed family sorts first, which changes as font packages come and go.
QFont GraphicsFont(const QString &family, double pixels, bool bold);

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
    double Transparency() const { return m_transparency; }
    virtual void SetForeColor(quint32 argb);
    quint32 ForeColor() const { return m_foreColor; }
    virtual void SetPenWidth(int width);
    int PenWidth() const { return m_penWidth; }
    virtual void SetTextFont(const QString &family);
    const QString &TextFont() const { return m_textFont; }
    virtual void SetTextSize(float pixels);
    float TextSize() const { return m_textSize; }
    virtual void SetBold(bool bold);
    bool Bold() const { return m_bold; }
    virtual void SetAntiAlias(bool on);
    bool AntiAlias() const { return m_antiAlias; }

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
    double m_transparency = 0.0;
    quint32 m_foreColor = 0x000000;
    int m_penWidth = 1;
    QString m_textFont;
    float m_textSize = 12.0f;
    bool m_bold = false;
    bool m_antiAlias = true;
};

// Paints onto a QImage with QPainter, antialiased. The drawing calls are queued and painted
// together by End() (or the destructor), so read the picture after End(). Joined line segments
// drawn one after the other with the same settings are stroked as one polyline: a translucent
// curve does not darken at its joints. A long chain of thick segments (a curve traced a pixel at
// a time) is thinned first, to within a third of a pixel of the pixels its points lie in. Lines
// end square: a line covers the pixels from its first to its last point and, when thick, half
// its width beyond them. A one-pixel line along a row or a column is filled as the rectangle of
// its pixels.
//
// The queued painting runs on Qt's global thread pool (see RunPainting in Graphics.cpp): drawn
// from any other thread, Qt 6.4's raster engine hands every larger blend to that pool.
class PainterGraphics : public Graphics
{
public:
    explicit PainterGraphics(QImage *image);
    ~PainterGraphics() override;
    PainterGraphics(const PainterGraphics &) = delete;
    PainterGraphics &operator=(const PainterGraphics &) = delete;

    int Width() const override;
    int Height() const override;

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
    // Replaces the pixels of the picture within areas, and the rest of the 8-pixel tiles they
    // reach into (every pixel when areas is empty), by those of image, a picture of the same
    // size and format: a layer drawn earlier and kept.
    void CopyImage(const QImage &image, const std::vector<QRect> &areas = {});
    // Rectangles that hold every pixel the drawing calls other than CopyImage may change (more,
    // never fewer). Joined lines count once their chain closes (at the next other call,
    // CopyImage or End()): read it after End() to have them all.
    const std::vector<QRect> &Touched() const { return m_touched; }

    // Paints what is queued and ends; later calls draw nothing. Also done by the destructor.
    void End();

private:
    struct Chain;
    using Paint = std::function<void(QPainter &)>;

    void Queue(Paint paint, const QRect &touches);
    void CloseChain();
    QColor PaintColor(quint32 argb) const;
    QPen CurrentPen() const;
    QFont CurrentFont() const;
    bool Active() const;

    QImage *m_image;
    std::vector<std::pair<bool, Paint>> m_queue; // antialiased or not, and the painting
    std::unique_ptr<Chain> m_chain;
    std::vector<QRect> m_touched;
    bool m_ended = false;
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

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }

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

    const QList<GraphicsCall> &Calls() const { return m_calls; }
    QList<GraphicsCall> CallsOf(GraphicsCall::Op op) const;

private:
    GraphicsCall Make(GraphicsCall::Op op) const;

    int m_width;
    int m_height;
    QList<GraphicsCall> m_calls;
};
