#pragma once

#include <QWidget>

#include <functional>

// A plain rectangle filled with one colour inside a black border one pixel wide: the preferences
// window's colour swatch. It knows nothing of preferences; its owner binds the two mouse handlers.
//
// A left-button press goes to MouseDown with the press position; when that returns true the swatch
// keeps the press, and the release of that button goes to MouseUp with the release position, both
// relative to the swatch's top-left corner as it stands when the event arrives (negative or past
// the size when the button is let go outside). Other buttons are not taken.
class ColorSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit ColorSwatch(QWidget *parent = nullptr);

    // 0xAARRGGBB with alpha as transparency; a transparent fill lets the window show through.
    quint32 FillColor() const { return fill; }
    void setFillColor(quint32 color);

    std::function<bool(qint64 x, qint64 y)> MouseDown;
    std::function<void(qint64 x, qint64 y)> MouseUp;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    quint32 fill = 0x00FFFFFF;
    bool pressHeld = false;
};
