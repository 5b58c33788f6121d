#include "prefs/winPrefs.h"

#include "prefs/ColorSwatch.h"

#include "core/AppCore.h"
#include "menus/MainMenuBar.h"
#include "model/cCurve.h"
#include "ui/Dialogs.h"
#include "ui/PanelStyle.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include <cmath>
#include <span>

namespace {

enum class Kind { Caption, Slider, Swatch, Readout, Popup };

// One control as it stands when the window is built. Positions are pixels from the top-left
// corner of the window's content. A pop-up's text holds its items, one per line.
struct Design
{
    const char *name;
    Kind kind;
    int left, top, width, height;
    const char *text;
};

// In creation order, which is also the tab order: on screen a row reads swatch, slider, label, but
// the slider comes first; the time pop-up comes before the distance pop-up above it.
const Design designs[] = {
    {"Label1", Kind::Caption, 20, 20, 131, 20, "Default Distance Units:"},
    {"Label2", Kind::Caption, 20, 52, 131, 20, "Default Time Units:"},
    {"Label3", Kind::Caption, 20, 85, 164, 20, "Editor Background Color:"},
    {"Label4", Kind::Caption, 20, 115, 164, 20, "Editor Grid Color:"},
    {"Label5", Kind::Caption, 20, 145, 164, 20, "Editor HD Grid Color:"},
    {"Label6", Kind::Caption, 20, 175, 164, 20, "Editor Bezier Color:"},
    {"Label7", Kind::Caption, 20, 205, 164, 20, "Editor EOS Curve Color:"},
    {"Label8", Kind::Caption, 20, 235, 164, 20, "Editor 8 Bit Curve Color:"},
    {"Label9", Kind::Caption, 20, 265, 164, 20, "Editor Guide Curve Color:"},
    {"opBG", Kind::Slider, 308, 85, 119, 23, nullptr},
    {"cpBG", Kind::Swatch, 196, 85, 100, 20, nullptr},
    {"lblBG", Kind::Readout, 439, 85, 98, 20, "0% Transparency"},
    {"opSDGrid", Kind::Slider, 308, 115, 119, 23, nullptr},
    {"cpSDGrid", Kind::Swatch, 196, 115, 100, 20, nullptr},
    {"lblSDGrid", Kind::Readout, 439, 115, 98, 20, "0% Transparency"},
    {"opHDGrid", Kind::Slider, 308, 145, 119, 23, nullptr},
    {"cpHDGrid", Kind::Swatch, 196, 145, 100, 20, nullptr},
    {"lblHDGrid", Kind::Readout, 439, 145, 98, 20, "0% Transparency"},
    {"opBezier", Kind::Slider, 308, 175, 119, 23, nullptr},
    {"cpBezier", Kind::Swatch, 196, 175, 100, 20, nullptr},
    {"lblBezier", Kind::Readout, 439, 175, 98, 20, "0% Transparency"},
    {"opEOS", Kind::Slider, 308, 205, 119, 23, nullptr},
    {"cpEOS", Kind::Swatch, 196, 205, 100, 20, nullptr},
    {"lblEOS", Kind::Readout, 439, 205, 98, 20, "0% Transparency"},
    {"op8Bit", Kind::Slider, 308, 235, 119, 23, nullptr},
    {"cp8Bit", Kind::Swatch, 196, 235, 100, 20, nullptr},
    {"lbl8Bit", Kind::Readout, 439, 235, 98, 20, "0% Transparency"},
    {"opGuide", Kind::Slider, 308, 265, 119, 23, nullptr},
    {"cpGuide", Kind::Swatch, 196, 265, 100, 20, nullptr},
    {"lblGuide", Kind::Readout, 439, 265, 98, 20, "0% Transparency"},
    {"pmTime", Kind::Popup, 196, 52, 176, 20, "Seconds (s)\nMinutes (m)\nHours (h)"},
    {"pmDist", Kind::Popup, 196, 20, 176, 20,
     "Millimeters (mm)\nCentimeters (cm)\nInches (in)\nFeet (ft)\nMeters (m)\nParsecs (pc)"},
};

// The pop-ups' items stand in the order of the curve's unit codes, and each item stores its code
// by index; the item's caption is never read. "m" is minutes under "UnitsTime" and metres under
// "UnitsDistance".

const QString unitsTimeKey = QStringLiteral("UnitsTime");
const QString unitsDistanceKey = QStringLiteral("UnitsDistance");

QString name(const char *prefix, const char *suffix)
{
    return QLatin1String(prefix) + QLatin1String(suffix);
}

void setTextColor(QWidget *w, const QColor &color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    w->setPalette(pal);
}

QWidget *makeControl(QWidget *window, const Design &d)
{
    QWidget *w = nullptr;
    switch (d.kind) {
    case Kind::Caption:
    case Kind::Readout: {
        auto *label = new QLabel(window);
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromUtf8(d.text));
        const bool caption = d.kind == Kind::Caption;
        label->setFont(PanelFont(caption ? 12 : 11, false));
        setTextColor(label, caption ? QColor(0, 0, 0) : QColor(0x52, 0x52, 0x52));
        w = label;
        break;
    }
    case Kind::Slider: {
        auto *slider = new QSlider(Qt::Horizontal, window);
        slider->setRange(0, 255);
        slider->setValue(0);
        slider->setSingleStep(1);
        slider->setPageStep(16);
        // The value, and with it the stored transparency, follows the thumb while it is dragged.
        slider->setTracking(true);
        slider->setTickPosition(QSlider::NoTicks);
        w = slider;
        break;
    }
    case Kind::Swatch: {
        auto *swatch = new ColorSwatch(window);
        swatch->setFillColor(0x00FFFFFF);
        w = swatch;
        break;
    }
    case Kind::Popup: {
        auto *popup = new QComboBox(window);
        popup->setFont(PanelFont(12, false));
        popup->addItems(QString::fromUtf8(d.text).split(QLatin1Char('\n')));
        popup->setCurrentIndex(0);
        w = popup;
        break;
    }
    }
    w->setObjectName(QLatin1String(d.name));
    w->setGeometry(d.left, d.top, d.width, d.height);
    return w;
}

// Stores the code of the pop-up item at index.
void storeCode(const QString &key, const QStringList &codes, int index)
{
    AppCore *app = App();
    if (index < 0 || index >= codes.size() || !app || !app->prefs)
        return;
    app->prefs->setStringValue(key, codes.at(index));
}

} // namespace

QPointer<winPrefs> winPrefs::openWindow;

const std::array<winPrefs::Row, 7> &winPrefs::Rows()
{
    static const std::array<Row, 7> rows = {{
        {"BG", "ColorBG", "Choose a color for the editor background."},
        {"SDGrid", "ColorSDGrid", "Choose a color for the editor grid."},
        {"HDGrid", "ColorHDGrid", "Choose a color for the HD Grid"},
        {"Bezier", "ColorBezier", "Choose a color for the Full Resolution Bezier"},
        {"EOS", "ColorEOSCurve", "Choose a color for the EOS Curve"},
        {"8Bit", "Color8BitCurve", "Choose a color for the 8Bit Curve"},
        {"Guide", "ColorGuideCurve", "Choose a color for the Guide Curve"},
    }};
    return rows;
}

winPrefs *winPrefs::instance()
{
    if (!openWindow)
        openWindow = new winPrefs();
    return openWindow;
}

winPrefs::winPrefs() : QWidget(nullptr, Qt::Window)
{
    Layout();
    CreateControls();
    BindHandlers();
    BindCloseKeys();
    Event_Open();
}

winPrefs::~winPrefs() = default;

void winPrefs::Layout()
{
    setObjectName(QStringLiteral("winPrefs"));
    setWindowTitle(QStringLiteral("Flexigraph Preferences"));
    // Nothing holds the window but the window system: closing it is the end of it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(544, 308);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void winPrefs::CreateControls()
{
    // Every control is pinned to the top-left corner: resizing the window only shows more or
    // less empty space, so plain geometry serves and no layout manager is used.
    for (const Design &d : designs)
        makeControl(this, d);
}

void winPrefs::BindHandlers()
{
    // Bound only now, with every design value set: building the window runs no handler.
    for (const Row &row : Rows()) {
        QSlider *slider = control<QSlider>(name("op", row.suffix));
        connect(slider, &QSlider::valueChanged, this,
                [this, &row, slider] { op_ValueChanged(row, slider); });
        ColorSwatch *swatch = control<ColorSwatch>(name("cp", row.suffix));
        swatch->MouseDown = [this, swatch](qint64 x, qint64 y) {
            return cp_MouseDown(swatch, x, y);
        };
        swatch->MouseUp = [this, &row, swatch](qint64 x, qint64 y) {
            cp_MouseUp(row, swatch, x, y);
        };
    }
    QComboBox *time = control<QComboBox>(QStringLiteral("pmTime"));
    connect(time, &QComboBox::currentIndexChanged, this, [this, time] { pmTime_Change(time); });
    QComboBox *dist = control<QComboBox>(QStringLiteral("pmDist"));
    connect(dist, &QComboBox::currentIndexChanged, this, [this, dist] { pmDist_Change(dist); });
}

void winPrefs::BindCloseKeys()
{
    // The window shows no menus of its own, yet Close Window's keys close it as they close every
    // other window of the program.
    AppCore *app = App();
    MainMenuBar *bar = app ? app->MenuBar() : nullptr;
    const QAction *item = bar ? bar->item(QStringLiteral("FileCloseWindow")) : nullptr;
    if (!item)
        return;
    auto *closeWindow = new QAction(this);
    closeWindow->setShortcuts(item->shortcuts());
    closeWindow->setShortcutContext(Qt::WindowShortcut);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    addAction(closeWindow);
}

void winPrefs::Event_Open()
{
    AppCore *app = App();
    if (!app || !app->prefs)
        return;
    app->prefs->synchronize();

    // All swatches first: a slider's handler stores its swatch's red, green and blue with the
    // slider's transparency, so a slider moved before its swatch holds the stored colour would
    // store the design-time white. Filled this way, each handler the sliders set off stores the
    // colour just read and writes the row's label.
    for (const Row &row : Rows()) {
        control<ColorSwatch>(name("cp", row.suffix))
            ->setFillColor(app->EditorColor(QLatin1String(row.keyPrefix)));
    }
    for (const Row &row : Rows()) {
        const quint32 stored = app->EditorColor(QLatin1String(row.keyPrefix));
        control<QSlider>(name("op", row.suffix))->setValue(int(stored >> 24));
    }

    // A code that matches no item leaves the pop-up on its first item and the store untouched
    // until the user picks an item.
    const int dist =
        int(cCurve::DistanceUnitCodes().indexOf(app->prefs->stringForKey(unitsDistanceKey)));
    if (dist >= 0)
        control<QComboBox>(QStringLiteral("pmDist"))->setCurrentIndex(dist);
    const int time = int(cCurve::TimeUnitCodes().indexOf(app->prefs->stringForKey(unitsTimeKey)));
    if (time >= 0)
        control<QComboBox>(QStringLiteral("pmTime"))->setCurrentIndex(time);
}

void winPrefs::closeEvent(QCloseEvent *event)
{
    Event_Close();
    // Deletion comes later; from now on instance() builds a new window.
    if (openWindow == this)
        openWindow = nullptr;
    event->accept();
}

void winPrefs::Event_Close()
{
    AppCore *app = App();
    if (app && app->prefs)
        app->prefs->synchronize();
}

void winPrefs::op_ValueChanged(const Row &row, QSlider *slider)
{
    const int v = slider->value();
    const int percent = int(std::floor(double(v) / 255.0 * 100.0));
    control<QLabel>(name("lbl", row.suffix))
        ->setText(QString::number(percent) + QStringLiteral("% Transparency"));

    // The swatch holds the row's red, green and blue; its own transparency is not used.
    const quint32 rgb = control<ColorSwatch>(name("cp", row.suffix))->FillColor() & 0x00FFFFFFu;
    StoreColor(row, (quint32(v) << 24) | rgb);
}

bool winPrefs::cp_MouseDown(ColorSwatch *swatch, qint64, qint64)
{
    // The pressed look: the swatch sits 2 pixels right and down while the button is held.
    swatch->move(swatch->x() + 2, swatch->y() + 2);
    return true;
}

void winPrefs::cp_MouseUp(const Row &row, ColorSwatch *swatch, qint64 x, qint64 y)
{
    swatch->move(swatch->x() - 2, swatch->y() - 2);
    // The release counts only strictly inside the swatch, measured where the swatch stood when
    // the button was let go: its border row and column do not count.
    if (!(x > 0 && y > 0 && x < swatch->width() && y < swatch->height()))
        return;

    AppCore *app = App();
    if (!app || !app->prefs)
        return;
    const quint32 stored = app->EditorColor(QLatin1String(row.keyPrefix));
    QPointer<winPrefs> self(this);
    QPointer<ColorSwatch> still(swatch);
    const std::optional<QColor> chosen =
        Dialogs::color(this, QLatin1String(row.prompt), ToQColor(stored));
    // The picker waits for the user; the window may have gone meanwhile (the application quit).
    if (!chosen || !chosen->isValid() || !self || !still)
        return;

    // The transparency stays the slider's, whatever the picker did with the alpha channel; the
    // swatch shows the colour as the picker gave it.
    const quint32 picked = FromQColor(*chosen);
    const int v = control<QSlider>(name("op", row.suffix))->value();
    StoreColor(row, (quint32(v) << 24) | (picked & 0x00FFFFFFu));
    swatch->setFillColor(picked);
}

void winPrefs::pmTime_Change(QComboBox *popup)
{
    storeCode(unitsTimeKey, cCurve::TimeUnitCodes(), popup->currentIndex());
}

void winPrefs::pmDist_Change(QComboBox *popup)
{
    storeCode(unitsDistanceKey, cCurve::DistanceUnitCodes(), popup->currentIndex());
}

void winPrefs::StoreColor(const Row &row, quint32 color)
{
    AppCore *app = App();
    if (!app || !app->prefs)
        return;
    const QString prefix = QLatin1String(row.keyPrefix);
    const quint32 before = app->EditorColor(prefix);
    app->SetEditorColor(prefix, color);
    if (app->EditorColor(prefix) != before)
        emit EditorColorsChanged();
}
