#pragma once
// winPrefs: the preferences window, where the user picks the seven editor colours with their
// transparency and the default distance and time units of new curves.
//
// One window at a time, never modal: instance() returns the open one or builds a new one, which
// loads everything from the store while it is built. The window keeps no state of its own: each
// change goes into the preference store at once (colours through the application's colour
// properties, units as codes under "UnitsDistance" and "UnitsTime"), which writes it to its file
// within half a second; closing the window (its close button, or Close Window's keys, Ctrl+W)
// synchronises the store and deletes it; the next instance() builds a fresh window from the store.
//
// The controls stand where one design table puts them and are reached by name only (control<T>).
// Every control gets its design values before any handler is bound, and loading fills all swatches
// before the first slider moves, so building and loading the window leave the store as it was.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class ColorSwatch;
class QComboBox;
class QSlider;

class winPrefs : public QWidget
{
    Q_OBJECT

public:
    // One colour row: its controls are "op" (transparency slider), "cp" (swatch) and "lbl"
    // (transparency label) followed by `suffix`.
    struct Row
    {
        const char *suffix;    // "BG"
        const char *keyPrefix; // the colour's preference keys, "ColorBG-R" and so on
        const char *prompt;    // the colour picker's title
    };

    // The open preferences window, or a new one, loaded from the store; never shows it.
    static winPrefs *instance();
    ~winPrefs() override;

    // The rows from the top of the window down: BG, SDGrid, HDGrid, Bezier, EOS, 8Bit, Guide.
    static const std::array<Row, 7> &Rows();

    // The control registered under `name` when it is a T, else null.
    template <class T>
    T *control(const QString &name) const
    {
        return findChild<T *>(name, Qt::FindDirectChildrenOnly);
    }

signals:
    // A row's stored colour or transparency has changed: the editors should repaint now.
    void EditorColorsChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    winPrefs();

    void Layout();
    void CreateControls();
    void BindHandlers();
    void BindCloseKeys();

    void op_ValueChanged(const Row &row, QSlider *slider);
    bool cp_MouseDown(ColorSwatch *swatch, qint64 x, qint64 y);
    void cp_MouseUp(const Row &row, ColorSwatch *swatch, qint64 x, qint64 y);
    void pmTime_Change(QComboBox *popup);
    void pmDist_Change(QComboBox *popup);

    void Event_Open();
    void Event_Close();

    // Writes a row's colour and tells the editors when what they read has changed.
    void StoreColor(const Row &row, quint32 color);

    static QPointer<winPrefs> openWindow;
};
