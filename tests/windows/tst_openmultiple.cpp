// The open-multiple window on its own: its face, the list and its ticks, Select All, the preview,
// what Open, Cancel and Escape hand to the application, and the question before very many
// windows open at once. The application here only records the curves it is asked to open.

#include "core/AppCore.h"
#include "editor/ctlCurveEditor.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"
#include "windows/winOpenMultiple.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// One recorded call to OpenCollectionCurves: the curve texts handed over, the file path, the copy
// flag and the positions. The trailing QByteArray argument is not kept.
struct OpenRequest
{
    QStringList texts;
    QString file;
    bool asCopy;
    QList<qsizetype> positions;
};

// Registered as the application in initTestCase, so the window's Open lands here. It records each
// request instead of opening windows.
class RecordingApp : public AppCore
{
public:
    QList<OpenRequest> requests;

    // Reports every text as opened by returning the list's length. The unnamed QByteArray
    // parameter is ignored.
    int OpenCollectionCurves(const QStringList &texts, const QString &filePath, bool asCopy,
                             const QList<qsizetype> &positions = {},
                             const QByteArray & = {}) override
    {
        // Requests are appended in call order, so requests.size() tells how many times the window
        // handed curves over; tests expect exactly one per Open.
        requests.append({texts, filePath, asCopy, positions});
        return int(texts.size());
    }
};

// Sets the first control point to (x, 1 - x); for example, x = 0.2 gives (0.2, 0.8). Curves built
// with different x therefore serialise to different texts, which lets the tests tell rows apart by
// text even when ids or labels repeat.
std::shared_ptr<cCurve> curve(qint64 id, const QString &label, double x = 0.3)
{
    auto c = std::make_shared<cCurve>();
    c->id = id;
    c->label = label;
    c->controlPoint[0]->X = x;
    c->controlPoint[0]->Y = 1.0 - x;
    return c;
}

QString textOf(const cCurve &c)
{
    // Falls back to an empty QString when Json::text yields no value, so the comparisons in the
    // tests are always between strings.
    return Json::text(c.AsJSON()).value_or(QString());
}

// The preview's canvas as its paint leaves it, at the backing scale: one screen pixel per
// picture pixel.
QImage screenOf(ctlCurveEditor &ed, double scale)
{
    // The image is the widget size times the scale; a 258 by 202 preview at scale 2 gives 516 by
    // 404. The device pixel ratio makes the painter still work in widget coordinates. The gray
    // fill lets the difference check notice a corner the paint never touched.
    QImage screen((QSizeF(ed.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(scale);
    screen.fill(Qt::gray);
    // Only DrawChildren is passed, without DrawWindowBackground, so any pixel the editor's own
    // paint leaves alone stays gray.
    ed.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
    return screen;
}

// The same canvas drawn by an editor that never painted before, set up as `shown` is.
QImage freshScreenLike(const ctlCurveEditor &shown, double scale)
{
    // A local editor that is never shown. Every draw flag and the guide curve are copied from the
    // shown editor, so the two pictures can differ only through what the shown editor painted
    // before.
    ctlCurveEditor fresh;
    fresh.DrawHDGrid = shown.DrawHDGrid;
    fresh.DrawSDGrid = shown.DrawSDGrid;
    fresh.DrawBezier = shown.DrawBezier;
    fresh.DrawEOSCurve = shown.DrawEOSCurve;
    fresh.Draw8BCurve = shown.Draw8BCurve;
    fresh.DrawHandles = shown.DrawHandles;
    fresh.DrawHandlePaths = shown.DrawHandlePaths;
    fresh.DrawAcelDecel = shown.DrawAcelDecel;
    fresh.DrawGuideCurve = shown.DrawGuideCurve;
    fresh.guideCurve = shown.guideCurve;
    // The curve is loaded from the shown curve's JSON, giving the same data in a separate object.
    fresh.curve->setAsJSON(shown.curve->AsJSON());
    fresh.resize(shown.size());
    // Set before rendering, so both images share the same pixel grid and can be compared one pixel
    // at a time.
    fresh.setBackingScaleForTesting(scale);
    return screenOf(fresh, scale);
}

int pixelsThatDiffer(const QImage &a, const QImage &b)
{
    // Returns -1 for a size mismatch, which keeps it distinct from a count of zero differing
    // pixels.
    if (a.size() != b.size())
        return -1;
    // Both images are converted to one format before pixel() is compared, so differences in
    // storage format alone never count.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int py = 0; py < x.height(); ++py)
        for (int px = 0; px < x.width(); ++px)
            n += x.pixel(px, py) != y.pixel(px, py);
    return n;
}

} // namespace

// Needed so Dialogs::Answer can be a column type in addColumn and be read back with QFETCH.
Q_DECLARE_METATYPE(Dialogs::Answer)

class tst_OpenMultiple : public QObject
{
    Q_OBJECT

private slots:
    // Every call the window makes on the application reaches the recording app until
    // cleanupTestCase unregisters it.
    void initTestCase() { AppCore::Register(&app); }
    void cleanupTestCase() { AppCore::Register(nullptr); }
    // Runs before each test function and each data row, so request counts start at zero every
    // time.
    void init() { app.requests.clear(); }
    void cleanup();

    void newWindow();
    void oneWindowAtATime();
    void rowsFromTheCurves();
    void emptyCollection();
    void refillingRecounts();
    void ticks_data();
    void ticks();
    void selectAll();
    void selectAllFromMixed();
    void openHandsTheTickedRowsOver_data();
    void openHandsTheTickedRowsOver();
    void returnPressesOpenOnlyWhenEnabled();
    void manyWindowsAskFirst_data();
    void manyWindowsAskFirst();
    void cancelAndEscapeOpenNothing_data();
    void cancelAndEscapeOpenNothing();
    void resizeKeepsLockedEdges();
    void previewShowsTheChosenRow();
    void dragInPreviewNeverReachesTheRows();
    void previewShowsNothingOfEarlierRows_data();
    void previewShowsNothingOfEarlierRows();

private:
    // A shown, active window holding the curves.
    winOpenMultiple *showWith(const QList<std::shared_ptr<cCurve>> &curves, bool asCopy = false);
    // Ticks or clears a row as the user does: chooses it and presses Space.
    void toggleRow(winOpenMultiple *w, int row);
    // A fixed path the window only stores and hands back; tests compare the handed-over file to
    // it.
    static QString file() { return QStringLiteral("/tmp/curves/show.curv"); }

    RecordingApp app;
};

void tst_OpenMultiple::cleanup()
{
    // Each top-level widget, including the window instance, is deleted after every test so the
    // next instance() call starts fresh. QPointer turns a widget already destroyed by an earlier
    // delete in the loop into null, and deleting null does nothing.
    QList<QPointer<QWidget>> tops;
    for (QWidget *w : QApplication::topLevelWidgets())
        tops.append(w);
    for (const QPointer<QWidget> &w : std::as_const(tops))
        delete w.data();
}

// The fields are set before UpdateList, which builds the rows from them. The window is then shown
// and activated so key clicks reach it.
winOpenMultiple *tst_OpenMultiple::showWith(const QList<std::shared_ptr<cCurve>> &curves,
                                            bool asCopy)
{
    winOpenMultiple *w = winOpenMultiple::instance();
    w->openAsCopy = asCopy;
    w->file = file();
    w->curves = curves;
    w->UpdateList();
    w->show();
    w->activateWindow();
    // A window that never becomes active only produces a warning; the test goes on and later
    // checks fail instead.
    if (!QTest::qWaitForWindowActive(w))
        qWarning("open-multiple window did not become active");
    return w;
}

void tst_OpenMultiple::toggleRow(winOpenMultiple *w, int row)
{
    // Making the row current is part of the toggle, so the preview also moves to that row.
    QTreeWidget *list = w->list();
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(row));
    QTest::keyClick(list, Qt::Key_Space);
}

void tst_OpenMultiple::newWindow()
{
    // The accessor creates the window on first use, with no curves, no file and openAsCopy false.
    winOpenMultiple *w = winOpenMultiple::instance();
    QVERIFY(!w->isVisible()); // the accessor shows nothing
    QVERIFY(w->curves.isEmpty());
    QVERIFY(w->file.isEmpty());
    QVERIFY(!w->openAsCopy);

    QCOMPARE(w->windowTitle(), QStringLiteral("Load Multiple Curves"));
    QCOMPARE(w->size(), QSize(542, 304));
    QCOMPARE(w->minimumSize(), QSize(64, 64));
    QCOMPARE(w->windowModality(), Qt::ApplicationModal);
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w->palette().color(QPalette::Window), QColor(0xEC, 0xEC, 0xEC));

    QCOMPARE(w->Label1()->text(),
             QStringLiteral("The file you are opening has multiple curves in it.\nSelect the ones "
                            "you want to open.  Curves will open in separate windows."));
    QCOMPARE(w->Label1()->geometry(), QRect(20, 7, 502, 42));
    QCOMPARE(w->list()->geometry(), QRect(20, 50, 243, 202));
    // These fixed geometries are the starting point for the offsets checked in
    // resizeKeepsLockedEdges.
    QCOMPARE(w->btnOpen()->geometry(), QRect(402, 264, 120, 20));
    QCOMPARE(w->viewer()->geometry(), QRect(264, 50, 258, 202));
    QCOMPARE(w->btnCancel()->geometry(), QRect(318, 264, 72, 20));
    QCOMPARE(w->selectAll()->geometry(), QRect(20, 255, 79, 20));

    QCOMPARE(w->list()->headerItem()->text(0), QStringLiteral("ID"));
    QCOMPARE(w->list()->headerItem()->text(1), QStringLiteral("Label"));
    QCOMPARE(w->list()->columnWidth(0), 60);
    QCOMPARE(w->list()->topLevelItemCount(), 0);
    // With no rows ticked, the caption reads 0 and Open is disabled.
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 0 Curves"));
    QVERIFY(!w->btnOpen()->isEnabled());
    // As the default button, Open is what Return triggers; see returnPressesOpenOnlyWhenEnabled.
    QVERIFY(w->btnOpen()->isDefault());
    QCOMPARE(w->btnCancel()->text(), QStringLiteral("Cancel"));
    QVERIFY(w->btnCancel()->isEnabled());
    QCOMPARE(w->selectAll()->text(), QStringLiteral("Select All"));
    QCOMPARE(w->selectAll()->checkState(), Qt::Unchecked);
    QCOMPARE(w->btnOpen()->font().pixelSize(), 12);

    // The preview draws the curve's own line over the grids, nothing else.
    const ctlCurveEditor *v = w->viewer();
    QVERIFY(v->DrawHDGrid && v->DrawSDGrid && v->DrawBezier && v->DrawGuideCurve);
    QVERIFY(!v->DrawEOSCurve && !v->Draw8BCurve && !v->DrawHandles && !v->DrawHandlePaths
            && !v->DrawAcelDecel);
}

void tst_OpenMultiple::oneWindowAtATime()
{
    winOpenMultiple *first = winOpenMultiple::instance();
    // While open, the window is a single shared instance: fields set through one pointer are seen
    // through the next instance() call.
    QCOMPARE(winOpenMultiple::instance(), first);
    first->curves = {curve(1, QStringLiteral("One"))};
    QCOMPARE(winOpenMultiple::instance()->curves.size(), 1);

    showWith({curve(1, QStringLiteral("One"))});
    // Cancel closes the window. The next instance() returns a new window with default fields, and
    // QTRY_VERIFY then waits until the closed one is destroyed.
    QTest::mouseClick(first->btnCancel(), Qt::LeftButton);
    QVERIFY(first->isClosed());
    // Never the closed window, even before it is gone.
    winOpenMultiple *second = winOpenMultiple::instance();
    QVERIFY(second != first);
    QVERIFY(second->curves.isEmpty());
    QVERIFY(!second->openAsCopy);
    QPointer<winOpenMultiple> gone(first);
    QTRY_VERIFY(gone.isNull());
}

void tst_OpenMultiple::rowsFromTheCurves()
{
    // Covers a repeated id (3), a negative id, an empty label and a label containing markup, which
    // must appear as its literal text.
    const auto a = curve(3, QStringLiteral("Alpha"), 0.2);
    const auto b = curve(-12, QString(), 0.4);
    const auto c = curve(3, QStringLiteral("Gamma <b>bold</b>"), 0.6);
    winOpenMultiple *w = showWith({a, b, c});
    QTreeWidget *list = w->list();
    QCOMPARE(list->topLevelItemCount(), 3);
    const QList<std::shared_ptr<cCurve>> curves{a, b, c};
    const QStringList ids{QStringLiteral("3"), QStringLiteral("-12"), QStringLiteral("3")};
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        QCOMPARE(row->text(0), ids[i]);
        QCOMPARE(row->text(1), curves[i]->label);
        QCOMPARE(row->checkState(0), Qt::Unchecked);
        QVERIFY(row->flags() & Qt::ItemIsUserCheckable);
        // Each row keeps its curve's JSON text under RowTagRole, and that text is what Open hands
        // over.
        QCOMPARE(row->data(0, winOpenMultiple::RowTagRole).toString(), textOf(*curves[i]));
    }
    // Filling the list makes the first row current and loads it into the preview.
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    QCOMPARE(textOf(*w->viewer()->curve), textOf(*a));
    QCOMPARE(list->columnWidth(0), 60);
}

void tst_OpenMultiple::emptyCollection()
{
    winOpenMultiple *w = showWith({});
    QCOMPARE(w->list()->topLevelItemCount(), 0);
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 0 Curves"));
    QVERIFY(!w->btnOpen()->isEnabled());
    const QString before = textOf(*w->viewer()->curve);
    // With no rows, Select All cannot reach the ticked state and Open stays disabled. The
    // following Space and Down on the empty list must leave the preview's curve unchanged.
    QTest::mouseClick(w->selectAll(), Qt::LeftButton);
    QCOMPARE(w->selectAll()->checkState(), Qt::Unchecked);
    QVERIFY(!w->btnOpen()->isEnabled());
    QCOMPARE(textOf(*w->viewer()->curve), before);
    QTest::keyClick(w->list(), Qt::Key_Space);
    QTest::keyClick(w->list(), Qt::Key_Down);
    QTest::mouseClick(w->btnCancel(), Qt::LeftButton);
    QVERIFY(w->isClosed());
    QVERIFY(app.requests.isEmpty());
}

void tst_OpenMultiple::refillingRecounts()
{
    winOpenMultiple *w = showWith({curve(1, QStringLiteral("A")), curve(2, QStringLiteral("B"))});
    toggleRow(w, 0);
    toggleRow(w, 1);
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 2 Curves"));
    // Ticking both of the two rows makes Select All fully ticked.
    QCOMPARE(w->selectAll()->checkState(), Qt::Checked);

    // A second collection into the same window: new rows, all clear, and a caption that says so.
    w->curves = {curve(7, QStringLiteral("X")), curve(8, QStringLiteral("Y")),
                 curve(9, QStringLiteral("Z"))};
    // Refilling resets the ticks, the count and Select All, and loads the first new curve (id 7)
    // into the preview.
    w->UpdateList();
    QCOMPARE(w->list()->topLevelItemCount(), 3);
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 0 Curves"));
    QVERIFY(!w->btnOpen()->isEnabled());
    QCOMPARE(w->selectAll()->checkState(), Qt::Unchecked);
    QCOMPARE(w->viewer()->curve->id, 7);
}

void tst_OpenMultiple::ticks_data()
{
    // Rows: x ticked, . clear, ~ mixed (set by code; counts as not ticked).
    QTest::addColumn<QString>("rows");
    QTest::addColumn<Qt::CheckState>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("one of one") << "x" << Qt::Checked << "Open 1 Curves" << true;
    QTest::newRow("none of three") << "..." << Qt::Unchecked << "Open 0 Curves" << false;
    QTest::newRow("one of three") << ".x." << Qt::PartiallyChecked << "Open 1 Curves" << true;
    QTest::newRow("two of five") << "x..x." << Qt::PartiallyChecked << "Open 2 Curves" << true;
    QTest::newRow("all twelve") << "xxxxxxxxxxxx" << Qt::Checked << "Open 12 Curves" << true;
    QTest::newRow("ticked beside mixed") << "x~" << Qt::PartiallyChecked << "Open 1 Curves" << true;
    QTest::newRow("all mixed") << "~~" << Qt::Unchecked << "Open 0 Curves" << false;
    QTest::newRow("three digits") << QString(105, QLatin1Char('x')) << Qt::Checked
                                  << "Open 105 Curves" << true;
}

void tst_OpenMultiple::ticks()
{
    QFETCH(QString, rows);
    QFETCH(Qt::CheckState, box);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);

    QList<std::shared_ptr<cCurve>> curves;
    for (int i = 0; i < rows.size(); ++i)
        curves << curve(i + 1, QStringLiteral("Curve %1").arg(i + 1));
    winOpenMultiple *w = showWith(curves);
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i] == QLatin1Char('x'))
            toggleRow(w, i);
        else if (rows[i] == QLatin1Char('~'))
            w->list()->topLevelItem(i)->setCheckState(0, Qt::PartiallyChecked);
    }
    QCOMPARE(w->selectAll()->checkState(), box);
    QCOMPARE(w->btnOpen()->text(), caption);
    QCOMPARE(w->btnOpen()->isEnabled(), enabled);
    QCOMPARE(w->btnOpen()->width(), 120);

    // Clearing every ticked row again gives the first look back.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i] == QLatin1Char('x'))
            toggleRow(w, i);
    }
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 0 Curves"));
    QVERIFY(!w->btnOpen()->isEnabled());
    QCOMPARE(w->selectAll()->checkState(), Qt::Unchecked);
}

void tst_OpenMultiple::selectAll()
{
    winOpenMultiple *w = showWith({curve(1, QStringLiteral("A")), curve(2, QStringLiteral("B")),
                                   curve(3, QStringLiteral("C"))});
    // One click ticks all three rows; a second click clears them all.
    QTest::mouseClick(w->selectAll(), Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w->list()->topLevelItem(i)->checkState(0), Qt::Checked);
    QCOMPARE(w->selectAll()->checkState(), Qt::Checked);
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 3 Curves"));
    QVERIFY(w->btnOpen()->isEnabled());
    // The chosen row, and so the preview, stay where they were.
    QCOMPARE(w->list()->currentItem(), w->list()->topLevelItem(0));

    QTest::mouseClick(w->selectAll(), Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w->list()->topLevelItem(i)->checkState(0), Qt::Unchecked);
    QCOMPARE(w->selectAll()->checkState(), Qt::Unchecked);
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 0 Curves"));
    QVERIFY(!w->btnOpen()->isEnabled());
}

void tst_OpenMultiple::selectAllFromMixed()
{
    winOpenMultiple *w = showWith({curve(1, QStringLiteral("A")), curve(2, QStringLiteral("B")),
                                   curve(3, QStringLiteral("C"))});
    // One ticked row of three puts Select All in the mixed state.
    toggleRow(w, 1);
    QCOMPARE(w->selectAll()->checkState(), Qt::PartiallyChecked);
    // A click on a mixed box ticks every row; the rows never take the mixed state.
    QTest::mouseClick(w->selectAll(), Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w->list()->topLevelItem(i)->checkState(0), Qt::Checked);
    QCOMPARE(w->selectAll()->checkState(), Qt::Checked);
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 3 Curves"));
    // Space on the focused box works like a click.
    w->selectAll()->setFocus();
    // The box goes from Checked to Unchecked, so Space clears every row here.
    QTest::keyClick(w->selectAll(), Qt::Key_Space);
    QCOMPARE(w->selectAll()->checkState(), Qt::Unchecked);
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 0 Curves"));

    // A box that has shown the mixed state still goes from clear straight to ticked.
    toggleRow(w, 2);
    toggleRow(w, 2);
    QCOMPARE(w->selectAll()->checkState(), Qt::Unchecked);
    QTest::mouseClick(w->selectAll(), Qt::LeftButton);
    QCOMPARE(w->selectAll()->checkState(), Qt::Checked);
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 3 Curves"));
}

void tst_OpenMultiple::openHandsTheTickedRowsOver_data()
{
    // positions gives each row's place in the file. handedOver lists the places of the ticked rows
    // 1 to 3. For example, {1,2,5,6} gives {2,5,6}.
    QTest::addColumn<bool>("asCopy");
    QTest::addColumn<QList<qsizetype>>("positions"); // of the four curves in the file
    QTest::addColumn<QList<qsizetype>>("handedOver");
    QTest::newRow("as curves of the file")
        << false << QList<qsizetype>{0, 1, 2, 3} << QList<qsizetype>{1, 2, 3};
    QTest::newRow("as copies") << true << QList<qsizetype>{0, 1, 2, 3} << QList<qsizetype>{1, 2, 3};
    // Entries that are no curves have no row: each row keeps its own curve's place.
    QTest::newRow("the file's entries around unreadable ones")
        << false << QList<qsizetype>{1, 2, 5, 6} << QList<qsizetype>{2, 5, 6};
    // Here positions has one entry for four rows, and each handed-over row is expected to carry
    // -1.
    QTest::newRow("places not known")
        << false << QList<qsizetype>{0} << QList<qsizetype>{-1, -1, -1};
}

void tst_OpenMultiple::openHandsTheTickedRowsOver()
{
    QFETCH(bool, asCopy);
    QFETCH(QList<qsizetype>, positions);
    QFETCH(QList<qsizetype>, handedOver);
    const QList<std::shared_ptr<cCurve>> curves{
        curve(1, QStringLiteral("A"), 0.1), curve(2, QStringLiteral("B"), 0.2),
        curve(2, QStringLiteral("B again"), 0.3), curve(4, QStringLiteral("D"), 0.4)};
    winOpenMultiple *pick = winOpenMultiple::instance();
    // Set on the shared instance before showWith, which reuses that instance and leaves positions
    // untouched.
    pick->positions = positions;
    winOpenMultiple *w = showWith(curves, asCopy);
    // Rows are ticked in the order 3, 1, 2 to show that the handover follows row order, not tick
    // order.
    toggleRow(w, 3);
    toggleRow(w, 1);
    toggleRow(w, 2);
    w->list()->topLevelItem(0)->setCheckState(0, Qt::PartiallyChecked); // a mixed row opens nothing
    QTest::mouseClick(w->btnOpen(), Qt::LeftButton);

    QCOMPARE(app.requests.size(), 1);
    const OpenRequest &r = app.requests.first();
    // In row order, the two rows with one number each on their own.
    QCOMPARE(r.texts, (QStringList{textOf(*curves[1]), textOf(*curves[2]), textOf(*curves[3])}));
    // Rows 1 and 2 share id 2 yet are handed over as two curves, each with its own position.
    QCOMPARE(r.positions, handedOver);
    QCOMPARE(r.file, file());
    QCOMPARE(r.asCopy, asCopy);
    // After a successful Open, the window is closed and hidden.
    QVERIFY(w->isClosed());
    QVERIFY(!w->isVisible());
}

void tst_OpenMultiple::returnPressesOpenOnlyWhenEnabled()
{
    winOpenMultiple *w = showWith({curve(1, QStringLiteral("A")), curve(2, QStringLiteral("B"))});
    // With nothing ticked, Open is disabled, so Return neither closes the window nor hands
    // anything over.
    QTest::keyClick(w->list(), Qt::Key_Return);
    QVERIFY(!w->isClosed());
    QVERIFY(app.requests.isEmpty());

    toggleRow(w, 1);
    // Focus is put back on the list so Return is pressed from the list, not from a button.
    w->list()->setFocus();
    QTest::keyClick(w->list(), Qt::Key_Return);
    QVERIFY(w->isClosed());
    QCOMPARE(app.requests.size(), 1);
    // Only the ticked second row's text is handed over.
    QCOMPARE(app.requests.first().texts, QStringList{textOf(*w->curves[1])});
}

void tst_OpenMultiple::manyWindowsAskFirst_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("asCopy");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<bool>("opens");

    using A = Dialogs::Answer;
    // The question appears only above 50: 50 rows open directly, while 51 or more ask first.
    QTest::newRow("50 open without a question") << 50 << false << false << A::Cancel << true;
    QTest::newRow("51: asked, Open opens them") << 51 << false << true << A::Action << true;
    QTest::newRow("51: asked, Cancel opens nothing") << 51 << false << true << A::Cancel << false;
    QTest::newRow("300 copies: asked, Cancel opens nothing")
        << 300 << true << true << A::Cancel << false;
}

void tst_OpenMultiple::manyWindowsAskFirst()
{
    QFETCH(int, rows);
    QFETCH(bool, asCopy);
    QFETCH(bool, asked);
    QFETCH(Dialogs::Answer, answer);
    QFETCH(bool, opens);

    QList<std::shared_ptr<cCurve>> curves;
    for (int i = 1; i <= rows; ++i)
        curves << curve(i, QStringLiteral("Curve %1").arg(i));
    winOpenMultiple *w = showWith(curves, asCopy);
    QTest::mouseClick(w->selectAll(), Qt::LeftButton);
    const QString caption = QStringLiteral("Open %1 Curves").arg(rows);
    QCOMPARE(w->btnOpen()->text(), caption);

    // ScriptedDialogs answers the window's question from the queued answers and records each call
    // instead of showing a dialog.
    ScriptedDialogs dialogs;
    dialogs.answers << answer;
    QTest::mouseClick(w->btnOpen(), Qt::LeftButton);

    if (asked) {
        QCOMPARE(dialogs.calls.size(), 1);
        const ScriptedDialogs::Call &question = dialogs.calls.first();
        QCOMPARE(question.kind, ScriptedDialogs::Kind::Alert);
        // The question is parented to the open-multiple window. Its action button carries the same
        // caption as Open, with Cancel shown, no alternate button and a non-empty explanation.
        QCOMPARE(question.parent.data(), w);
        QCOMPARE(question.text, QStringLiteral("Do you want to open %1 curves at once?").arg(rows));
        QCOMPARE(question.alert.actionCaption, caption);
        QVERIFY(question.alert.cancelVisible);
        QVERIFY(question.alert.alternateCaption.isEmpty());
        QVERIFY(!question.alert.explanation.isEmpty());
    } else {
        QVERIFY(dialogs.calls.isEmpty());
    }

    if (opens) {
        QCOMPARE(app.requests.size(), 1);
        // The whole selection is handed over in one request, not split.
        QCOMPARE(app.requests.first().texts.size(), rows);
        QCOMPARE(app.requests.first().asCopy, asCopy);
        QVERIFY(w->isClosed());
    } else {
        // Nothing opened; the window stays with its ticks, to open fewer.
        QVERIFY(app.requests.isEmpty());
        QVERIFY(!w->isClosed());
        QVERIFY(w->isVisible());
        QCOMPARE(w->btnOpen()->text(), caption);
        // The window is still usable after declining: Cancel then closes it without opening
        // anything.
        QTest::mouseClick(w->btnCancel(), Qt::LeftButton);
        QVERIFY(w->isClosed());
        QVERIFY(app.requests.isEmpty());
    }
}

void tst_OpenMultiple::cancelAndEscapeOpenNothing_data()
{
    // Three ways of dismissing the window, each expected to hand nothing over.
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window manager's close") << "close";
}

void tst_OpenMultiple::cancelAndEscapeOpenNothing()
{
    QFETCH(QString, how);
    winOpenMultiple *w = showWith({curve(1, QStringLiteral("A")), curve(2, QStringLiteral("B"))});
    QTest::mouseClick(w->selectAll(), Qt::LeftButton);
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 2 Curves"));
    if (how == QLatin1String("cancel"))
        QTest::mouseClick(w->btnCancel(), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(w->list(), Qt::Key_Escape);
    else
        w->close();
    QVERIFY(w->isClosed());
    QVERIFY(!w->isVisible());
    QVERIFY(app.requests.isEmpty());
    // Dismissing keeps the curves and file in the window's fields; only the handover is skipped.
    QCOMPARE(w->curves.size(), 2);
    QCOMPARE(w->file, file());
}

void tst_OpenMultiple::resizeKeepsLockedEdges()
{
    winOpenMultiple *w = showWith({curve(1, QStringLiteral("A"))});
    // The window grows by 100 by 50 from 542 by 304. The label and preview widen by 100, the list
    // keeps its width, the list and preview grow 50 taller, and both buttons move right 100 and
    // down 50.
    w->resize(642, 354);
    QCOMPARE(w->Label1()->geometry(), QRect(20, 7, 602, 42));
    QCOMPARE(w->list()->geometry(), QRect(20, 50, 243, 252));
    QCOMPARE(w->viewer()->geometry(), QRect(264, 50, 358, 252));
    QCOMPARE(w->btnOpen()->geometry(), QRect(502, 314, 120, 20));
    QCOMPARE(w->btnCancel()->geometry(), QRect(418, 314, 72, 20));
    // Select All stays 3 points under the list's bottom.
    QCOMPARE(w->selectAll()->geometry(), QRect(20, 305, 79, 20));
    // The list spans y 50 to 301, since bottom() is 50 + 252 - 1, so Select All sits at 301 + 1 +
    // 3 = 305.
    QCOMPARE(w->selectAll()->y(), w->list()->geometry().bottom() + 1 + 3);

    // Smaller than the controls allow: nothing takes a negative size.
    w->resize(200, 90);
    QCOMPARE(w->viewer()->width(), 0);
    QCOMPARE(w->viewer()->height(), 0);
    QCOMPARE(w->list()->height(), 0);
}

void tst_OpenMultiple::previewShowsTheChosenRow()
{
    const auto a = curve(1, QStringLiteral("A"), 0.2);
    // An automation curve with no control points. CalculatePointArray builds its points from the
    // auto values before its text is compared.
    auto b = std::make_shared<cCurve>();
    b->id = 2;
    b->label = QStringLiteral("Automation");
    b->ControlPoints = 0;
    b->autoAcel = 6;
    b->autoVelocity = 24;
    b->autoDecel = 6;
    b->autoDistance = 480;
    b->CalculatePointArray();
    winOpenMultiple *w = showWith({a, b});
    const cCurve *shown = w->viewer()->curve.get();

    QTreeWidget *list = w->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    QCOMPARE(list->currentItem(), list->topLevelItem(1));
    // The preview loads the row into the same curve object. Its undo stays empty, so switching
    // rows is not an undoable edit.
    QCOMPARE(w->viewer()->curve.get(), shown); // loaded in place, never replaced
    QCOMPARE(textOf(*w->viewer()->curve), textOf(*b));
    QVERIFY(w->viewer()->undo.empty());
    // Choosing a row ticks nothing.
    QCOMPARE(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    QCOMPARE(w->btnOpen()->text(), QStringLiteral("Open 0 Curves"));

    // Up moves back to row 0 and reloads curve a.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(textOf(*w->viewer()->curve), textOf(*a));
}

void tst_OpenMultiple::dragInPreviewNeverReachesTheRows()
{
    const auto a = curve(1, QStringLiteral("A"), 0.5);
    const auto b = curve(2, QStringLiteral("B"), 0.3);
    winOpenMultiple *w = showWith({a, b});
    ctlCurveEditor *v = w->viewer();
    // Scale 1 and a repaint set up the grid sizes that the point's screen position is computed
    // from.
    v->setBackingScaleForTesting(1.0);
    v->repaint();
    QVERIFY(v->gridSzX > 0);

    // The first control point is not drawn in the preview, yet it can be grabbed.
    const Point &p = *v->curve->controlPoint[0];
    // Screen position is x = edgeBufferLeft + 100 * gridSzX * X and y = edgeBufferTop + m - m * Y,
    // with m = int(100 * gridSzY). With gridSzX and gridSzY both 2 and the point at (0.5, 0.5), x
    // = left + 100, m = 200 and y = top + 100.
    const int m = int(100 * v->gridSzY);
    const QPoint at(int(v->edgeBufferLeft + 100 * v->gridSzX * p.X),
                    int(v->edgeBufferTop + m - m * p.Y));
    QTest::mousePress(v, Qt::LeftButton, {}, at);
    QTest::mouseMove(v, at + QPoint(20, -20));
    QTest::mouseRelease(v, Qt::LeftButton, {}, at + QPoint(20, -20));
    // The drag is one undo step, and it changes the preview's curve.
    QCOMPARE(v->undo.size(), size_t(1));
    QCOMPARE(v->undo.back().description, QStringLiteral("Move Point A"));
    QVERIFY(textOf(*v->curve) != textOf(*a));

    QTreeWidget *list = w->list();
    list->setFocus();
    // Moving away and back reloads row 0 from its stored text, which drops the drag. The undo
    // stack neither grows nor clears.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(textOf(*v->curve), textOf(*a));
    QCOMPARE(v->undo.size(), size_t(1));

    toggleRow(w, 0);
    // Open hands over the row's own text, not the edited preview.
    QTest::mouseClick(w->btnOpen(), Qt::LeftButton);
    QCOMPARE(app.requests.size(), 1);
    QCOMPARE(app.requests.first().texts, QStringList{textOf(*a)});
}

void tst_OpenMultiple::previewShowsNothingOfEarlierRows_data()
{
    // The preview is checked at one and two pixels per point.
    QTest::addColumn<double>("scale");
    QTest::newRow("scale 1") << 1.0;
    QTest::newRow("scale 2") << 2.0;
}

void tst_OpenMultiple::previewShowsNothingOfEarlierRows()
{
    // The preview draws only the curve's own trace over its kept grid, so that trace is the
    // last thing drawn. Whatever rows were chosen before, the preview must show just the chosen
    // row's curve: the picture an editor that never showed another draws.
    QFETCH(double, scale);
    QList<std::shared_ptr<cCurve>> curves;
    // Each row holds the first point's X (its Y is 1 - X), the second point's X and Y, and the
    // third point's X. ControlPoints runs from 1 to 4, so the four curves also differ in that
    // count.
    const double points[][4] = {
        {0.1, 0.9, 0.9, 0.1}, {0.8, 0.1, 0.2, 0.9}, {0.5, 0.5, 0.5, 0.5}, {0.0, 1.0, 1.0, 0.0}};
    for (int i = 0; i < 4; ++i) {
        auto c = curve(i + 1, QStringLiteral("Curve %1").arg(i + 1), points[i][0]);
        c->ControlPoints = i + 1;
        c->controlPoint[1]->X = points[i][1];
        c->controlPoint[1]->Y = points[i][2];
        c->controlPoint[2]->X = points[i][3];
        curves << c;
    }
    // A fifth, automation curve adds a trace drawn from the auto values rather than from control
    // points.
    auto automation = std::make_shared<cCurve>();
    automation->id = 5;
    automation->ControlPoints = 0;
    automation->autoAcel = 6;
    automation->autoVelocity = 24;
    automation->autoDecel = 12;
    automation->autoDistance = 480;
    automation->CalculatePointArray();
    curves << automation;
    winOpenMultiple *w = showWith(curves);
    ctlCurveEditor *v = w->viewer();
    v->setBackingScaleForTesting(scale);
    QTreeWidget *list = w->list();
    list->setFocus();

    // What differs from the fresh picture; empty when nothing does.
    const auto difference = [&]() -> QString {
        const QImage shown = screenOf(*v, scale);
        // A gray corner means the paint left that pixel untouched, which is reported before any
        // comparison.
        if (shown.pixel(0, 0) == QColor(Qt::gray).rgba())
            return QStringLiteral("nothing painted");
        const int differ = pixelsThatDiffer(shown, freshScreenLike(*v, scale));
        return differ == 0 ? QString() : QStringLiteral("%1 pixels differ").arg(differ);
    };
    // The first row is painted once before the loop, so every later picture follows an earlier
    // paint.
    screenOf(*v, scale);
    // Each Down moves one row, from the second to the fifth, and must give the fresh picture.
    for (int row = 1; row < curves.size(); ++row) {
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(textOf(*v->curve), textOf(*curves[row]));
        const QString found = difference();
        QVERIFY2(found.isEmpty(), qPrintable(found + QStringLiteral(" on row %1").arg(row + 1)));
    }
    // Back up with the mouse, and once more after the window was made larger.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    QString found = difference();
    QVERIFY2(found.isEmpty(), qPrintable(found + QStringLiteral(" back on row 2")));
    w->resize(w->width() + 90, w->height() + 60);
    // The preview follows the window by the same 90 by 60 from its 258 by 202 size; QTRY waits for
    // the resize to reach it.
    QTRY_COMPARE(v->size(), QSize(258 + 90, 202 + 60));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(0)).center());
    QCOMPARE(textOf(*v->curve), textOf(*curves[0]));
    found = difference();
    QVERIFY2(found.isEmpty(), qPrintable(found + QStringLiteral(" on row 1, larger")));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_OpenMultiple)
#include "tst_openmultiple.moc"
