#pragma once

#include "model/Point.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

// The sidebar panel of one control point's coordinates: a title and an X and a Y field. Every
// change of either field's text, by typing or by the program, is reported as a new Point through
// PointChanged unless DoNotDelegate is set, or unless a field holds a number only begun ("-", ".",
// see IsIncompleteNumber), which is no value yet. The panel knows nothing of curves or undo; its
// owner connects it to the curve.
class ccControlPoint : public QWidget
{
    Q_OBJECT

public:
    explicit ccControlPoint(QWidget *parent = nullptr);

    // Index of the control point shown (0 to 3 for A to D); copied into every reported Point.
    qint64 id = -1;
    // While true, text changes of the fields report nothing.
    bool DoNotDelegate = false;

    // 0xAARRGGBB, alpha as transparency. Reads the "X" label's colour; writing colours both
    // labels and both fields, never the title.
    quint32 TextColor() const;
    void setTextColor(quint32 color);

    // Written upper-cased; read back as shown.
    QString Title() const;
    void setTitle(const QString &title);

    // The fields' texts as numbers. A write empties the field first and then writes the number's
    // text, so it is two changes of the text, each reported like typing; the field then shows the
    // text from its start.
    double X() const;
    void setX(double value);
    double Y() const;
    void setY(double value);

    // A new point of both fields with id -1. Writing sets X, then Y; the point's id is not used,
    // and a null point changes nothing.
    Point P() const;
    void setP(const Point &p);
    void setP(const Point *p);

    // True while either field is being edited (see EditFocus): a focus loss that only comes from
    // a menu popping up, the menu bar taking the keyboard or the window going inactive leaves it
    // set. Writing (whatever the value) puts the focus into the X field when neither field holds
    // it.
    bool HasFocus() const;
    void setHasFocus(bool ignored);

    // A field that holds a number only begun shows its last number again, reporting nothing; it
    // happens by itself when the field loses the focus.
    void DropIncompleteText();

    QLabel *lTitle() const { return m_lTitle; }
    QLabel *lY() const { return m_lY; }
    QLineEdit *tfX() const { return m_tfX; }
    QLineEdit *tfY() const { return m_tfY; }
    QLabel *lX() const { return m_lX; }

signals:
    void PointChanged(const Point &p);

private:
    void Layout();
    void CreateControls();

    void tfX_TextChange();
    void tfX_GotFocus();
    void tfX_LostFocus();
    void tfY_TextChange();
    void tfY_LostFocus();
    void tfY_GotFocus();
    void textChanged();

    bool hasFocusX = false;
    bool hasFocusY = false;

    QLabel *m_lTitle = nullptr;
    QLabel *m_lY = nullptr;
    QLineEdit *m_tfX = nullptr;
    QLineEdit *m_tfY = nullptr;
    QLabel *m_lX = nullptr;
};
