#include "ClaimsEveryKey.h"
#include "menus/MainMenuBar.h"
#include "model/Numbers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <stdexcept>

// How chosen items reach handlers, how the items' state follows the front window, and quitting.
class TestMenuDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dispatchOrder_data();
    void dispatchOrder();
    void onlyTheFrontWindowCounts();
    void unservedItemsAreDisabled();
    void stateIsSetBeforeAMenuShows();
    void stateCarriesOverWhereNoHookWrites();
    void windowChangeUpdatesItems();
    void shortcutsSeeCurrentState();
    void undoRedoCaptions();
    void historyOfTheWholeWindow();
    void statesStayWithTheirOwners();
    void shortcutsBeforeFieldKeys_data();
    void shortcutsBeforeFieldKeys();
    void pasteKeyGoesWhereTheTextCanGo_data();
    void pasteKeyGoesWhereTheTextCanGo();
    void closingAMenuGivesTheKeyboardBack_data();
    void closingAMenuGivesTheKeyboardBack();
    void failuresStayInside();
    void quitClosesEveryWindowThenQuits();
    void quitStopsAtARefusingWindow_data();
    void quitStopsAtARefusingWindow();
    void quitWaitsForAnOpenBox_data();
    void quitWaitsForAnOpenBox();
    void quitBoundByTheApplicationReplacesTheDefault();
    void quitFromEveryWindow_data();
    void quitFromEveryWindow();
};

namespace {

// A stand-in for a document window: the shared menus in its own bar, two focusable controls
// that may bind handlers of their own (as the curve editor does) and a text field.
class TestWindow : public QWidget
{
public:
    TestWindow(MainMenuBar &bar, const QString &name, QStringList *closeLog = nullptr)
        : closeLog(closeLog)
    {
        setObjectName(name);
        setWindowTitle(name);
        auto *layout = new QVBoxLayout(this);
        layout->setMenuBar(bar.createMenuBar(this));
        editor = new QWidget(this);
        editor->setObjectName(name + ".editor");
        editor->setFocusPolicy(Qt::StrongFocus);
        editor->setMinimumSize(80, 60);
        canvas = new QWidget(this);
        canvas->setObjectName(name + ".canvas");
        canvas->setFocusPolicy(Qt::StrongFocus);
        canvas->setMinimumSize(80, 20);
        field = new QLineEdit(this);
        layout->addWidget(editor);
        layout->addWidget(canvas);
        layout->addWidget(field);
        resize(320, 240);
    }

    QWidget *editor = nullptr;
    QWidget *canvas = nullptr; // for handlers that answer for the whole window
    QLineEdit *field = nullptr;
    bool refuseClose = false;
    QStringList *closeLog = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (closeLog)
            closeLog->append(objectName());
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

bool activate(QWidget &window, QWidget *focus = nullptr)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents(); // the update that follows focus and activation changes
    return QApplication::activeWindow() == &window
        && (!focus || QApplication::focusWidget() == focus);
}

// Pastes into the text field it watches as the program's fields with a rule do: the clipboard's
// text without the blanks around it and a line break at its end.
class PastesAsAFieldWithARule : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (!field || event->type() != QEvent::KeyPress
            || !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
            return false;
        field->insert(PastedFieldText(QGuiApplication::clipboard()->text()));
        return true;
    }
};

// A handler that logs who ran it and answers result.
MenuHandlerTarget::Handler logging(QStringList &log, const QString &who, bool result)
{
    return [&log, who, result] {
        log << who;
        return result;
    };
}

enum Binding { NotBound = -1, Declines = 0, Handles = 1 };

// Makes a target answer Undo and Redo from two lists of step names and caption the items after
// their tops, as the curve editor does with its history.
void bindHistory(MenuHandlerTarget &target, QStringList &undo, QStringList &redo)
{
    target.addMenuHandler("EditUndo", [&undo, &redo] {
        if (undo.isEmpty())
            return false;
        redo << undo.takeLast();
        return true;
    });
    target.addMenuHandler("EditRedo", [&undo, &redo] {
        if (redo.isEmpty())
            return false;
        undo << redo.takeLast();
        return true;
    });
    target.setEnableMenuItems([&undo, &redo](MainMenuBar &m) {
        QAction *u = m.item("EditUndo");
        u->setEnabled(!undo.isEmpty());
        MainMenuBar::setCaption(u, undo.isEmpty() ? QStringLiteral("Undo") : "Undo " + undo.last());
        QAction *r = m.item("EditRedo");
        r->setEnabled(!redo.isEmpty());
        MainMenuBar::setCaption(r, redo.isEmpty() ? QStringLiteral("Redo") : "Redo " + redo.last());
    });
}

} // namespace

void TestMenuDispatch::initTestCase()
{
    // Any quit in these tests must come from the quit item, not from Qt closing the last window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void TestMenuDispatch::dispatchOrder_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("wholeWindow");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("application");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<bool>("handled");

    const int N = NotBound, D = Declines, H = Handles;
    QTest::newRow("application only")
        << N << N << N << H << "control" << QStringList{"application"} << true;
    QTest::newRow("window before application")
        << N << N << H << H << "control" << QStringList{"window"} << true;
    QTest::newRow("window declines")
        << N << N << D << H << "control" << QStringList{"window", "application"} << true;
    QTest::newRow("focused control first")
        << H << N << H << H << "control" << QStringList{"control"} << true;
    QTest::newRow("control declines")
        << D << N << H << N << "control" << QStringList{"control", "window"} << true;
    QTest::newRow("control without focus")
        << H << N << H << H << "field" << QStringList{"window"} << true;
    QTest::newRow("everybody declines") << D << N << D << D << "control"
                                        << QStringList{"control", "window", "application"} << false;
    QTest::newRow("nobody bound") << N << N << N << N << "control" << QStringList{} << false;
    // A control that answers for its whole window does so wherever the focus is in it, after the
    // controls on the focus's way and before the window.
    QTest::newRow("whole window, focus in a field")
        << N << H << H << H << "field" << QStringList{"whole window"} << true;
    QTest::newRow("whole window, focus on it")
        << N << H << H << H << "whole window" << QStringList{"whole window"} << true;
    QTest::newRow("whole window after the focused control")
        << H << H << H << H << "control" << QStringList{"control"} << true;
    QTest::newRow("whole window after a declining focused control")
        << D << H << H << H << "control" << QStringList{"control", "whole window"} << true;
    QTest::newRow("whole window declines")
        << N << D << H << H << "field" << QStringList{"whole window", "window"} << true;
    QTest::newRow("whole window, nobody handles")
        << D << D << D << D << "control"
        << QStringList{"control", "whole window", "window", "application"} << false;
}

void TestMenuDispatch::dispatchOrder()
{
    QFETCH(int, control);
    QFETCH(int, wholeWindow);
    QFETCH(int, window);
    QFETCH(int, application);
    QFETCH(QString, focus);
    QFETCH(QStringList, ran);
    QFETCH(bool, handled);

    MainMenuBar bar;
    TestWindow w(bar, "w");
    QStringList log;
    if (control != NotBound)
        bar.handlersOf(w.editor).addMenuHandler("EditCopy",
                                                logging(log, "control", control == Handles));
    if (wholeWindow != NotBound)
        bar.handlersOfWholeWindow(w.canvas).addMenuHandler(
            "EditCopy", logging(log, "whole window", wholeWindow == Handles));
    if (window != NotBound)
        bar.handlersOf(&w).addMenuHandler("EditCopy", logging(log, "window", window == Handles));
    if (application != NotBound)
        bar.applicationHandlers().addMenuHandler(
            "EditCopy", logging(log, "application", application == Handles));
    QWidget *focused = focus == QLatin1String("control") ? w.editor
        : focus == QLatin1String("field")                ? static_cast<QWidget *>(w.field)
                                                         : w.canvas;
    QVERIFY(activate(w, focused));

    QCOMPARE(bar.dispatch("EditCopy"), handled);
    QCOMPARE(log, ran);

    // The same through the item itself, as a menu click or shortcut delivers it.
    log.clear();
    QAction *copy = bar.item("EditCopy");
    if (copy->isEnabled())
        copy->trigger();
    QCOMPARE(log, ran);
}

void TestMenuDispatch::onlyTheFrontWindowCounts()
{
    MainMenuBar bar;
    TestWindow a(bar, "a"), b(bar, "b");
    QStringList log;
    bar.handlersOf(&a).addMenuHandler("FileSave", logging(log, "a", true));
    bar.applicationHandlers().addMenuHandler("FileSave", logging(log, "application", true));

    // b binds nothing: a's handler must not answer while b is in front.
    QVERIFY(activate(b));
    QVERIFY(bar.dispatch("FileSave"));
    QCOMPARE(log, QStringList{"application"});

    log.clear();
    QVERIFY(activate(a));
    QVERIFY(bar.dispatch("FileSave"));
    QCOMPARE(log, QStringList{"a"});

    // Items that are not commands run nothing.
    QVERIFY(!bar.dispatch("FileMenu"));
    QVERIFY(!bar.dispatch("UntitledSeparator14"));
    QVERIFY(!bar.dispatch("ViewTimeUnits"));
    QVERIFY(!bar.dispatch("NoSuchItem"));
    QCOMPARE(log, QStringList{"a"});
}

void TestMenuDispatch::unservedItemsAreDisabled()
{
    MainMenuBar bar;
    TestWindow w(bar, "w");
    const auto yes = [] { return true; };
    bar.applicationHandlers().addMenuHandler("FileNewCurve", yes);
    bar.handlersOf(&w).addMenuHandler("FileSave", yes);
    bar.handlersOf(&w).addMenuHandler("EditClearGuideCurve", yes);
    bar.handlersOf(&w).setEnableMenuItems([](MainMenuBar &m) {
        // Writing "enabled" on an item nobody serves must not make it choosable.
        m.item("EditCut")->setEnabled(true);
    });
    QVERIFY(activate(w));
    bar.refresh();

    const auto enabled = [&bar](const char *name) { return bar.item(name)->isEnabled(); };
    QVERIFY(enabled("FileNewCurve"));
    QVERIFY(enabled("FileSave"));
    QVERIFY(enabled("FileQuit")); // the quit item has its own action
    QVERIFY(!enabled("FileSaveAs"));
    QVERIFY(!enabled("FileCombineCurveFiles"));
    QVERIFY(!enabled("RecentConsoles"));
    QVERIFY(!enabled("EditCut"));
    QVERIFY(!enabled("DistanceUnitsMM"));
    // Served but not auto-enabled: only its owner's hook turns it on, and none did.
    QVERIFY(!enabled("EditClearGuideCurve"));
    // Menus always open.
    for (const char *menu : {"FileMenu", "EditMenu", "ViewMenu", "ConsoleMenu", "HelpMenu",
                             "ViewVelocityUnits", "ViewTimeUnits"})
        QVERIFY2(enabled(menu), menu);

    // A disabled item does nothing even when triggered directly; binding a handler serves it
    // from the next update on.
    int runs = 0;
    bar.applicationHandlers().addMenuHandler("RecentConsoles", [&runs] { return ++runs > 0; });
    bar.item("RecentConsoles")->trigger();
    QCOMPARE(runs, 0);
    QCoreApplication::processEvents();
    QVERIFY(enabled("RecentConsoles"));
    bar.item("RecentConsoles")->trigger();
    QCOMPARE(runs, 1);
}

void TestMenuDispatch::stateIsSetBeforeAMenuShows()
{
    MainMenuBar bar;
    TestWindow w(bar, "w");
    bool grid = false;
    int hookRuns = 0;
    bar.handlersOf(&w).addMenuHandler("ViewDrawHDGrid", [&grid] { return grid = !grid, true; });
    bar.handlersOf(&w).setEnableMenuItems([&](MainMenuBar &m) {
        ++hookRuns;
        m.item("ViewDrawHDGrid")->setChecked(grid);
    });
    QVERIFY(activate(w));

    // The window's state changes without telling anyone; opening the menu must show it.
    grid = true;
    const int before = hookRuns;
    QMenu *view = bar.menu("ViewMenu");
    view->popup(QPoint(10, 10));
    QVERIFY(hookRuns > before);
    QVERIFY(bar.item("ViewDrawHDGrid")->isChecked());
    view->hide();

    // Choosing the item toggles the state; the check follows at once.
    bar.item("ViewDrawHDGrid")->trigger();
    QVERIFY(!grid);
    QVERIFY(!bar.item("ViewDrawHDGrid")->isChecked());
    bar.item("ViewDrawHDGrid")->trigger();
    QVERIFY(grid);
    QVERIFY(bar.item("ViewDrawHDGrid")->isChecked());
}

void TestMenuDispatch::stateCarriesOverWhereNoHookWrites()
{
    MainMenuBar bar;
    TestWindow w(bar, "w");
    const auto yes = [] { return true; };
    for (const char *name : {"FileSave", "EditCopy", "EditPasteCurveasGuide", "ViewDrawBezier"})
        bar.handlersOf(&w).addMenuHandler(name, yes);

    bool write = true;
    bar.handlersOf(&w).setEnableMenuItems([&write](MainMenuBar &m) {
        if (!write)
            return;
        m.item("FileSave")->setEnabled(false);
        MainMenuBar::setCaption(m.item("EditCopy"), "Copy Curve");
        m.item("EditPasteCurveasGuide")->setEnabled(true);
        m.item("ViewDrawBezier")->setChecked(true);
    });
    QVERIFY(activate(w));
    bar.refresh();
    QVERIFY(!bar.item("FileSave")->isEnabled());
    QCOMPARE(bar.item("EditCopy")->text(), QStringLiteral("Copy Curve"));
    QVERIFY(bar.item("EditPasteCurveasGuide")->isEnabled());
    QVERIFY(bar.item("ViewDrawBezier")->isChecked());

    // A run that writes nothing: an auto-enabled item is back to what its handler gives it,
    // the rest keeps what was last written.
    write = false;
    bar.refresh();
    QVERIFY(bar.item("FileSave")->isEnabled());
    QCOMPARE(bar.item("EditCopy")->text(), QStringLiteral("Copy Curve"));
    QVERIFY(bar.item("EditPasteCurveasGuide")->isEnabled());
    QVERIFY(bar.item("ViewDrawBezier")->isChecked());

    // Without a window in front, the item that was left enabled is not choosable, and its
    // written state comes back with the window.
    TestWindow other(bar, "other");
    QVERIFY(activate(other));
    QVERIFY(!bar.item("EditPasteCurveasGuide")->isEnabled());
    QVERIFY(activate(w));
    QVERIFY(bar.item("EditPasteCurveasGuide")->isEnabled());

    // A write outside any update shows at once.
    bar.item("EditPasteCurveasGuide")->setEnabled(false);
    QVERIFY(!bar.item("EditPasteCurveasGuide")->isEnabled());
    bar.refresh();
    QVERIFY(!bar.item("EditPasteCurveasGuide")->isEnabled());
}

void TestMenuDispatch::windowChangeUpdatesItems()
{
    MainMenuBar bar;
    QStringList log;
    auto a = std::make_unique<TestWindow>(bar, "a");
    auto b = std::make_unique<TestWindow>(bar, "b");
    for (TestWindow *w : {a.get(), b.get()}) {
        const bool checked = w == a.get();
        bar.handlersOf(w).addMenuHandler("DistanceUnitsMM", logging(log, w->objectName(), true));
        bar.handlersOf(w).setEnableMenuItems(
            [checked](MainMenuBar &m) { m.item("DistanceUnitsMM")->setChecked(checked); });
    }

    // Activation alone brings the items in line with the new front window.
    QVERIFY(activate(*a));
    QVERIFY(bar.item("DistanceUnitsMM")->isChecked());
    QVERIFY(activate(*b));
    QVERIFY(!bar.item("DistanceUnitsMM")->isChecked());
    bar.item("DistanceUnitsMM")->trigger();
    QCOMPARE(log, QStringList{"b"});

    // The front window goes away: its bindings go with it and the other one answers.
    b.reset();
    QVERIFY(activate(*a));
    QVERIFY(bar.item("DistanceUnitsMM")->isChecked());
    bar.item("DistanceUnitsMM")->trigger();
    QCOMPARE(log, (QStringList{"b", "a"}));
}

void TestMenuDispatch::shortcutsSeeCurrentState()
{
    MainMenuBar bar;
    TestWindow a(bar, "a"), b(bar, "b");
    QStringList log;
    bool gridAvailable = true;
    bar.handlersOf(&a).addMenuHandler("ViewDrawHDGrid", logging(log, "a", true));
    bar.handlersOf(&a).setEnableMenuItems(
        [&gridAvailable](MainMenuBar &m) { m.item("ViewDrawHDGrid")->setEnabled(gridAvailable); });
    bar.handlersOf(&b).addMenuHandler("ViewDrawHDGrid", logging(log, "b", true));

    QVERIFY(activate(a, a.editor));
    QTest::keyClick(a.editor, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(log, QStringList{"a"});

    // The window's state changes and it says so; the shortcut follows without any menu showing.
    gridAvailable = false;
    bar.refresh();
    QTest::keyClick(a.editor, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(log, QStringList{"a"});

    // Digits that no item takes do nothing.
    for (Qt::Key key : {Qt::Key_5, Qt::Key_6, Qt::Key_7})
        QTest::keyClick(a.editor, key, Qt::ControlModifier);
    QCOMPARE(log, QStringList{"a"});

    // The other window's own bar carries the same shortcuts to its own handler.
    QVERIFY(activate(b, b.editor));
    QTest::keyClick(b.editor, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(log, (QStringList{"a", "b"}));

    // Cmd+Control+E and Cmd+Option+E reach different items.
    bar.handlersOf(&b).addMenuHandler("FileExportCurveJSON", logging(log, "json", true));
    bar.handlersOf(&b).addMenuHandler("FileExportCurveViaOSC", logging(log, "osc", true));
    bar.refresh();
    QTest::keyClick(b.editor, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(b.editor, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(log, (QStringList{"a", "b", "json", "osc"}));
}

void TestMenuDispatch::undoRedoCaptions()
{
    // An editor-like control with its own history binds Undo and Redo on itself and sets
    // their state and captions, as the curve editor does.
    MainMenuBar bar;
    TestWindow w(bar, "w");
    QStringList undo, redo;
    bindHistory(bar.handlersOf(w.editor), undo, redo);

    QVERIFY(activate(w, w.editor));
    QVERIFY(!bar.item("EditUndo")->isEnabled());
    QCOMPARE(bar.item("EditUndo")->text(), QStringLiteral("Undo"));
    QVERIFY(!bar.item("EditRedo")->isEnabled());
    QCOMPARE(bar.item("EditRedo")->text(), QStringLiteral("Redo"));

    undo << "Move Point A";
    bar.refresh();
    QVERIFY(bar.item("EditUndo")->isEnabled());
    QCOMPARE(bar.item("EditUndo")->text(), QStringLiteral("Undo Move Point A"));

    // Ctrl+Z undoes it; both captions follow without a menu showing.
    QTest::keyClick(w.editor, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(undo.isEmpty());
    QCOMPARE(redo, QStringList{"Move Point A"});
    QVERIFY(!bar.item("EditUndo")->isEnabled());
    QCOMPARE(bar.item("EditUndo")->text(), QStringLiteral("Undo"));
    QVERIFY(bar.item("EditRedo")->isEnabled());
    QCOMPARE(bar.item("EditRedo")->text(), QStringLiteral("Redo Move Point A"));

    // Ctrl+Y (Cmd+Y) redoes it.
    QTest::keyClick(w.editor, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(undo, QStringList{"Move Point A"});
    QCOMPARE(bar.item("EditUndo")->text(), QStringLiteral("Undo Move Point A"));
    QCOMPARE(bar.item("EditRedo")->text(), QStringLiteral("Redo"));

    // A description with "&" shows as written, not as a mnemonic.
    undo << "Change Label R&D";
    bar.refresh();
    QCOMPARE(bar.item("EditUndo")->text(), QStringLiteral("Undo Change Label R&&D"));

    // Focus leaves a control that answers only while it has it: its handlers are out of reach,
    // so Undo is off, and it reads as built, not as the step of a history that is not on offer.
    w.field->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(!bar.item("EditUndo")->isEnabled());
    QCOMPARE(bar.item("EditUndo")->text(), QStringLiteral("&Undo"));
    QVERIFY(!bar.dispatch("EditUndo"));
    QCOMPARE(undo.size(), 2);
}

void TestMenuDispatch::historyOfTheWholeWindow()
{
    // A history that belongs to the window (the curve editor's) answers Undo and Redo wherever
    // the window's focus is, by menu and by key.
    MainMenuBar bar;
    TestWindow a(bar, "a"), b(bar, "b");
    QStringList undo{"Move Point A", "Change Point A.x"}, redo;
    bindHistory(bar.handlersOfWholeWindow(a.canvas), undo, redo);
    QAction *undoItem = bar.item("EditUndo");
    QAction *redoItem = bar.item("EditRedo");

    // The focus in a field that has its own typing to undo: the keys are the window's.
    QVERIFY(activate(a, a.field));
    QTest::keyClicks(a.field, "typed");
    QVERIFY(a.field->isUndoAvailable());
    QCOMPARE(undoItem->text(), QStringLiteral("Undo Change Point A.x"));
    QVERIFY(undoItem->isEnabled());
    QTest::keyClick(a.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undo, QStringList{"Move Point A"});
    QCOMPARE(redo, QStringList{"Change Point A.x"});
    QCOMPARE(a.field->text(), QStringLiteral("typed"));
    QCOMPARE(undoItem->text(), QStringLiteral("Undo Move Point A"));
    QCOMPARE(redoItem->text(), QStringLiteral("Redo Change Point A.x"));
    QTest::keyClick(a.windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(undo, (QStringList{"Move Point A", "Change Point A.x"}));
    QCOMPARE(a.field->text(), QStringLiteral("typed"));

    // The platform's other keys for Undo and Redo mean the same in a field.
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Undo)) {
        if (keys == bar.item("EditUndo")->shortcut())
            continue;
        QTest::keySequence(a.windowHandle(), keys);
        QCOMPARE(undo, QStringList{"Move Point A"});
        QCOMPARE(a.field->text(), QStringLiteral("typed"));
        QTest::keyClick(a.windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    }
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (keys == bar.item("EditRedo")->shortcut())
            continue;
        QTest::keyClick(a.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keySequence(a.windowHandle(), keys);
        QCOMPARE(undo, (QStringList{"Move Point A", "Change Point A.x"}));
        QCOMPARE(a.field->text(), QStringLiteral("typed"));
    }

    // The focus on another control of the window, and on the control itself.
    for (QWidget *focus : {a.editor, a.canvas}) {
        focus->setFocus();
        QTest::keyClick(a.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(undo, QStringList{"Move Point A"});
        QTest::keyClick(a.windowHandle(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(undo, (QStringList{"Move Point A", "Change Point A.x"}));
    }

    // Another window in front: that history is not on offer there, and nothing of it shows.
    QVERIFY(activate(b, b.field));
    QVERIFY(!undoItem->isEnabled());
    QCOMPARE(undoItem->text(), QStringLiteral("&Undo"));
    QVERIFY(!redoItem->isEnabled());
    QCOMPARE(redoItem->text(), QStringLiteral("Redo"));
    QTest::keyClick(b.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undo.size(), 2);

    // Back again, whatever has the focus.
    QVERIFY(activate(a, a.editor));
    QVERIFY(undoItem->isEnabled());
    QCOMPARE(undoItem->text(), QStringLiteral("Undo Change Point A.x"));

    // A window's whole-window control goes with its window.
    delete a.canvas;
    a.canvas = nullptr;
    bar.refresh();
    QVERIFY(!undoItem->isEnabled());
    QCOMPARE(undoItem->text(), QStringLiteral("&Undo"));
}

void TestMenuDispatch::statesStayWithTheirOwners()
{
    // What a window or control writes into the items shows only while it is in the context.
    MainMenuBar bar;
    TestWindow a(bar, "a"), b(bar, "b");
    const auto yes = [] { return true; };
    for (const char *name : {"EditCopy", "ViewDrawBezier"})
        bar.handlersOf(&a).addMenuHandler(name, yes);
    bar.handlersOf(&a).setEnableMenuItems([](MainMenuBar &m) {
        MainMenuBar::setCaption(m.item("EditCopy"), "Copy Curve");
        m.item("ViewDrawBezier")->setChecked(true);
    });
    bar.handlersOf(a.editor).addMenuHandler("EditPaste", yes);
    bar.handlersOf(a.editor).setEnableMenuItems(
        [](MainMenuBar &m) { MainMenuBar::setCaption(m.item("EditPaste"), "Paste Curve"); });
    bar.handlersOf(&b).addMenuHandler("EditCopy", yes);

    QVERIFY(activate(a, a.editor));
    QCOMPARE(bar.item("EditCopy")->text(), QStringLiteral("Copy Curve"));
    QVERIFY(bar.item("ViewDrawBezier")->isChecked());
    QCOMPARE(bar.item("EditPaste")->text(), QStringLiteral("Paste Curve"));

    // The control loses the focus: its caption goes, the window's stays.
    QVERIFY(activate(a, a.field));
    QCOMPARE(bar.item("EditPaste")->text(), QStringLiteral("&Paste"));
    QCOMPARE(bar.item("EditCopy")->text(), QStringLiteral("Copy Curve"));

    // Another window in front, whose hook writes nothing: the items read as built.
    QVERIFY(activate(b, b.editor));
    QCOMPARE(bar.item("EditCopy")->text(), QStringLiteral("&Copy"));
    QVERIFY(bar.item("EditCopy")->isEnabled());
    QVERIFY(!bar.item("ViewDrawBezier")->isChecked());
    QCOMPARE(bar.item("EditPaste")->text(), QStringLiteral("&Paste"));

    QVERIFY(activate(a, a.editor));
    QCOMPARE(bar.item("EditCopy")->text(), QStringLiteral("Copy Curve"));
    QVERIFY(bar.item("ViewDrawBezier")->isChecked());
    QCOMPARE(bar.item("EditPaste")->text(), QStringLiteral("Paste Curve"));
}

void TestMenuDispatch::shortcutsBeforeFieldKeys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("cursor"); // "end", "start" or "all" (selected)
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("clipboardAfter");
    QTest::addColumn<QString>("off"); // an item left without a handler, so it is disabled

    const auto row = [](const char *name, QKeySequence keys, const char *cursor, bool readOnly,
                        const char *clipboard, QStringList ran, const char *textAfter,
                        const char *clipboardAfter, const char *off = "") {
        QTest::newRow(name) << keys << QString::fromLatin1(cursor) << readOnly
                            << QString::fromLatin1(clipboard) << ran
                            << QString::fromLatin1(textAfter) << QString::fromLatin1(clipboardAfter)
                            << QString::fromLatin1(off);
    };
    const QKeySequence copy(Qt::CTRL | Qt::Key_C), cut(Qt::CTRL | Qt::Key_X),
        paste(Qt::CTRL | Qt::Key_V), all(Qt::CTRL | Qt::Key_A);

    // Keys that the field claims as editing keys of its own (Ctrl+E is "end of line" on Linux
    // desktops) go to the menus.
    row("Ctrl+E", Qt::CTRL | Qt::Key_E, "start", false, "", {"export"}, "abc", "");
    row("Ctrl+S", Qt::CTRL | Qt::Key_S, "start", false, "", {"save"}, "abc", "");
    row("Ctrl+0", Qt::CTRL | Qt::Key_0, "start", false, "", {"grid"}, "abc", "");
    row("Ctrl+Shift+V", Qt::CTRL | Qt::SHIFT | Qt::Key_V, "all", false, "clip", {"guide"}, "abc",
        "clip");
    // Undo and Redo are the menu's, whatever the field has typed.
    row("Ctrl+Z", Qt::CTRL | Qt::Key_Z, "end", false, "", {"undo"}, "abc", "");
    row("Ctrl+Y", Qt::CTRL | Qt::Key_Y, "end", false, "", {"redo"}, "abc", "");
    // The standard editing keys stay with the field while it holds what they act on.
    row("copy, selection", copy, "all", false, "before", {}, "abc", "abc");
    row("copy, selection, read-only", copy, "all", true, "before", {}, "abc", "abc");
    row("copy, nothing selected", copy, "end", false, "before", {"copy"}, "abc", "before");
    row("cut, selection", cut, "all", false, "before", {}, "", "abc");
    row("cut, selection, read-only", cut, "all", true, "before", {"cut"}, "abc", "before");
    row("cut, nothing selected", cut, "end", false, "before", {"cut"}, "abc", "before");
    row("paste, text on the clipboard", paste, "end", false, "clip", {}, "abcclip", "clip");
    row("paste, empty clipboard", paste, "end", false, "", {"paste"}, "abc", "");
    row("paste, read-only", paste, "end", true, "clip", {"paste"}, "abc", "clip");
    row("select all, text", all, "start", false, "", {}, "abc", "");
    row("select all, empty field", all, "", false, "", {"select all"}, "", "");
    // A key of the menus whose item is off does nothing; the field's own key of that name does
    // not run in its place.
    row("Ctrl+E, its item off", Qt::CTRL | Qt::Key_E, "start", false, "", {}, "abc", "",
        "FileExportCurveViaASCII");
    row("Ctrl+Z, Undo off", Qt::CTRL | Qt::Key_Z, "end", false, "", {}, "abc", "", "EditUndo");
    row("paste, empty clipboard, Paste off", paste, "all", false, "", {}, "abc", "", "EditPaste");
    // The platform's other keys for Cut, Copy and Paste follow the rule of the item's shortcut:
    // the field keeps them while it holds what they act on, else the item runs.
    const QKeySequence shiftDelete(Qt::SHIFT | Qt::Key_Delete),
        ctrlInsert(Qt::CTRL | Qt::Key_Insert), shiftInsert(Qt::SHIFT | Qt::Key_Insert);
    row("control: Ctrl+Insert, selection", ctrlInsert, "all", false, "before", {}, "abc", "abc");
    row("Ctrl+Insert, nothing selected", ctrlInsert, "end", false, "before", {"copy"}, "abc",
        "before");
    row("control: Shift+Delete, selection", shiftDelete, "all", false, "before", {}, "", "abc");
    row("Shift+Delete, nothing selected", shiftDelete, "end", false, "before", {"cut"}, "abc",
        "before");
    row("Shift+Delete, selection, read-only", shiftDelete, "all", true, "before", {"cut"}, "abc",
        "before");
    row("control: Shift+Insert, text on the clipboard", shiftInsert, "end", false, "clip", {},
        "abcclip", "clip");
    row("Shift+Insert, empty clipboard", shiftInsert, "end", false, "", {"paste"}, "abc", "");
    row("Shift+Insert, read-only", shiftInsert, "end", true, "clip", {"paste"}, "abc", "clip");
    row("Shift+Insert, empty clipboard, Paste off", shiftInsert, "all", false, "", {}, "abc", "",
        "EditPaste");
}

void TestMenuDispatch::shortcutsBeforeFieldKeys()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, cursor);
    QFETCH(bool, readOnly);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, ran);
    QFETCH(QString, textAfter);
    QFETCH(QString, clipboardAfter);
    QFETCH(QString, off);

    MainMenuBar bar;
    TestWindow w(bar, "w");
    QStringList log;
    const std::pair<const char *, const char *> items[] = {{"FileExportCurveViaASCII", "export"},
                                                           {"FileSave", "save"},
                                                           {"ViewDrawHDGrid", "grid"},
                                                           {"EditPasteCurveasGuide", "guide"},
                                                           {"EditUndo", "undo"},
                                                           {"EditRedo", "redo"},
                                                           {"EditCopy", "copy"},
                                                           {"EditCut", "cut"},
                                                           {"EditPaste", "paste"},
                                                           {"EditSelectAll", "select all"}};
    for (const auto &[name, who] : items) {
        if (off != QLatin1String(name))
            bar.handlersOf(&w).addMenuHandler(name, logging(log, who, true));
    }
    // The guide item is enabled only by its owner's hook.
    bar.handlersOf(&w).setEnableMenuItems(
        [](MainMenuBar &m) { m.item("EditPasteCurveasGuide")->setEnabled(true); });

    // A field that claims every key for itself, as a field does with the keys its platform binds
    // to editing (this one has typed history of its own to undo).
    ClaimsEveryKey claims;
    w.field->installEventFilter(&claims);
    QVERIFY(activate(w, w.field));
    if (cursor != QLatin1String(""))
        QTest::keyClicks(w.field, "abc");
    if (cursor == QLatin1String("start"))
        w.field->setCursorPosition(0);
    else if (cursor == QLatin1String("all"))
        w.field->selectAll();
    w.field->setReadOnly(readOnly);
    const int position = w.field->cursorPosition();
    if (clipboard.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(clipboard);

    QTest::keySequence(w.windowHandle(), keys);

    QCOMPARE(log, ran);
    QCOMPARE(w.field->text(), textAfter);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    if (!ran.isEmpty()) {
        // The field did nothing with the key.
        QCOMPARE(w.field->cursorPosition(), position);
        QCOMPARE(w.field->hasSelectedText(), cursor == QLatin1String("all"));
    } else if (keys == QKeySequence(Qt::CTRL | Qt::Key_A)) {
        QCOMPARE(w.field->selectedText(), textAfter);
    }
}

void TestMenuDispatch::pasteKeyGoesWhereTheTextCanGo_data()
{
    QTest::addColumn<QString>("rule");     // the field's validator ("" for none)
    QTest::addColumn<QString>("text");     // the field's text
    QTest::addColumn<bool>("allSelected"); // else the cursor is at the end
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("pasteOn");  // the menus' Paste has a handler
    QTest::addColumn<QString>("owner"); // the owner's rule: "", "takes" or "refuses"
    QTest::addColumn<bool>("menus");    // Ctrl+V ran the menus' Paste
    QTest::addColumn<QString>("textAfter");

    const QString digits = QStringLiteral("[0-9]{0,4}");
    // The field takes what its rule admits once pasted, where the paste puts it.
    QTest::newRow("digits into digits")
        << digits << "12" << false << "34" << true << "" << false << "1234";
    QTest::newRow("digits, one too many at the end")
        << digits << "123" << false << "45" << true << "" << true << "123";
    QTest::newRow("digits, over the selection")
        << digits << "123" << true << "45" << true << "" << false << "45";
    QTest::newRow("words into digits, Paste on")
        << digits << "12" << false << "ab" << true << "" << true << "12";
    // Nothing else wants the key: the field has it and refuses the text itself.
    QTest::newRow("words into digits, Paste off")
        << digits << "12" << false << "ab" << false << "" << false << "12";
    // The owner's word counts before the field's rule.
    QTest::newRow("owner takes it") << ""
                                    << "ab" << false << "cd" << true << "takes" << false << "abcd";
    QTest::newRow("owner refuses it") << ""
                                      << "ab" << false << "cd" << true << "refuses" << true << "ab";
    QTest::newRow("owner refuses it, Paste off")
        << ""
        << "ab" << false << "cd" << false << "refuses" << false << "ab";
    // A field with a rule pastes a number without the blanks around it and a line break at its
    // end; that is the text judged.
    QTest::newRow("digits with a line break, Paste on") << digits << "12" << false << "34\n"
                                                        << true << "" << false << "1234";
    QTest::newRow("digits between blanks, over the selection, Paste on")
        << digits << "123" << true << " 45 " << true << "" << false << "45";
    QTest::newRow("control: two lines of digits, Paste on")
        << digits << "12" << false << "3\n4" << true << "" << true << "12";
}

void TestMenuDispatch::pasteKeyGoesWhereTheTextCanGo()
{
    QFETCH(QString, rule);
    QFETCH(QString, text);
    QFETCH(bool, allSelected);
    QFETCH(QString, clipboard);
    QFETCH(bool, pasteOn);
    QFETCH(QString, owner);
    QFETCH(bool, menus);
    QFETCH(QString, textAfter);

    MainMenuBar bar;
    TestWindow w(bar, "w");
    QStringList log;
    if (pasteOn)
        bar.handlersOf(&w).addMenuHandler("EditPaste", logging(log, "paste", true));
    // The field pastes as the program's fields with a rule do.
    PastesAsAFieldWithARule pastes;
    if (!rule.isEmpty()) {
        w.field->setValidator(new QRegularExpressionValidator(QRegularExpression(rule), w.field));
        w.field->installEventFilter(&pastes);
    }
    if (!owner.isEmpty()) {
        const bool takes = owner == QLatin1String("takes");
        bar.bindFieldPaste(w.field, [takes] { return takes; });
    }
    QVERIFY(activate(w, w.field));
    QTest::keyClicks(w.field, text);
    if (allSelected)
        w.field->selectAll();
    QGuiApplication::clipboard()->setText(clipboard);

    QTest::keySequence(w.windowHandle(), QKeySequence(Qt::CTRL | Qt::Key_V));

    QCOMPARE(log, menus ? QStringList{"paste"} : QStringList{});
    QCOMPARE(w.field->text(), textAfter);
}

void TestMenuDispatch::closingAMenuGivesTheKeyboardBack_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");

    QTest::newRow("click, Escape") << "click"
                                   << "escape";
    QTest::newRow("Alt+E, Escape") << "alt+e"
                                   << "escape";
    QTest::newRow("Alt, E, Escape") << "alt, e"
                                    << "escape";
    QTest::newRow("Alt+E, click elsewhere") << "alt+e"
                                            << "click elsewhere";
    QTest::newRow("click, click elsewhere") << "click"
                                            << "click elsewhere";
}

void TestMenuDispatch::closingAMenuGivesTheKeyboardBack()
{
    QFETCH(QString, open);
    QFETCH(QString, close);

    MainMenuBar bar;
    TestWindow w(bar, "w");
    QStringList undo, redo;
    bindHistory(bar.handlersOf(w.editor), undo, redo);
    QVERIFY(activate(w, w.editor));
    undo << "Move Point A";
    bar.refresh();

    // Keys go to the window, which routes them as the window system's would: to an open
    // menu, else to the keyboard focus, shortcuts first.
    QWindow *win = w.windowHandle();
    auto *menuBar = w.findChild<QMenuBar *>();
    QMenu *edit = bar.menu("EditMenu");
    QAction *undoItem = bar.item("EditUndo");
    QAction *redoItem = bar.item("EditRedo");

    if (open == QLatin1String("click")) {
        QTest::mouseClick(menuBar, Qt::LeftButton, {},
                          menuBar->actionGeometry(edit->menuAction()).center());
    } else if (open == QLatin1String("alt+e")) {
        QTest::keyClick(win, Qt::Key_E, Qt::AltModifier);
    } else {
        // Alt alone puts the bar in keyboard navigation; the title's letter opens the menu.
        QTest::keyPress(win, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(win, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::processEvents();
        QTest::keyClick(win, Qt::Key_E);
    }
    QTRY_VERIFY(edit->isVisible());

    // Whatever holds the keyboard while the menu is open, the menu shows the editor's state.
    QCoreApplication::processEvents();
    QVERIFY(undoItem->isEnabled());
    QCOMPARE(undoItem->text(), QStringLiteral("Undo Move Point A"));

    if (close == QLatin1String("escape")) {
        QTest::keyClick(win, Qt::Key_Escape);
    } else {
        // A click on a part of the window that takes no focus.
        QTest::mouseClick(win, Qt::LeftButton, {}, QPoint(w.width() - 2, w.height() - 2));
    }
    QTRY_VERIFY(!edit->isVisible());
    // Nothing but the events already queued may stand between closing and the next key.
    QCoreApplication::processEvents();

    QCOMPARE(QApplication::focusWidget(), w.editor);
    QVERIFY(undoItem->isEnabled());
    QCOMPARE(undoItem->text(), QStringLiteral("Undo Move Point A"));

    QTest::keyClick(win, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(undo.isEmpty());
    QCOMPARE(redo, QStringList{"Move Point A"});
    QVERIFY(!undoItem->isEnabled());
    QCOMPARE(undoItem->text(), QStringLiteral("Undo"));
    QVERIFY(redoItem->isEnabled());
    QCOMPARE(redoItem->text(), QStringLiteral("Redo Move Point A"));

    // And the next shortcut too, with no second Escape.
    QTest::keyClick(win, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(undo, QStringList{"Move Point A"});
}

void TestMenuDispatch::failuresStayInside()
{
    MainMenuBar bar;
    TestWindow w(bar, "w");
    QStringList log;
    bar.handlersOf(&w).addMenuHandler("EditCopy", [&log]() -> bool {
        log << "window";
        throw std::runtime_error("boom");
    });
    bar.applicationHandlers().addMenuHandler("EditCopy", logging(log, "application", true));
    bool windowHookRan = false;
    bool hookFails = false;
    bar.applicationHandlers().setEnableMenuItems([&hookFails](MainMenuBar &) {
        if (hookFails)
            throw std::runtime_error("hook");
    });
    bar.handlersOf(&w).setEnableMenuItems([&windowHookRan](MainMenuBar &m) {
        windowHookRan = true;
        m.item("EditCopy")->setEnabled(true);
    });
    QVERIFY(activate(w));
    hookFails = true;

    // The command ran and failed: it is not offered to anyone else, and the menus carry on.
    QTest::ignoreMessage(QtWarningMsg, "Menu command EditCopy failed: boom");
    QTest::ignoreMessage(QtWarningMsg, "Updating the menus failed: hook");
    QVERIFY(bar.dispatch("EditCopy"));
    QCOMPARE(log, QStringList{"window"});

    // A failing hook leaves the other hooks and the enabling to run.
    windowHookRan = false;
    QTest::ignoreMessage(QtWarningMsg, "Updating the menus failed: hook");
    bar.refresh();
    QVERIFY(windowHookRan);
    QVERIFY(bar.item("EditCopy")->isEnabled());
    QVERIFY(!bar.item("EditCut")->isEnabled());
}

void TestMenuDispatch::quitClosesEveryWindowThenQuits()
{
    MainMenuBar bar;
    QStringList closed;
    TestWindow a(bar, "a", &closed), b(bar, "b", &closed), c(bar, "c", &closed);
    TestWindow hidden(bar, "hidden", &closed);
    QVERIFY(activate(c));
    QVERIFY(activate(a));
    QVERIFY(activate(b));
    QVERIFY(bar.item("FileQuit")->isEnabled());

    bool handled = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(5000);
    QTimer::singleShot(0, &bar, [&] {
        // The way the user picks it: Ctrl+Q in the front window.
        QTest::keyClick(b.editor, Qt::Key_Q, Qt::ControlModifier);
        handled = true;
    });
    const int rc = QCoreApplication::exec();
    guard.stop();

    QVERIFY(handled);
    QCOMPARE(rc, 0);
    QCOMPARE(closed.size(), 3);
    QCOMPARE(closed.first(), QStringLiteral("b")); // the front window first
    QVERIFY(closed.contains("a") && closed.contains("c"));
    QVERIFY(!a.isVisible() && !b.isVisible() && !c.isVisible());
}

void TestMenuDispatch::quitStopsAtARefusingWindow_data()
{
    QTest::addColumn<bool>("frontRefuses");
    QTest::newRow("front window refuses") << true;
    QTest::newRow("other window refuses") << false;
}

void TestMenuDispatch::quitStopsAtARefusingWindow()
{
    QFETCH(bool, frontRefuses);

    MainMenuBar bar;
    QStringList closed;
    TestWindow front(bar, "front", &closed), other(bar, "other", &closed);
    (frontRefuses ? front : other).refuseClose = true;
    QVERIFY(activate(other));
    QVERIFY(activate(front));

    bool quit = false;
    QMetaObject::Connection c =
        connect(qApp, &QCoreApplication::aboutToQuit, [&quit] { quit = true; });
    QVERIFY(!MainMenuBar::closeAllWindowsAndQuit());
    QCoreApplication::processEvents();
    disconnect(c);

    QVERIFY(!quit);
    if (frontRefuses) {
        // Nothing else is asked once a window has said no.
        QCOMPARE(closed, QStringList{"front"});
        QVERIFY(front.isVisible() && other.isVisible());
    } else {
        QCOMPARE(closed, (QStringList{"front", "other"}));
        QVERIFY(!front.isVisible());
        QVERIFY(other.isVisible());
    }
}

void TestMenuDispatch::quitWaitsForAnOpenBox_data()
{
    QTest::addColumn<bool>("waiting"); // exec(): the box's caller waits for the answer
    QTest::newRow("a box whose caller waits") << true;
    QTest::newRow("a sheet shown without waiting") << false;
}

void TestMenuDispatch::quitWaitsForAnOpenBox()
{
    // Window a shows a window-modal box; the user chooses Quit in window b. Nothing may close
    // under the box (a window's close may be waiting for it) and the box keeps its question.
    QFETCH(bool, waiting);
    MainMenuBar bar;
    QStringList closed;
    TestWindow a(bar, "a", &closed), b(bar, "b", &closed);
    QVERIFY(activate(a));
    QVERIFY(activate(b));

    bool quit = false;
    QMetaObject::Connection c =
        connect(qApp, &QCoreApplication::aboutToQuit, [&quit] { quit = true; });
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, "Flexigraph", "Question?",
                                                QMessageBox::Ok | QMessageBox::Cancel, &a);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    bool boxWasOpen = false;
    bool quitWhileOpen = true;
    QStringList closedWhileOpen{"?"};
    int answer = -1;
    const auto chooseQuitInB = [&] {
        boxWasOpen = box && box->isVisible();
        QVERIFY(activate(b));
        QTest::keyClick(b.editor, Qt::Key_Q, Qt::ControlModifier);
        quitWhileOpen = quit;
        closedWhileOpen = closed;
        QVERIFY(box && box->isVisible());
        QTest::keyClick(box, Qt::Key_Escape);
    };
    if (waiting) {
        QTimer::singleShot(0, &b, chooseQuitInB);
        answer = box->exec();
    } else {
        box->open();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        chooseQuitInB();
    }
    QTRY_VERIFY(!box);
    QVERIFY(boxWasOpen);
    QVERIFY(!quitWhileOpen);
    QCOMPARE(closedWhileOpen, QStringList{});
    if (waiting)
        QCOMPARE(answer, int(QMessageBox::Cancel));
    QCoreApplication::processEvents();
    QVERIFY(closed.isEmpty());
    QVERIFY(a.isVisible() && b.isVisible());
    QVERIFY(!quit);

    // Answered, the box is gone: Quit now closes both.
    QVERIFY(MainMenuBar::closeAllWindowsAndQuit());
    QCOMPARE(closed.size(), 2);
    disconnect(c);
}

void TestMenuDispatch::quitBoundByTheApplicationReplacesTheDefault()
{
    MainMenuBar bar;
    QStringList closed, log;
    TestWindow w(bar, "w", &closed);
    bar.applicationHandlers().addMenuHandler("FileQuit", logging(log, "application", true));
    QVERIFY(activate(w));
    QVERIFY(bar.dispatch("FileQuit"));
    QCOMPARE(log, QStringList{"application"});
    QVERIFY(closed.isEmpty());
    QVERIFY(w.isVisible());
}

void TestMenuDispatch::quitFromEveryWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("quits");

    QTest::newRow("window with the menus, focus in a field") << "menus" << 1;
    QTest::newRow("window without menus, focus in a field") << "plain" << 1;
    QTest::newRow("window without menus, nothing focused") << "plain, no focus" << 1;
    // A modal dialog answers for itself; a quit never starts from inside one.
    QTest::newRow("modal dialog") << "modal" << 0;
}

void TestMenuDispatch::quitFromEveryWindow()
{
    QFETCH(QString, window);
    QFETCH(int, quits);

    MainMenuBar bar;
    QStringList log;
    // The application's handler stands in for the quit itself.
    bar.applicationHandlers().addMenuHandler("FileQuit", logging(log, "quit", true));

    std::unique_ptr<QWidget> w;
    QLineEdit *field = nullptr;
    if (window == QLatin1String("menus")) {
        auto *t = new TestWindow(bar, "w");
        field = t->field;
        w.reset(t);
    } else {
        w = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(w.get());
        field = new QLineEdit(w.get());
        layout->addWidget(field);
        if (window == QLatin1String("plain, no focus"))
            field->setFocusPolicy(Qt::NoFocus);
        if (window == QLatin1String("modal"))
            w->setWindowModality(Qt::ApplicationModal);
    }
    ClaimsEveryKey claims;
    field->installEventFilter(&claims);
    QVERIFY(activate(*w, field->focusPolicy() == Qt::NoFocus ? nullptr : field));

    QTest::keyClick(w->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(log.size(), quits);
    // Held down in a window without menus, the key repeats; the repeats start no quit of their
    // own.
    if (window != QLatin1String("menus")) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QString(), true);
        QWidget *focus = QApplication::focusWidget();
        QApplication::sendEvent(focus ? focus : w.get(), &repeat);
        QCOMPARE(log.size(), quits);
    }
}

QTEST_MAIN(TestMenuDispatch)
#include "tst_menudispatch.moc"
