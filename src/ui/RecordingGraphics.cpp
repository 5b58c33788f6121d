// The recording twin of the drawing layer (declared in Graphics.h): every call kept as data.

#include "ui/Graphics.h"

// Starts with the base class's default settings and no calls; the width and height are only
// reported back and never clip what is recorded.
RecordingGraphics::RecordingGraphics(int width, int height) : m_width(width), m_height(height) { }

// Stamps a call with the settings in force when it is made; each setter updates the base first and
// then calls this, so its own record already shows its effect.
GraphicsCall RecordingGraphics::Make(GraphicsCall::Op op) const
{
    GraphicsCall c;
    c.op = op;
    c.color = m_foreColor;
    c.transparency = m_transparency;
    c.penWidth = m_penWidth;
    c.font = m_textFont;
    c.textSize = m_textSize;
    c.bold = m_bold;
    return c;
}

// Copies the matching calls in the order they were made; an op never used gives an empty list.
QList<GraphicsCall> RecordingGraphics::CallsOf(GraphicsCall::Op op) const
{
    QList<GraphicsCall> out;
    for (const GraphicsCall &c : m_calls)
        if (c.op == op)
            out << c;
    return out;
}

void RecordingGraphics::SetTransparency(double percent)
{
    Graphics::SetTransparency(percent);
    GraphicsCall c = Make(GraphicsCall::Op::SetTransparency);
    c.value = percent;
    m_calls << c;
}

void RecordingGraphics::SetForeColor(quint32 argb)
{
    Graphics::SetForeColor(argb);
    GraphicsCall c = Make(GraphicsCall::Op::SetForeColor);
    // The colour is kept in the double value field, which holds any 32-bit value exactly:
    // 0xFF000000 is stored as 4278190080.
    c.value = argb;
    m_calls << c;
}

void RecordingGraphics::SetPenWidth(int width)
{
    Graphics::SetPenWidth(width);
    GraphicsCall c = Make(GraphicsCall::Op::SetPenWidth);
    c.value = width;
    m_calls << c;
}

void RecordingGraphics::SetTextFont(const QString &family)
{
    Graphics::SetTextFont(family);
    GraphicsCall c = Make(GraphicsCall::Op::SetTextFont);
    c.text = family;
    m_calls << c;
}

void RecordingGraphics::SetTextSize(float pixels)
{
    Graphics::SetTextSize(pixels);
    GraphicsCall c = Make(GraphicsCall::Op::SetTextSize);
    c.value = pixels;
    m_calls << c;
}

void RecordingGraphics::SetBold(bool bold)
{
    Graphics::SetBold(bold);
    GraphicsCall c = Make(GraphicsCall::Op::SetBold);
    // Flags become 1 or 0 so that every setter's argument fits the one numeric field.
    c.value = bold ? 1 : 0;
    m_calls << c;
}

void RecordingGraphics::SetAntiAlias(bool on)
{
    Graphics::SetAntiAlias(on);
    GraphicsCall c = Make(GraphicsCall::Op::SetAntiAlias);
    c.value = on ? 1 : 0;
    m_calls << c;
}

void RecordingGraphics::DrawLine(int x1, int y1, int x2, int y2)
{
    // The ends are kept as given, neither clipped nor ordered, so a test sees the exact integers
    // the caller computed.
    GraphicsCall c = Make(GraphicsCall::Op::Line);
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    m_calls << c;
}

namespace {

// A rectangle or oval call: left, top, width and height in the places of a line's ends.
GraphicsCall Box(GraphicsCall c, int x, int y, int w, int h)
{
    c.x1 = x;
    c.y1 = y;
    c.x2 = w;
    c.y2 = h;
    return c;
}

} // namespace

void RecordingGraphics::FillRect(int x, int y, int w, int h)
{
    // Recorded as given, even with a width or height of 0 or less.
    m_calls << Box(Make(GraphicsCall::Op::FillRect), x, y, w, h);
}
void RecordingGraphics::DrawRect(int x, int y, int w, int h)
{
    m_calls << Box(Make(GraphicsCall::Op::DrawRect), x, y, w, h);
}
void RecordingGraphics::FillOval(int x, int y, int w, int h)
{
    m_calls << Box(Make(GraphicsCall::Op::FillOval), x, y, w, h);
}
void RecordingGraphics::DrawOval(int x, int y, int w, int h)
{
    m_calls << Box(Make(GraphicsCall::Op::DrawOval), x, y, w, h);
}

void RecordingGraphics::FillPolygon(const QList<QPoint> &points)
{
    GraphicsCall c = Make(GraphicsCall::Op::FillPolygon);
    // The list is stored whole; an empty or one-point polygon is recorded like any other.
    c.points = points;
    m_calls << c;
}

void RecordingGraphics::DrawPolygon(const QList<QPoint> &points)
{
    GraphicsCall c = Make(GraphicsCall::Op::DrawPolygon);
    c.points = points;
    m_calls << c;
}

double RecordingGraphics::TextWidth(const QString &text)
{
    // Counts UTF-16 code units and ignores the family: "abc" at size 12 gives 3 * 12 * 0.5 = 18,
    // or 19.8 when bold.
    return text.size() * static_cast<double>(m_textSize) * (m_bold ? 0.55 : 0.5);
}

int RecordingGraphics::TextHeight(const QString &, int)
{
    // Ignores the text and the wrap width, so every text is one line high: size 12 gives
    // trunc(15.0) = 15 and size 10 gives trunc(12.5) = 12.
    return SaturatingTrunc(1.25 * static_cast<double>(m_textSize));
}

void RecordingGraphics::DrawText(const QString &text, int x, int y)
{
    GraphicsCall c = Make(GraphicsCall::Op::Text);
    c.text = text;
    c.x1 = x;
    c.y1 = y;
    m_calls << c;
}

void RecordingGraphics::DrawTextShape(const TextShape &shape, int x, int y)
{
    // The text is kept in text as well as in shape, so Text and TextShape calls read alike; the
    // shape's anchor stays as given and the offset goes in x1 and y1.
    GraphicsCall c = Make(GraphicsCall::Op::TextShape);
    c.text = shape.text;
    c.shape = shape;
    c.x1 = x;
    c.y1 = y;
    m_calls << c;
}
