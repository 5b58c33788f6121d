#include "menus/MainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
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
    void closingAMenuGivesTheKeyboardBack_data();
    void closingAMenuGivesTheKeyboardBack();
    void failuresStayInside();
    void quitClosesEveryWindowThenQuits();
    void quitStopsAtARefusingWindow_data();
    void quitStopsAtARefusingWindow();
    void quitBoundByTheApplicationReplacesTheDefault();
};

namespace {

// A stand-in for a document window: the shared menus in its own bar, a focusable control
// that binds handlers of its own (as the curve editor does) and a text field.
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
        field = new QLineEdit(this);
        layout->addWidget(editor);
        layout->addWidget(field);
        resize(320, 240);
    }

    QWidget *editor = nullptr;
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

// A handler that logs who ran it and answers result.
MenuHandlerTarget::Handler logging(QStringList &log, const QString &who, bool result)
{
    return [&log, who, result] {
        log << who;
        return result;
    };
}

enum Binding { NotBound = -1, Declines = 0, Handles = 1 };

// Makes control answer Undo and Redo from two lists of step names and caption the items after
// their tops, as the curve editor does with its history.
void bindHistory(MainMenuBar &bar, QWidget *control, QStringList &undo, QStringList &redo)
{
    MenuHandlerTarget &target = bar.handlersOf(control);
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
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("application");
    QTest::addColumn<bool>("focusOnControl");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<bool>("handled");

    QTest::newRow("application only") << int(NotBound) << int(NotBound) << int(Handles) << true
                                      << QStringList{"application"} << true;
    QTest::newRow("window before application")
        << int(NotBound) << int(Handles) << int(Handles) << true << QStringList{"window"} << true;
    QTest::newRow("window declines") << int(NotBound) << int(Declines) << int(Handles) << true
                                     << QStringList{"window", "application"} << true;
    QTest::newRow("focused control first")
        << int(Handles) << int(Handles) << int(Handles) << true << QStringList{"control"} << true;
    QTest::newRow("control declines") << int(Declines) << int(Handles) << int(NotBound) << true
                                      << QStringList{"control", "window"} << true;
    QTest::newRow("control without focus")
        << int(Handles) << int(Handles) << int(Handles) << false << QStringList{"window"} << true;
    QTest::newRow("everybody declines") << int(Declines) << int(Declines) << int(Declines) << true
                                        << QStringList{"control", "window", "application"} << false;
    QTest::newRow("nobody bound") << int(NotBound) << int(NotBound) << int(NotBound) << true
                                  << QStringList{} << false;
}

void TestMenuDispatch::dispatchOrder()
{
    QFETCH(int, control);
    QFETCH(int, window);
    QFETCH(int, application);
    QFETCH(bool, focusOnControl);
    QFETCH(QStringList, ran);
    QFETCH(bool, handled);

    MainMenuBar bar;
    TestWindow w(bar, "w");
    QStringList log;
    if (control != NotBound)
        bar.handlersOf(w.editor).addMenuHandler("EditCopy",
                                                logging(log, "control", control == Handles));
    if (window != NotBound)
        bar.handlersOf(&w).addMenuHandler("EditCopy", logging(log, "window", window == Handles));
    if (application != NotBound)
        bar.applicationHandlers().addMenuHandler(
            "EditCopy", logging(log, "application", application == Handles));
    QVERIFY(activate(w, focusOnControl ? w.editor : static_cast<QWidget *>(w.field)));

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
    bindHistory(bar, w.editor, undo, redo);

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

    // Focus leaves the editor: its handlers are out of reach, so Undo is off; the caption
    // stays as last written.
    w.field->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(!bar.item("EditUndo")->isEnabled());
    QCOMPARE(bar.item("EditUndo")->text(), QStringLiteral("Undo Change Label R&&D"));
    QVERIFY(!bar.dispatch("EditUndo"));
    QCOMPARE(undo.size(), 2);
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
    bindHistory(bar, w.editor, undo, redo);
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

QTEST_MAIN(TestMenuDispatch)
#include "tst_menudispatch.moc"
