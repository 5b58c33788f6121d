// The preferences window, shown and driven with the mouse and the keyboard, over a private
// preference store: where its controls stand, what it shows after opening, that opening leaves the
// store's file byte for byte as it was, and what the sliders, swatches and unit pop-ups store.

#include "prefs/ColorSwatch.h"
#include "prefs/winPrefs.h"

#include "core/AppCore.h"
#include "core/UserDefaults.h"
#include "menus/MainMenuBar.h"
#include "ui/PanelStyle.h"
#include "ui/ScriptedDialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Lets a test give the window a menu bar while the window is being built. MenuBar returns whatever
// menus points at, and closesWithTheCloseWindowKeys sets that pointer only around openWindow.
class TestApp : public AppCore
{
public:
    MainMenuBar *MenuBar() const override { return menus; }

    // Null unless a test sets it, so by default MenuBar reports no menu bar.
    MainMenuBar *menus = nullptr;
};

// rowSuffixes[r] and rowKeys[r] describe the same row, for r from 0 to 6, top to bottom. The
// suffix names the row's controls and the key is the prefix of its four store keys, with -R, -G,
// -B or -A appended.
const char *const rowSuffixes[] = {"BG", "SDGrid", "HDGrid", "Bezier", "EOS", "8Bit", "Guide"};
const char *const rowKeys[] = {"ColorBG",       "ColorSDGrid",    "ColorHDGrid",    "ColorBezier",
                               "ColorEOSCurve", "Color8BitCurve", "ColorGuideCurve"};

// Joins a control prefix ("op", "cp" or "lbl") to a row suffix, so name("op", "BG") gives "opBG",
// the background row's slider.
QString name(const char *prefix, const QString &suffix)
{
    return QLatin1String(prefix) + suffix;
}

// The store's keys with their values as text: a value read back from the file is text, one just
// written is a number, and both mean the same.
QMap<QString, QString> flat(const QVariantMap &m)
{
    QMap<QString, QString> out;
    // A number written as 200 and the text "200" read back from the file both become "200", so two
    // maps compared through flat agree whenever their values mean the same.
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

} // namespace

// Each test function, and each row of its data, starts from a new store written by init and ends
// with cleanup closing and deleting the window. The application object is registered once for the
// whole run.
class TestPrefsWindow : public QObject
{
    Q_OBJECT

    TestApp app;
    // Holds every store file of the run; each store gets a new numbered file, so no test reads a
    // file another test left behind.
    QTemporaryDir dir;
    QString iniPath;
    // Incremented before use, so the first file is prefs1.ini, the next prefs2.ini, and so on.
    int storeNumber = 0;
    // A QPointer becomes null when the window is deleted, which closeWindow,
    // closesWithTheCloseWindowKeys and closedWindowIsDeleted rely on to see that it is gone.
    QPointer<winPrefs> w;

    // The store as the file holds it; the store is synchronised first so pending writes count.
    QByteArray storeBytes()
    {
        app.prefs->synchronize();
        QFile f(iniPath);
        // A file that cannot be opened reads as empty, which the non-empty check in firstStart
        // would catch.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    // A new private store with the first-start defaults, plus `extra` written over them.
    void freshStore(const QVariantMap &extra = {})
    {
        // A file name never used before in this run, so the store starts from nothing but what
        // SetUpPreferences and extra put in it.
        iniPath = dir.filePath(QStringLiteral("prefs%1.ini").arg(++storeNumber));
        auto store = std::make_shared<UserDefaults>(iniPath);
        // Every value is written as text, numbers included, before the store is handed to
        // SetUpPreferences. For example, the integer 200 is stored as "200".
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            store->setStringValue(it.key(), it.value().toString());
        app.SetUpPreferences(store);
    }

    void openWindow()
    {
        // winPrefs::instance hands out the window that is open, if there is one; oneWindowAtATime
        // and closedWindowIsDeleted depend on this.
        w = winPrefs::instance();
        QVERIFY(w);
        w->show();
        w->activateWindow();
        // Key clicks go to the focused control of the active window, so the keyboard helpers below
        // need the window active first.
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    void closeWindow()
    {
        // The window may already be gone if the test closed it itself, as
        // closesWithTheCloseWindowKeys does.
        if (w)
            w->close();
        // The window is deleted on close, and that deletion is deferred; flushing deferred
        // deletions here runs it now, so w becomes null before the next test opens a window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Fails if the window outlived its own close, for instance because it was not deleted.
        QVERIFY(!w);
    }

    // These helpers find controls by object name, built from the row suffix, and return null when
    // no control of that name and type exists.
    QSlider *slider(const QString &suffix) { return w->control<QSlider>(name("op", suffix)); }
    ColorSwatch *swatch(const QString &suffix)
    {
        return w->control<ColorSwatch>(name("cp", suffix));
    }
    QLabel *readout(const QString &suffix) { return w->control<QLabel>(name("lbl", suffix)); }
    // Takes the whole object name, "pmDist" or "pmTime".
    QComboBox *popup(const char *n) { return w->control<QComboBox>(QLatin1String(n)); }

    // Moves a slider the way the keyboard does: Home, then page and line steps.
    void keySlider(QSlider *s, int value)
    {
        // Each key press moves the slider and emits valueChanged, so every intermediate value also
        // reaches whatever the window does with a change.
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Home);
        // layout checks a page step of 16 and a single step of 1, so 40 takes two PageUp presses
        // (32) and then eight Right presses.
        for (int i = 0; i < value / 16; ++i)
            QTest::keyClick(s, Qt::Key_PageUp);
        for (int i = 0; i < value % 16; ++i)
            QTest::keyClick(s, Qt::Key_Right);
        QCOMPARE(s->value(), value);
    }

    // Picks an item of a pop-up with the keyboard: Home, then Down.
    void keyPopup(QComboBox *p, int index)
    {
        p->setFocus();
        // Home selects item 0 and each Down moves one item further, so index 4 takes four Down
        // presses. Home itself is a change when another item was shown.
        QTest::keyClick(p, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(p, Qt::Key_Down);
        QCOMPARE(p->currentIndex(), index);
    }

    // Press and release on the window itself, as the window system delivers them: the release
    // goes to the swatch that took the press wherever it happens. Both points are relative to the
    // swatch's top-left corner as it stands at that moment.
    void clickSwatch(ColorSwatch *s, QPoint press, QPoint release)
    {
        // Sending to the QWindow rather than to the swatch lets Qt pick the receiver the way it
        // does for real input, so a release outside the swatch still reaches the swatch that took
        // the press.
        QWindow *win = w->windowHandle();
        QTest::mousePress(win, Qt::LeftButton, {}, s->mapTo(w, press));
        // A pressed swatch sits two pixels right and down, so this mapTo gives a different window
        // point than it would have before the press.
        QTest::mouseRelease(win, Qt::LeftButton, {}, s->mapTo(w, release));
    }

    // Rows of the places a user's keyboard focus can be in the window.
    static void focusRows()
    {
        // The rows cover both pop-ups, a slider and a swatch; a swatch takes no focus, so that row
        // leaves the focus wherever the window put it.
        QTest::addColumn<QString>("focus");
        QTest::newRow("distance pop-up") << "pmDist";
        QTest::newRow("time pop-up") << "pmTime";
        QTest::newRow("a transparency slider") << "opBezier";
        QTest::newRow("a colour swatch") << "cpGuide";
    }

    // Gives the named control the focus, as Tab would where it takes any.
    void focusOn(const QString &name)
    {
        auto *control = w->control<QWidget>(name);
        QVERIFY(control);
        control->setFocus(Qt::TabFocusReason);
        // setFocus has no effect on a control with Qt::NoFocus, so the focus is checked only where
        // it can land.
        if (control->focusPolicy() != Qt::NoFocus)
            QCOMPARE(QApplication::focusWidget(), control);
    }

    // Reads the integer under a key prefix plus a channel suffix; stored("ColorBG", "-A") reads
    // ColorBG-A.
    qint64 stored(const char *prefix, const char *channel)
    {
        return app.prefs->integerForKey(QLatin1String(prefix) + QLatin1String(channel));
    }

private slots:
    void initTestCase()
    {
        // Every store file lives in dir, so nothing can run without it.
        QVERIFY(dir.isValid());
        // The window reaches the application through this registration, and it stays in place for
        // every test.
        AppCore::Register(&app);
    }

    // Runs before each test function and before each of its data rows.
    void init() { freshStore(); }

    // Runs after each row, including rows whose checks failed, so a window never carries over into
    // the next test.
    void cleanup() { closeWindow(); }

    // Drops the registration before app is destroyed together with this object.
    void cleanupTestCase() { AppCore::Register(nullptr); }

    // The window shows no menus; the quit shortcut works all the same, wherever its focus is.
    void quitFromTheWindow_data() { focusRows(); }

    void quitFromTheWindow()
    {
        QFETCH(QString, focus);
        // A local menu bar that is never given to app.menus; only its application handlers take
        // part.
        MainMenuBar bar;
        QStringList log;
        // The application's handler stands in for the quit itself.
        bar.applicationHandlers().addMenuHandler(QStringLiteral("FileQuit"), [&log] {
            log << QStringLiteral("quit");
            return true;
        });
        openWindow();
        focusOn(focus);

        // Sent to the window handle, so the key arrives through whichever control has the focus in
        // this row.
        QTest::keyClick(w->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        // Exactly one request: the shortcut must neither be missed nor handled twice.
        QCOMPARE(log, QStringList{QStringLiteral("quit")});
        QVERIFY(w); // the stand-in quits nothing
    }

    // Close Window's keys close the window as they close every other, wherever its focus is.
    void closesWithTheCloseWindowKeys_data() { focusRows(); }

    void closesWithTheCloseWindowKeys()
    {
        QFETCH(QString, focus);
        MainMenuBar bar;
        // menus is set only while the window is being built and is cleared before the key is
        // pressed.
        app.menus = &bar;
        openWindow();
        app.menus = nullptr;
        // The bar's Close Window item must carry Ctrl+W for the key press below to mean that
        // command.
        QCOMPARE(bar.item(QStringLiteral("FileCloseWindow"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_W));
        focusOn(focus);

        QTest::keyClick(w->windowHandle(), Qt::Key_W, Qt::ControlModifier);
        // Closing and the deferred deletion may each need turns of the event loop, so the check is
        // retried until w is null.
        QTRY_VERIFY(!w);
    }

    void window()
    {
        openWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Flexigraph Preferences"));
        QCOMPARE(w->size(), QSize(544, 308));
        QCOMPARE(w->minimumSize(), QSize(64, 64));
        QCOMPARE(w->maximumSize(), QSize(32000, 32000));
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QVERIFY(w->isWindow());
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        // Nine caption labels, seven rows of a slider, a swatch and a readout each (21), and the
        // two pop-ups: 9 + 21 + 2 = 32.
        QCOMPARE(w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 32);
    }

    void layout_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");

        const char *const captions[] = {
            "Default Distance Units:", "Default Time Units:",       "Editor Background Color:",
            "Editor Grid Color:",      "Editor HD Grid Color:",     "Editor Bezier Color:",
            "Editor EOS Curve Color:", "Editor 8 Bit Curve Color:", "Editor Guide Curve Color:"};
        // The first two captions sit beside the pop-ups at 20 and 52. The rest follow the colour
        // rows, at 85 plus 30 per row, up to 265.
        const int captionTops[] = {20, 52, 85, 115, 145, 175, 205, 235, 265};
        for (int i = 0; i < 9; ++i) {
            const QString n = QStringLiteral("Label%1").arg(i + 1);
            // The first two captions, for the unit pop-ups, are 131 wide; the seven colour
            // captions are 164 wide.
            QTest::newRow(qPrintable(n))
                << n << "QLabel" << QRect(20, captionTops[i], i < 2 ? 131 : 164, 20)
                << QString::fromLatin1(captions[i]);
        }
        for (int r = 0; r < 7; ++r) {
            const QString s = QLatin1String(rowSuffixes[r]);
            // Row 0 sits at 85 and row 6 at 85 + 180 = 265, level with captions 3 to 9.
            const int top = 85 + 30 * r;
            // The last column is the expected text; it stays empty for sliders, swatches and
            // readouts because only captions and pop-ups are checked against it.
            QTest::newRow(qPrintable(name("op", s)))
                << name("op", s) << "QSlider" << QRect(308, top, 119, 23) << QString();
            QTest::newRow(qPrintable(name("cp", s)))
                << name("cp", s) << "ColorSwatch" << QRect(196, top, 100, 20) << QString();
            QTest::newRow(qPrintable(name("lbl", s)))
                << name("lbl", s) << "QLabel" << QRect(439, top, 98, 20) << QString();
        }
        // A pop-up's expected text is its items in order, joined by '|', which layout rebuilds the
        // same way to compare.
        QTest::newRow("pmTime") << "pmTime"
                                << "QComboBox" << QRect(196, 52, 176, 20)
                                << "Seconds (s)|Minutes (m)|Hours (h)";
        QTest::newRow("pmDist") << "pmDist"
                                << "QComboBox" << QRect(196, 20, 176, 20)
                                << "Millimeters (mm)|Centimeters (cm)|Inches (in)|Feet (ft)|"
                                   "Meters (m)|Parsecs (pc)";
    }

    void layout()
    {
        QFETCH(QString, control);
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        openWindow();

        QWidget *c = w->control<QWidget>(control);
        QVERIFY(c);
        // Compares the exact class name, so a subclass of the expected kind would fail the check.
        QCOMPARE(QString::fromLatin1(c->metaObject()->className()), kind);
        QCOMPARE(c->geometry(), geometry);
        QVERIFY(c->isVisible() && c->isEnabled());

        if (auto *label = qobject_cast<QLabel *>(c)) {
            // Caption labels are named Label1 to Label9; every other label here is a row's
            // readout.
            const bool caption = control.startsWith(QLatin1String("Label"));
            if (caption)
                QCOMPARE(label->text(), text);
            // Captions are 12-pixel black text; readouts are 11-pixel grey (0x52, 0x52, 0x52).
            QCOMPARE(label->font().pixelSize(), caption ? 12 : 11);
            QCOMPARE(label->font().family(), QStringLiteral("Arial"));
            QVERIFY(!label->font().bold());
            QCOMPARE(label->palette().color(QPalette::WindowText),
                     caption ? QColor(0, 0, 0) : QColor(0x52, 0x52, 0x52));
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        } else if (auto *s = qobject_cast<QSlider *>(c)) {
            QCOMPARE(s->orientation(), Qt::Horizontal);
            QCOMPARE(s->minimum(), 0);
            QCOMPARE(s->maximum(), 255);
            QCOMPARE(s->singleStep(), 1);
            QCOMPARE(s->pageStep(), 16);
            QVERIFY(s->hasTracking());
            QCOMPARE(s->tickPosition(), QSlider::NoTicks);
        } else if (auto *p = qobject_cast<QComboBox *>(c)) {
            QStringList items;
            for (int i = 0; i < p->count(); ++i)
                items << p->itemText(i);
            QCOMPARE(items.join(QLatin1Char('|')), text);
            QCOMPARE(p->font().pixelSize(), 12);
            QVERIFY(!p->isEditable());
        }

        // Nothing moves or stretches when the window is resized, either way.
        w->resize(200, 100);
        QCOMPARE(c->geometry(), geometry);
        w->resize(900, 700);
        QCOMPARE(c->geometry(), geometry);
    }

    void designValues()
    {
        // With no store there is nothing to load, so the window shows what it was built with.
        const std::shared_ptr<UserDefaults> store = app.prefs;
        // The store is taken away only for building the window.
        app.prefs.reset();
        openWindow();
        // Put back at once, so the rest of the test and cleanup find a store.
        app.prefs = store;
        for (const char *r : rowSuffixes) {
            const QString s = QLatin1String(r);
            QCOMPARE(slider(s)->value(), 0);
            // White with a zero top byte, which is the transparency byte, so it is an opaque
            // white.
            QCOMPARE(swatch(s)->FillColor(), 0x00FFFFFFu);
            QCOMPARE(readout(s)->text(), QStringLiteral("0% Transparency"));
        }
        QCOMPARE(popup("pmTime")->currentIndex(), 0);
        QCOMPARE(popup("pmDist")->currentIndex(), 0);
    }

    void tabOrder()
    {
        // Creation order: the sliders row by row, then the time pop-up before the distance
        // pop-up above it. Labels and swatches take no focus.
        openWindow();
        QStringList expected;
        for (const char *s : rowSuffixes)
            expected << name("op", QLatin1String(s));
        expected << QStringLiteral("pmTime") << QStringLiteral("pmDist");

        slider(QStringLiteral("BG"))->setFocus();
        // The list starts with the control that has the focus before any Tab is pressed.
        QStringList visited{QApplication::focusWidget()->objectName()};
        // One Tab fewer than there are controls: eight presses visit the nine focusable controls.
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    void firstStart()
    {
        // Taken after freshStore, so this already holds the first-start defaults, which the next
        // check proves were written.
        const QByteArray before = storeBytes();
        QVERIFY(!before.isEmpty());
        openWindow();

        // Row order, with the top byte as the transparency. The HD grid's 0xBB is 187, and 187 *
        // 100 / 255 rounds down to 73, hence its "73% Transparency"; every other row has 0.
        const quint32 colors[] = {0x00ECECEC, 0x00AAAAAA, 0xBBBBBBBB, 0x000066FF,
                                  0x00FF6600, 0x00006600, 0x00DD00DD};
        for (int r = 0; r < 7; ++r) {
            const QString s = QLatin1String(rowSuffixes[r]);
            QCOMPARE(swatch(s)->FillColor(), colors[r]);
            // Each slider shows its row's top byte, from 0 to 255.
            QCOMPARE(slider(s)->value(), int(colors[r] >> 24));
            QCOMPARE(readout(s)->text(),
                     r == 2 ? QStringLiteral("73% Transparency")
                            : QStringLiteral("0% Transparency"));
        }
        QCOMPARE(popup("pmDist")->currentText(), QStringLiteral("Inches (in)"));
        QCOMPARE(popup("pmTime")->currentText(), QStringLiteral("Seconds (s)"));

        QTest::qWait(50); // the store's own deferred write, if any was pending
        // Opening the window and showing the defaults must write nothing, not even the same values
        // again.
        QCOMPARE(storeBytes(), before);
        closeWindow();
        // Closing must not write either, although closing synchronises the store.
        QCOMPARE(storeBytes(), before);
    }

    void openingLeavesStoreAsItWas_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::newRow("first start") << QVariantMap{};
        QVariantMap colours;
        for (const char *k : rowKeys) {
            const QString p = QLatin1String(k);
            // Every row gets the same colour and a transparency of 200, so loading touches all 28
            // keys.
            colours[p + QStringLiteral("-R")] = 0x12;
            colours[p + QStringLiteral("-G")] = 0x34;
            colours[p + QStringLiteral("-B")] = 0x56;
            colours[p + QStringLiteral("-A")] = 200;
        }
        // The last item of each pop-up.
        colours[QStringLiteral("UnitsDistance")] = QStringLiteral("pc");
        colours[QStringLiteral("UnitsTime")] = QStringLiteral("h");
        QTest::newRow("every row transparent, last units") << colours;
        // "m" is a valid code under both keys, and each key must read it on its own.
        QTest::newRow("meters and minutes")
            << QVariantMap{{"UnitsDistance", "m"}, {"UnitsTime", "m"}};
        // "S" differs from "s" only in case, so it is as unknown as "furlong".
        QTest::newRow("unknown codes")
            << QVariantMap{{"UnitsDistance", "furlong"}, {"UnitsTime", "S"}};
        QTest::newRow("empty codes") << QVariantMap{{"UnitsDistance", ""}, {"UnitsTime", ""}};
    }

    void openingLeavesStoreAsItWas()
    {
        QFETCH(QVariantMap, values);
        freshStore(values);
        const QByteArray before = storeBytes();
        // Taken after freshStore and compared through flat, so a value loaded and written back as
        // a number still counts as unchanged.
        const QVariantMap snapshot = app.prefs->dictionaryRepresentation();
        openWindow();
        // Long enough for a deferred write to happen, if opening started one.
        QTest::qWait(50);
        QCOMPARE(storeBytes(), before);
        QCOMPARE(flat(app.prefs->dictionaryRepresentation()), flat(snapshot));
    }

    void loadsUnits_data()
    {
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("distanceItem");
        QTest::addColumn<QString>("timeItem");
        QTest::newRow("mm s") << "mm"
                              << "s"
                              << "Millimeters (mm)"
                              << "Seconds (s)";
        QTest::newRow("cm m") << "cm"
                              << "m"
                              << "Centimeters (cm)"
                              << "Minutes (m)";
        QTest::newRow("ft h") << "ft"
                              << "h"
                              << "Feet (ft)"
                              << "Hours (h)";
        QTest::newRow("m m") << "m"
                             << "m"
                             << "Meters (m)"
                             << "Minutes (m)";
        QTest::newRow("pc h") << "pc"
                              << "h"
                              << "Parsecs (pc)"
                              << "Hours (h)";
        // No match: the first item, as the window was built.
        QTest::newRow("upper case") << "IN"
                                    << "H"
                                    << "Millimeters (mm)"
                                    << "Seconds (s)";
        QTest::newRow("caption") << "Inches (in)"
                                 << "Seconds (s)"
                                 << "Millimeters (mm)"
                                 << "Seconds (s)";
        QTest::newRow("space") << "in "
                               << " s"
                               << "Millimeters (mm)"
                               << "Seconds (s)";
    }

    void loadsUnits()
    {
        QFETCH(QString, distance);
        QFETCH(QString, time);
        QFETCH(QString, distanceItem);
        QFETCH(QString, timeItem);
        freshStore(
            {{QStringLiteral("UnitsDistance"), distance}, {QStringLiteral("UnitsTime"), time}});
        openWindow();
        QCOMPARE(popup("pmDist")->currentText(), distanceItem);
        QCOMPARE(popup("pmTime")->currentText(), timeItem);
        // A code the pop-up cannot show stays in the store as it was; showing the first item
        // writes nothing back.
        QCOMPARE(app.prefs->stringForKey(QStringLiteral("UnitsDistance")), distance);
        QCOMPARE(app.prefs->stringForKey(QStringLiteral("UnitsTime")), time);
    }

    void loadsColours_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<quint32>("fill");
        QTest::addColumn<int>("transparency");
        QTest::addColumn<QString>("label");
        // Builds the four ColorBezier keys from any values, numbers or text.
        auto bezier = [](QVariant r, QVariant g, QVariant b, QVariant a) {
            return QVariantMap{{"ColorBezier-R", r},
                               {"ColorBezier-G", g},
                               {"ColorBezier-B", b},
                               {"ColorBezier-A", a}};
        };
        // The fill packs A, R, G and B from the high byte down, so A=0, R=1, G=2, B=3 gives
        // 0x00010203.
        QTest::newRow("opaque") << bezier(1, 2, 3, 0) << 0x00010203u << 0 << "0% Transparency";
        QTest::newRow("invisible")
            << bezier(255, 255, 255, 255) << 0xFFFFFFFFu << 255 << "100% Transparency";
        // 128 * 100 / 255 is 50.2, shown as 50%.
        QTest::newRow("half") << bezier(16, 32, 64, 128) << 0x80102040u << 128
                              << "50% Transparency";
        // Values the program never writes are clamped into 0..255 when read.
        QTest::newRow("too large")
            << bezier(300, 256, 1000, 999) << 0xFFFFFFFFu << 255 << "100% Transparency";
        QTest::newRow("negative") << bezier(-1, -300, 7, -5) << 0x00000007u << 0
                                  << "0% Transparency";
        // These rows expect "12" to read as 12 and text that is not a number to read as 0, giving
        // 0x0000000C.
        QTest::newRow("not numbers")
            << bezier("red", "", "12", "x") << 0x0000000Cu << 0 << "0% Transparency";
    }

    void loadsColours()
    {
        QFETCH(QVariantMap, values);
        QFETCH(quint32, fill);
        QFETCH(int, transparency);
        QFETCH(QString, label);
        freshStore(values);
        openWindow();
        QCOMPARE(swatch(QStringLiteral("Bezier"))->FillColor(), fill);
        QCOMPARE(slider(QStringLiteral("Bezier"))->value(), transparency);
        QCOMPARE(readout(QStringLiteral("Bezier"))->text(), label);
        // The application's own accessor must return the same packed value the swatch shows.
        QCOMPARE(app.EditorColorBezier(), fill);
    }

    void slider_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        // Each label is the value times 100 divided by 255, rounded down, the formula
        // sliderDragStoresEveryStep uses: 2 gives 0.78, so 0%; 3 gives 1.18, so 1%; 127 gives
        // 49.8, so 49%; 254 gives 99.6, so 99%.
        QTest::newRow("0") << 0 << "0% Transparency";
        QTest::newRow("1") << 1 << "0% Transparency";
        QTest::newRow("2") << 2 << "0% Transparency";
        QTest::newRow("3") << 3 << "1% Transparency";
        QTest::newRow("51") << 51 << "20% Transparency";
        QTest::newRow("127") << 127 << "49% Transparency";
        QTest::newRow("128") << 128 << "50% Transparency";
        QTest::newRow("153") << 153 << "60% Transparency";
        QTest::newRow("204") << 204 << "80% Transparency";
        QTest::newRow("254") << 254 << "99% Transparency";
        QTest::newRow("255") << 255 << "100% Transparency";
    }

    void slider()
    {
        QFETCH(int, value);
        QFETCH(QString, label);
        // Each row gets its own window and a new store, so every row starts from the first-start
        // colours.
        for (int r = 0; r < 7; ++r) {
            const QString s = QLatin1String(rowSuffixes[r]);
            openWindow();
            QVariantMap expected = app.prefs->dictionaryRepresentation();
            const quint32 before = app.EditorColor(QLatin1String(rowKeys[r]));
            QSignalSpy changed(w, &winPrefs::EditorColorsChanged);

            keySlider(slider(s), value);

            QCOMPARE(readout(s)->text(), label);
            const QString p = QLatin1String(rowKeys[r]);
            // Checked by itself so a failure points at the alpha channel; the map compare below
            // covers the rest.
            QCOMPARE(stored(rowKeys[r], "-A"), qint64(value));
            // Red, green and blue stay the swatch's; no other key changes.
            expected[p + QStringLiteral("-A")] = value;
            QCOMPARE(flat(app.prefs->dictionaryRepresentation()), flat(expected));
            QCOMPARE(swatch(s)->FillColor(), before);
            // The editors are told whenever what they draw changed, at least once.
            QCOMPARE(changed.isEmpty(), value == int(before >> 24));
            closeWindow();
            // The next row must not start from this row's changes.
            freshStore();
        }
    }

    void sliderDragStoresEveryStep()
    {
        openWindow();
        QSlider *s = slider(QStringLiteral("BG"));
        QSignalSpy values(s, &QSlider::valueChanged);
        QSignalSpy changed(w, &winPrefs::EditorColorsChanged);
        // sliderPositionFromValue gives the thumb's left offset for value 0, and 4 more pixels
        // lands the press on the thumb, so the moves below drag it rather than page it.
        const QPoint thumb(s->style()->sliderPositionFromValue(0, 255, 0, s->width()) + 4,
                           s->height() / 2);
        QTest::mousePress(s, Qt::LeftButton, {}, thumb);
        // Six moves, 10 pixels apart, each checked before the button is released.
        for (int dx = 10; dx <= 60; dx += 10) {
            QTest::mouseMove(s, thumb + QPoint(dx, 0));
            // The label and the store follow the thumb before the button is let go.
            QVERIFY(s->value() > 0);
            QCOMPARE(stored("ColorBG", "-A"), qint64(s->value()));
            QCOMPARE(readout(QStringLiteral("BG"))->text(),
                     QStringLiteral("%1% Transparency").arg(s->value() * 100 / 255));
        }
        // A 10-pixel move across a 0..255 slider changes the value, so most moves are expected to
        // give a new value.
        QVERIFY(values.size() >= 5);
        // One EditorColorsChanged for each value the drag produced.
        QCOMPARE(changed.size(), values.size());
        QTest::mouseRelease(s, Qt::LeftButton, {}, thumb + QPoint(60, 0));
    }

    void swatchDrawing_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<quint32>>("stored"); // none: the first-start colour
        QTest::addColumn<int>("scale");
        for (int scale : {1, 2}) {
            // An opaque red; the face must not show through.
            QTest::addRow("opaque red @%d", scale)
                << QStringLiteral("BG") << QStringLiteral("ColorBG")
                << std::optional<quint32>(0x00FF0000) << scale;
            // Transparency 0x40 is 64, an opacity of 191/255, about 0.75.
            QTest::addRow("three quarters opaque @%d", scale)
                << QStringLiteral("Guide") << QStringLiteral("ColorGuideCurve")
                << std::optional<quint32>(0x401020C8) << scale;
            // Transparency 0xFF, so the fill must look exactly like the face.
            QTest::addRow("invisible @%d", scale)
                << QStringLiteral("EOS") << QStringLiteral("ColorEOSCurve")
                << std::optional<quint32>(0xFF00A000) << scale;
            // No stored value; the test takes the HD grid's default from the application's layer
            // table.
            QTest::addRow("first-start HD grid @%d", scale)
                << QStringLiteral("HDGrid") << QStringLiteral("ColorHDGrid")
                << std::optional<quint32>() << scale;
        }
    }

    void swatchDrawing()
    {
        // A swatch shows its colour inside a black border one point wide: one pixel at scale 1,
        // two at scale 2. The colour's alpha byte is its transparency, so the window's face
        // shows through the fill in that measure, and through all of it when it is 255.
        QFETCH(QString, row);
        QFETCH(QString, key);
        QFETCH(std::optional<quint32>, stored);
        QFETCH(int, scale);
        quint32 fill = 0;
        if (stored) {
            fill = *stored;
            QVariantMap values;
            // Index i takes the byte at shift 24 - 8*i, so 0x401020C8 is written as A=0x40,
            // R=0x10, G=0x20 and B=0xC8.
            const char channels[] = "ARGB";
            for (int i = 0; i < 4; ++i)
                values.insert(key + QLatin1Char('-') + QLatin1Char(channels[i]),
                              int((fill >> (24 - 8 * i)) & 0xFF));
            freshStore(values);
        } else {
            // Looks the row's default up by key prefix; fill stays 0 if no layer has that prefix.
            for (const EditorColorLayer &layer : AppCore::EditorColorLayers())
                if (key == QLatin1String(layer.keyPrefix))
                    fill = layer.defaultColor;
            QVERIFY(fill >> 24 != 0); // a colour the face shows through
        }
        openWindow();
        ColorSwatch *s = swatch(row);
        QCOMPARE(s->FillColor(), fill);

        // A pixmap scale times the window's size, with that device pixel ratio, makes the window
        // render as it would on a screen of that scale.
        QPixmap shot(w->size() * scale);
        shot.setDevicePixelRatio(scale);
        w->render(&shot);
        const QImage img = shot.toImage().convertToFormat(QImage::Format_RGB32);
        // The swatch's rectangle in the pixmap's device pixels, at 100×20 points times the scale.
        const QRect r(s->mapTo(w, QPoint(0, 0)) * scale, s->size() * scale);
        QCOMPARE(r.size(), QSize(100 * scale, 20 * scale));
        // The window's face, just above the swatch, is what a transparent fill shows.
        const QRgb face = img.pixel(r.center().x(), r.top() - 1);
        QCOMPARE(QColor(face), w->palette().color(QPalette::Window));
        // A transparency byte of 0x40 gives (255 - 64) / 255, about 0.749; a byte of 0xFF gives 0,
        // leaving only the face.
        const double opacity = (255 - int(fill >> 24)) / 255.0;
        // The expected value of one channel: the fill's byte weighted by the opacity plus the
        // face's byte weighted by what is left.
        const auto blend = [&](int shift) {
            const int f = int((fill >> shift) & 0xFF), b = int((face >> shift) & 0xFF);
            return f * opacity + b * (1.0 - opacity);
        };
        // One point of border is scale device pixels: one at scale 1, two at scale 2.
        const int border = scale;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = img.pixel(x, y);
                const QString at = QStringLiteral("(%1, %2) of the swatch is %3")
                                       .arg(x - r.left())
                                       .arg(y - r.top())
                                       .arg(QColor(p).name());
                // A pixel lies on the border when it is within border pixels of any edge of the
                // swatch's rectangle.
                const bool onBorder = x < r.left() + border || x > r.right() - border
                    || y < r.top() + border || y > r.bottom() - border;
                if (onBorder) {
                    QVERIFY2(p == qRgb(0, 0, 0), qPrintable(at + QStringLiteral(", not black")));
                    continue;
                }
                // A tolerance of 1 allows for rounding in the blend.
                for (int shift : {16, 8, 0})
                    QVERIFY2(std::abs(int((p >> shift) & 0xFF) - blend(shift)) <= 1.0,
                             qPrintable(at + QStringLiteral(", not the fill")));
            }
    }

    void swatchRelease_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("picker");
        QTest::newRow("inside") << QPoint(50, 10) << QPoint(50, 10) << true;
        // The rows expect the picker for releases with x from 1 to 99 and y from 1 to 19, measured
        // from the pressed swatch's corner, and none at x 0 or 100, at y 0 or 20, or beyond them.
        QTest::newRow("first inner column and row") << QPoint(1, 1) << QPoint(1, 1) << true;
        QTest::newRow("last inner column and row") << QPoint(99, 19) << QPoint(99, 19) << true;
        QTest::newRow("left edge") << QPoint(50, 10) << QPoint(0, 10) << false;
        QTest::newRow("top edge") << QPoint(50, 10) << QPoint(50, 0) << false;
        QTest::newRow("right edge") << QPoint(50, 10) << QPoint(100, 10) << false;
        QTest::newRow("bottom edge") << QPoint(50, 10) << QPoint(50, 20) << false;
        QTest::newRow("dragged off left") << QPoint(50, 10) << QPoint(-30, 10) << false;
        QTest::newRow("dragged off below") << QPoint(50, 10) << QPoint(50, 45) << false;
        QTest::newRow("dragged off right") << QPoint(50, 10) << QPoint(160, 10) << false;
    }

    void swatchRelease()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(bool, picker);
        openWindow();
        ScriptedDialogs dialogs;
        // One answer is queued, a cancel, so a picker that opens returns no colour and writes
        // nothing.
        dialogs.colors << std::nullopt;
        ColorSwatch *s = swatch(QStringLiteral("SDGrid"));
        const QRect rest = s->geometry();
        const QByteArray bytes = storeBytes();

        QWindow *win = w->windowHandle();
        QTest::mousePress(win, Qt::LeftButton, {}, s->mapTo(w, press));
        // Pressed: two pixels right and down while the button is held.
        QCOMPARE(s->geometry(), rest.translated(2, 2));
        // Pressing alone never opens the picker.
        QCOMPARE(dialogs.calls.size(), 0);
        QTest::mouseRelease(win, Qt::LeftButton, {}, s->mapTo(w, release));

        // The swatch is back in place after the release, whether or not the picker opened.
        QCOMPARE(s->geometry(), rest);
        QCOMPARE(dialogs.count(ScriptedDialogs::Kind::Color), picker ? 1 : 0);
        if (picker) {
            const ScriptedDialogs::Call &c = dialogs.calls.constFirst();
            QCOMPARE(c.text, QStringLiteral("Choose a color for the editor grid."));
            QCOMPARE(c.parent.data(), w.data());
            // The picker starts from the stored colour, its transparency made Qt's opacity.
            QCOMPARE(c.initial, QColor(0xAA, 0xAA, 0xAA, 255));
        }
        // A cancelled picker and a release outside both leave the file as it was.
        QCOMPARE(storeBytes(), bytes);
    }

    void otherButtonsDoNotPress()
    {
        openWindow();
        ScriptedDialogs dialogs;
        ColorSwatch *s = swatch(QStringLiteral("BG"));
        const QRect rest = s->geometry();
        // Only the left button presses a swatch: a right press neither moves it nor, after the
        // release, asks for a colour.
        QTest::mousePress(s, Qt::RightButton, {}, QPoint(50, 10));
        QCOMPARE(s->geometry(), rest);
        QTest::mouseRelease(s, Qt::RightButton, {}, QPoint(50, 10));
        QCOMPARE(s->geometry(), rest);
        QCOMPARE(dialogs.calls.size(), 0);
    }

    void pickerAccepted_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("transparency");
        QTest::addColumn<QColor>("chosen");
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<quint32>("fill");
        // transparency is set with the slider first. The stored value keeps that transparency as
        // its top byte, while fill is what the swatch then shows.
        QTest::newRow("red over background at 128")
            << 0 << "Choose a color for the editor background." << 128 << QColor(255, 0, 0)
            << 0x80FF0000u << 0x00FF0000u;
        QTest::newRow("grid opaque") << 1 << "Choose a color for the editor grid." << 0
                                     << QColor(1, 2, 3) << 0x00010203u << 0x00010203u;
        QTest::newRow("HD grid invisible") << 2 << "Choose a color for the HD Grid" << 255
                                           << QColor(9, 8, 7) << 0xFF090807u << 0x00090807u;
        // The picker's alpha never reaches the store; the swatch shows what the picker gave.
        QTest::newRow("Bezier, picker with alpha")
            << 3 << "Choose a color for the Full Resolution Bezier" << 16 << QColor(0, 255, 0, 100)
            << 0x1000FF00u << 0x9B00FF00u;
        QTest::newRow("EOS") << 4 << "Choose a color for the EOS Curve" << 51
                             << QColor(0x12, 0x34, 0x56) << 0x33123456u << 0x00123456u;
        QTest::newRow("8 bit") << 5 << "Choose a color for the 8Bit Curve" << 3
                               << QColor(0xFE, 0xDC, 0xBA) << 0x03FEDCBAu << 0x00FEDCBAu;
        // The same colour as the guide's first-start value at 0 transparency, so the stored value
        // does not change and no signal is expected.
        QTest::newRow("guide, its own colour again")
            << 6 << "Choose a color for the Guide Curve" << 0 << QColor(0xDD, 0x00, 0xDD)
            << 0x00DD00DDu << 0x00DD00DDu;
    }

    void pickerAccepted()
    {
        QFETCH(int, row);
        QFETCH(QString, prompt);
        QFETCH(int, transparency);
        QFETCH(QColor, chosen);
        QFETCH(quint32, stored);
        QFETCH(quint32, fill);
        openWindow();
        const QString s = QLatin1String(rowSuffixes[row]);
        const QString prefix = QLatin1String(rowKeys[row]);
        // Moved first, so the stored transparency is known before the picker opens.
        keySlider(slider(s), transparency);
        // Everything in the store but this row's four keys, to check afterwards that nothing else
        // was written.
        QVariantMap others = app.prefs->dictionaryRepresentation();
        for (const char *c : {"-R", "-G", "-B", "-A"})
            others.remove(prefix + QLatin1String(c));
        const quint32 before = app.EditorColor(prefix);

        ScriptedDialogs dialogs;
        // The colour the picker will return when it opens.
        dialogs.colors << chosen;
        QSignalSpy changed(w, &winPrefs::EditorColorsChanged);
        clickSwatch(swatch(s), QPoint(50, 10), QPoint(50, 10));

        QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Color), QStringList{prompt});
        // The picker must open on the row's current stored colour, converted with ToQColor.
        QCOMPARE(dialogs.calls.constFirst().initial, ToQColor(before));
        QVERIFY(!dialogs.anyUnexpected());
        QCOMPARE(app.EditorColor(prefix), stored);
        QCOMPARE(swatch(s)->FillColor(), fill);
        QCOMPARE(slider(s)->value(), transparency);
        // One signal when the stored colour changed, none when the same colour came back.
        QCOMPARE(changed.size(), stored == before ? 0 : 1);
        // Only this row's keys were written.
        QVariantMap after = app.prefs->dictionaryRepresentation();
        for (const char *c : {"-R", "-G", "-B", "-A"})
            after.remove(prefix + QLatin1String(c));
        QCOMPARE(flat(after), flat(others));
    }

    void redAtHalfTransparency()
    {
        openWindow();
        keySlider(slider(QStringLiteral("BG")), 128);
        ScriptedDialogs dialogs;
        dialogs.colors << QColor(Qt::red);
        // Press and release at the same point inside the swatch.
        clickSwatch(swatch(QStringLiteral("BG")), QPoint(20, 5), QPoint(20, 5));
        QCOMPARE(stored("ColorBG", "-R"), qint64(255));
        QCOMPARE(stored("ColorBG", "-G"), qint64(0));
        QCOMPARE(stored("ColorBG", "-B"), qint64(0));
        QCOMPARE(stored("ColorBG", "-A"), qint64(128));
        QCOMPARE(readout(QStringLiteral("BG"))->text(), QStringLiteral("50% Transparency"));

        // The slider now works from the accepted colour.
        QSignalSpy changed(w, &winPrefs::EditorColorsChanged);
        // The slider goes from 128 to 0 in a single Home press, so one value change and one
        // signal; the red chosen above stays in the store.
        keySlider(slider(QStringLiteral("BG")), 0);
        QCOMPARE(app.EditorColorBG(), 0x00FF0000u);
        QCOMPARE(changed.size(), 1);
    }

    void pickerCancelled()
    {
        openWindow();
        // Set before the snapshot below, so the picker's starting colour and the unchanged file
        // both include this transparency.
        keySlider(slider(QStringLiteral("HDGrid")), 64);
        const QByteArray bytes = storeBytes();
        ColorSwatch *s = swatch(QStringLiteral("HDGrid"));
        const quint32 fill = s->FillColor();

        ScriptedDialogs dialogs;
        dialogs.colors << std::nullopt;
        QSignalSpy changed(w, &winPrefs::EditorColorsChanged);
        clickSwatch(s, QPoint(50, 10), QPoint(50, 10));

        QCOMPARE(dialogs.count(ScriptedDialogs::Kind::Color), 1);
        // The HD grid's first-start RGB of 0xBB, with the slider's 64 turned into an opacity of
        // 255 - 64 = 191.
        QCOMPARE(dialogs.calls.constFirst().initial, QColor(0xBB, 0xBB, 0xBB, 255 - 64));
        QCOMPARE(storeBytes(), bytes);
        QCOMPARE(s->FillColor(), fill);
        QCOMPARE(slider(QStringLiteral("HDGrid"))->value(), 64);
        QCOMPARE(changed.size(), 0);
    }

    void units_data()
    {
        QTest::addColumn<QString>("popupName");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("otherKey");
        // Each item's text and the code it stores; the row's position is the item's index in the
        // pop-up.
        const char *const times[][2] = {
            {"Seconds (s)", "s"}, {"Minutes (m)", "m"}, {"Hours (h)", "h"}};
        for (int i = 0; i < 3; ++i) {
            QTest::newRow(times[i][0])
                << "pmTime" << i << times[i][0] << "UnitsTime" << times[i][1] << "UnitsDistance";
        }
        const char *const distances[][2] = {{"Millimeters (mm)", "mm"}, {"Centimeters (cm)", "cm"},
                                            {"Inches (in)", "in"},      {"Feet (ft)", "ft"},
                                            {"Meters (m)", "m"},        {"Parsecs (pc)", "pc"}};
        for (int i = 0; i < 6; ++i) {
            QTest::newRow(distances[i][0]) << "pmDist" << i << distances[i][0] << "UnitsDistance"
                                           << distances[i][1] << "UnitsTime";
        }
    }

    void units()
    {
        QFETCH(QString, popupName);
        QFETCH(int, index);
        QFETCH(QString, item);
        QFETCH(QString, key);
        QFETCH(QString, code);
        QFETCH(QString, otherKey);
        // Start from codes neither table knows, so every pick is a change the store must show.
        freshStore({{QStringLiteral("UnitsDistance"), QStringLiteral("league")},
                    {QStringLiteral("UnitsTime"), QStringLiteral("fortnight")}});
        openWindow();
        QComboBox *p = w->control<QComboBox>(popupName);
        // The first item is shown already; pick another and come back so it is a change.
        keyPopup(p, index == 0 ? 1 : 0);
        keyPopup(p, index);
        QCOMPARE(p->currentText(), item);
        QCOMPARE(app.prefs->stringForKey(key), code);
        // The other pop-up's key keeps its unknown code.
        QCOMPARE(app.prefs->stringForKey(otherKey),
                 otherKey == QLatin1String("UnitsTime") ? QStringLiteral("fortnight")
                                                        : QStringLiteral("league"));
    }

    void metersAndMinutesEachUnderTheirKey()
    {
        openWindow();
        keyPopup(popup("pmTime"), 1);
        QCOMPARE(app.prefs->stringForKey(QStringLiteral("UnitsTime")), QStringLiteral("m"));
        // Still the first-start distance code, as firstStart shows "Inches (in)".
        QCOMPARE(app.prefs->stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("in"));
        keyPopup(popup("pmDist"), 4);
        QCOMPARE(app.prefs->stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("m"));
        QCOMPARE(app.prefs->stringForKey(QStringLiteral("UnitsTime")), QStringLiteral("m"));
        // Reopened, each "m" selects the item of its own key.
        closeWindow();
        openWindow();
        QCOMPARE(popup("pmTime")->currentText(), QStringLiteral("Minutes (m)"));
        QCOMPARE(popup("pmDist")->currentText(), QStringLiteral("Meters (m)"));
    }

    void oneWindowAtATime()
    {
        openWindow();
        keySlider(slider(QStringLiteral("Guide")), 40);
        winPrefs *first = w;
        // While the window is open, instance hands out this same window.
        QCOMPARE(winPrefs::instance(), first);
        // Not loaded again: the slider stays where the user put it even though the store moved.
        app.setEditorColorGuideCurve(0x10203040);
        QCOMPARE(slider(QStringLiteral("Guide"))->value(), 40);

        closeWindow(); // and checks the window is gone
        openWindow();
        // 0x10, the top byte of 0x10203040, read when the new window loaded.
        QCOMPARE(slider(QStringLiteral("Guide"))->value(), 0x10);
        QCOMPARE(swatch(QStringLiteral("Guide"))->FillColor(), 0x10203040u);
    }

    void closeSynchronises()
    {
        openWindow();
        // Written straight into the store with no event loop turn, so only a synchronisation
        // can have put it into the file.
        app.prefs->setStringValue(QStringLiteral("UnitsTime"), QStringLiteral("h"));
        QFile f(iniPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("UnitsTime=h"));
        f.close();
        // The file is read before any deferred deletion runs, so the write had to happen during
        // close itself.
        w->close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("UnitsTime=h"));
    }

    void changesAreStoredWhileTheWindowIsOpen_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value"); // the slider's value or the pop-up's item
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        // A slider value of 40 is read back from the store as the text "40".
        QTest::newRow("a transparency slider") << "opBezier" << 40 << "ColorBezier-A"
                                               << "40";
        QTest::newRow("the time pop-up") << "pmTime" << 2 << "UnitsTime"
                                         << "h";
        QTest::newRow("the distance pop-up") << "pmDist" << 0 << "UnitsDistance"
                                             << "mm";
    }

    void changesAreStoredWhileTheWindowIsOpen()
    {
        // The window stays open and nothing synchronises: a logout or a kill from now on would
        // find the change in the file, as a program started afresh reads it.
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        openWindow();
        if (auto *s = w->control<QSlider>(control))
            keySlider(s, value);
        else
            keyPopup(w->control<QComboBox>(control), value);
        QCOMPARE(app.prefs->stringForKey(key), stored);
        // A second UserDefaults on the same file reads only what is on disk. The check polls until
        // the value is there, for up to the store's write delay plus a second.
        QTRY_COMPARE_WITH_TIMEOUT(UserDefaults(iniPath).stringForKey(key), stored,
                                  UserDefaults::WriteDelayMs + 1000);
        // Nothing here may have closed the window.
        QVERIFY(w && w->isVisible());
    }

    void closedWindowIsDeleted()
    {
        openWindow();
        // A separate QPointer, so the old window's deletion can be watched after w moves on.
        QPointer<winPrefs> old = w.data();
        w->close();
        // Until the deferred deletion runs the old window must not be handed out again.
        QVERIFY(winPrefs::instance() != old.data());
        // The new window becomes w, so cleanup closes it.
        w = winPrefs::instance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The old window is deleted, and the new one survives the same flush of deferred
        // deletions.
        QVERIFY(!old);
        QVERIFY(w);
    }
};

// Creates the application object and runs every private slot as a test, each data row in turn.
QTEST_MAIN(TestPrefsWindow)
#include "tst_prefswindow.moc"
