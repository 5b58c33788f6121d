/*
 * Checks that one MainMenuBar builds the expected menu tree, using Qt Test data slots whose rows
 * feed their matching test slots through QFETCH. The tests read, by object name, each item's
 * caption, portable shortcut text, place, role, checkability and auto-enable flag, along with the
 * order of the bar and the total item count. Most tests only read the member m_bar, which is built
 * once with the test object. windowMenuBarsShareMenus and runtimeCaptionsEscapeMnemonics build
 * bars of their own, because they destroy or recaption them. Other tests check exact name lookup,
 * how literal shortcut text maps to Qt key sequences, and that no two shortcuts collide.
 */
#include "menus/MainMenuBar.h"
#include "menus/MenuShortcut.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

// The menus as the user sees them: every item with its name, caption, shortcut, place and
// kind, and lookup of each by name.
class TestMainMenuBar : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each slot that has a _data partner once per row that the partner adds, and
    // reports each run under that row's name.
    void items_data();
    void items();
    void menuContents_data();
    void menuContents();
    void barStructure();
    void lookupIsExact_data();
    void lookupIsExact();
    void shortcutFromLiteral_data();
    void shortcutFromLiteral();
    void shortcutsAreDistinct();
    void windowMenuBarsShareMenus();
    void runtimeCaptionsEscapeMnemonics_data();
    void runtimeCaptionsEscapeMnemonics();

private:
    // The slots that use this member only query it, so neither the order of the slots nor the
    // order of the rows changes what each one sees.
    MainMenuBar m_bar;
};

namespace {

// Stored as an int in the kind column. Header is a title on the bar, Submenu is an item inside a
// menu that opens another menu, and Separator must be a real separator with no text.
enum Kind { Header, Item, Separator, Submenu };

// The item's name is both the row label and the name column, so a failing row is reported under
// the item it checks. Kind and role are cast to int to match the column types.
void row(const char *name, const char *parent, int pos, const char *caption, const char *keys,
         bool autoEnable, Kind kind, QAction::MenuRole role = QAction::NoRole)
{
    QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(parent) << pos
                        << QString::fromUtf8(caption) << QString::fromUtf8(keys) << autoEnable
                        << int(kind) << int(role);
}

// Shorthand for the role column of the File menu's About and Check For Updates rows and the
// separator after them.
const QAction::MenuRole App = QAction::ApplicationSpecificRole;

} // namespace

void TestMainMenuBar::items_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent"); // empty: a menu title on the bar
    QTest::addColumn<int>("pos");        // 1-based place within the parent
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("keys"); // portable text of the shortcut
    QTest::addColumn<bool>("autoEnable");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("role");

    // Rows go menu by menu: the title first, then its children in order, with pos counting from 1
    // within each parent. For example, FileQuit at pos 24 must be the 24th action of FileMenu. A
    // submenu's own children restart at 1.
    row("FileMenu", "", 1, "&File", "", true, Header);
    row("FileNewCurve", "FileMenu", 1, "New Curve", "Ctrl+N", true, Item);
    row("FileOpenCurve", "FileMenu", 2, "Open Curve", "Ctrl+O", true, Item);
    row("FileSave", "FileMenu", 3, "Save Curve", "Ctrl+S", true, Item);
    row("FileSaveAs", "FileMenu", 4, "Save Curve As...", "Ctrl+Shift+S", true, Item);
    row("FileSaveInto", "FileMenu", 5, "Save Curve Into...", "Ctrl+Alt+S", true, Item);
    row("UntitledSeparator14", "FileMenu", 6, "-", "", true, Separator);
    row("FileCombineCurveFiles", "FileMenu", 7, "Combine Curve Files...", "", true, Item);
    row("UntitledSeparator7", "FileMenu", 8, "-", "", true, Separator);
    row("FileCloseWindow", "FileMenu", 9, "Close Window", "Ctrl+W", true, Item);
    row("UntitledSeparator4", "FileMenu", 10, "-", "", true, Separator);
    row("FileDuplicateCurve", "FileMenu", 11, "Duplicate Curve", "Ctrl+D", true, Item);
    row("UntitledSeparator2", "FileMenu", 12, "-", "", true, Separator);
    row("FileImport", "FileMenu", 13, "Import Guide Curve", "Ctrl+I", true, Item);
    row("UntitledSeparator9", "FileMenu", 14, "-", "", true, Separator);
    row("FileExportCurveViaASCII", "FileMenu", 15, "Export Curve as ASCII...", "Ctrl+E", true,
        Item);
    row("FileExportCurveJSON", "FileMenu", 16, "Export Curve as JSON", "Ctrl+Alt+E", true, Item);
    row("FileExportCurveViaOSC", "FileMenu", 17, "Export Curve via OSC...", "Ctrl+Alt+Shift+E",
        true, Item);
    row("UntitledSeparator3", "FileMenu", 18, "-", "", true, Separator);
    row("AboutFlexigraph", "FileMenu", 19, "About Flexigraph", "", true, Item, App);
    // Only four rows expect autoEnable to be false: this one, the two guide-curve items in Edit,
    // and ConsoleDisconnect.
    row("CheckForUpdates", "FileMenu", 20, "Check For Updates...", "", false, Item, App);
    // The five rows from About to Quit are the only ones that carry a role other than NoRole.
    // Every other row takes the default.
    row("UntitledSeparator10", "FileMenu", 21, "-", "", true, Separator, App);
    row("FilePreferences", "FileMenu", 22, "Flexigraph Preferences", "Ctrl+,", true, Item,
        QAction::PreferencesRole);
    row("UntitledSeparator8", "FileMenu", 23, "-", "", true, Separator);
    row("FileQuit", "FileMenu", 24, "&Quit", "Ctrl+Q", true, Item, QAction::QuitRole);

    row("EditMenu", "", 2, "&Edit", "", true, Header);
    row("EditUndo", "EditMenu", 1, "&Undo", "Ctrl+Z", true, Item);
    row("EditRedo", "EditMenu", 2, "Redo", "Ctrl+Y", true, Item);
    row("EditSeparator1", "EditMenu", 3, "-", "", true, Separator);
    row("EditCut", "EditMenu", 4, "Cu&t", "Ctrl+X", true, Item);
    row("EditCopy", "EditMenu", 5, "&Copy", "Ctrl+C", true, Item);
    row("EditPaste", "EditMenu", 6, "&Paste", "Ctrl+V", true, Item);
    row("EditClear", "EditMenu", 7, "&Delete", "", true, Item);
    row("UntitledSeparator11", "EditMenu", 8, "-", "", true, Separator);
    row("EditPasteCurveasGuide", "EditMenu", 9, "Paste Curve as Guide", "Ctrl+Shift+V", false,
        Item);
    row("EditClearGuideCurve", "EditMenu", 10, "Clear Guide Curve", "Ctrl+Esc", false, Item);
    row("EditSeparator2", "EditMenu", 11, "-", "", true, Separator);
    row("EditSelectAll", "EditMenu", 12, "Select &All", "Ctrl+A", true, Item);

    row("ViewMenu", "", 3, "View", "", true, Header);
    row("ViewDrawHDGrid", "ViewMenu", 1, "Draw HD Grid", "Ctrl+0", true, Item);
    row("UntitledSeparator1", "ViewMenu", 2, "-", "", true, Separator);
    row("ViewDrawBezier", "ViewMenu", 3, "Draw Bezier", "Ctrl+1", true, Item);
    row("ViewDrawEOSCurve", "ViewMenu", 4, "Draw EOS Curve (0-100)", "Ctrl+2", true, Item);
    row("ViewDraw8BitCurve", "ViewMenu", 5, "Draw 8 Bit Curve (0-255)", "Ctrl+3", true, Item);
    row("UntitledSeparator6", "ViewMenu", 6, "-", "", true, Separator);
    row("ViewDrawAcelDecel", "ViewMenu", 7, "Draw Acel/Decel Overlay", "Ctrl+4", true, Item);
    row("UntitledSeparator", "ViewMenu", 8, "-", "", true, Separator);
    row("ViewDrawBezierHandles", "ViewMenu", 9, "Draw Bezier Handles", "Ctrl+8", true, Item);
    row("ViewDrawBezierHandlePaths", "ViewMenu", 10, "Draw Bezier Handle Paths", "Ctrl+9", true,
        Item);
    row("UntitledSeparator0", "ViewMenu", 11, "-", "", true, Separator);
    // The children that follow name this submenu as their parent, so the items test looks their
    // places up through m_bar.menu("ViewVelocityUnits").
    row("ViewVelocityUnits", "ViewMenu", 12, "Distance Units", "", true, Submenu);
    row("DistanceUnitsMM", "ViewVelocityUnits", 1, "Millimeters (mm)", "", true, Item);
    row("DistanceUnitsCM", "ViewVelocityUnits", 2, "Centimeters (cm)", "", true, Item);
    row("DistanceUnitsIN", "ViewVelocityUnits", 3, "Inches (in)", "", true, Item);
    row("DistanceUnitsFT", "ViewVelocityUnits", 4, "Feet (ft)", "", true, Item);
    row("DistanceUnitsM", "ViewVelocityUnits", 5, "Meters (m)", "", true, Item);
    row("DistanceUnitsPC", "ViewVelocityUnits", 6, "Parsecs (pc)", "", true, Item);
    row("ViewTimeUnits", "ViewMenu", 13, "Time Units", "", true, Submenu);
    row("TimeUnitsS", "ViewTimeUnits", 1, "Second (s)", "", true, Item);
    row("TimeUnitsM", "ViewTimeUnits", 2, "Minute (m)", "", true, Item);
    row("TimeUnitsH", "ViewTimeUnits", 3, "Hour (h)", "", true, Item);

    row("ConsoleMenu", "", 4, "Console", "", true, Header);
    row("ConsoleConnectToConsole", "ConsoleMenu", 1, "Connect to Console...", "Ctrl+K", true, Item);
    row("ConsoleDisconnect", "ConsoleMenu", 2, "Disconnect", "Ctrl+]", false, Item);
    row("UntitledSeparator5", "ConsoleMenu", 3, "-", "", true, Separator);
    row("RecentConsoles", "ConsoleMenu", 4, "Recent Consoles", "", true, Item);

    row("HelpMenu", "", 5, "Help", "", true, Header);
    row("HelpDocs", "HelpMenu", 1, "Flexigraph Documentation", "Ctrl+/", true, Item);
}

void TestMainMenuBar::items()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(int, pos);
    QFETCH(QString, caption);
    QFETCH(QString, keys);
    QFETCH(bool, autoEnable);
    QFETCH(int, kind);
    QFETCH(int, role);

    QAction *a = m_bar.item(name);
    QVERIFY(a);
    QCOMPARE(a->objectName(), name);
    // A separator is a real one and carries no text.
    QCOMPARE(a->text(), kind == Separator ? QString() : caption);
    // Comparing PortableText keeps the expected strings, such as "Ctrl+Shift+S", the same on every
    // platform instead of using native modifier names.
    QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), keys);
    QCOMPARE(m_bar.autoEnable(name), autoEnable);
    QCOMPARE(int(a->menuRole()), role);
    QCOMPARE(a->isSeparator(), kind == Separator);
    QVERIFY(a->isVisible());
    QVERIFY(!a->isChecked());

    // Its place: a title on the bar, or a child of the menu its row names.
    if (kind == Header) {
        QVERIFY(parent.isEmpty());
        // pos is 1-based, so EditMenu with pos 2 must be the menu action of menus().at(1).
        QCOMPARE(m_bar.menus().at(pos - 1)->menuAction(), a);
        QCOMPARE(m_bar.menu(name), a->menu());
        QCOMPARE(m_bar.menu(name)->title(), caption);
    } else {
        QMenu *p = m_bar.menu(parent);
        QVERIFY(p);
        // This guard makes a menu with too few actions fail as a check instead of tripping the
        // bounds assertion of at().
        QVERIFY(pos <= p->actions().size());
        QCOMPARE(p->actions().at(pos - 1), a);
    }

    // Titles and submenus open menus; nothing else does.
    QCOMPARE(a->menu() != nullptr, kind == Header || kind == Submenu);
    if (kind == Submenu) {
        QCOMPARE(m_bar.menu(name), a->menu());
        QCOMPARE(m_bar.menu(name)->title(), caption);
    }

    // Only the drawing layers and the units show check marks, so only they are checkable.
    const bool viewCommand = kind == Item
        && (parent == QLatin1String("ViewMenu") || parent == QLatin1String("ViewVelocityUnits")
            || parent == QLatin1String("ViewTimeUnits"));
    QCOMPARE(a->isCheckable(), viewCommand);
}

void TestMainMenuBar::menuContents_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("children");

    QTest::newRow("File") << "FileMenu"
                          << QStringList{"FileNewCurve",
                                         "FileOpenCurve",
                                         "FileSave",
                                         "FileSaveAs",
                                         "FileSaveInto",
                                         "UntitledSeparator14",
                                         "FileCombineCurveFiles",
                                         "UntitledSeparator7",
                                         "FileCloseWindow",
                                         "UntitledSeparator4",
                                         "FileDuplicateCurve",
                                         "UntitledSeparator2",
                                         "FileImport",
                                         "UntitledSeparator9",
                                         "FileExportCurveViaASCII",
                                         "FileExportCurveJSON",
                                         "FileExportCurveViaOSC",
                                         "UntitledSeparator3",
                                         "AboutFlexigraph",
                                         "CheckForUpdates",
                                         "UntitledSeparator10",
                                         "FilePreferences",
                                         "UntitledSeparator8",
                                         "FileQuit"};
    QTest::newRow("Edit") << "EditMenu"
                          << QStringList{"EditUndo",
                                         "EditRedo",
                                         "EditSeparator1",
                                         "EditCut",
                                         "EditCopy",
                                         "EditPaste",
                                         "EditClear",
                                         "UntitledSeparator11",
                                         "EditPasteCurveasGuide",
                                         "EditClearGuideCurve",
                                         "EditSeparator2",
                                         "EditSelectAll"};
    QTest::newRow("View") << "ViewMenu"
                          << QStringList{"ViewDrawHDGrid",        "UntitledSeparator1",
                                         "ViewDrawBezier",        "ViewDrawEOSCurve",
                                         "ViewDraw8BitCurve",     "UntitledSeparator6",
                                         "ViewDrawAcelDecel",     "UntitledSeparator",
                                         "ViewDrawBezierHandles", "ViewDrawBezierHandlePaths",
                                         "UntitledSeparator0",    "ViewVelocityUnits",
                                         "ViewTimeUnits"};
    QTest::newRow("Distance Units")
        << "ViewVelocityUnits"
        << QStringList{"DistanceUnitsMM", "DistanceUnitsCM", "DistanceUnitsIN",
                       "DistanceUnitsFT", "DistanceUnitsM",  "DistanceUnitsPC"};
    QTest::newRow("Time Units") << "ViewTimeUnits"
                                << QStringList{"TimeUnitsS", "TimeUnitsM", "TimeUnitsH"};
    QTest::newRow("Console") << "ConsoleMenu"
                             << QStringList{"ConsoleConnectToConsole", "ConsoleDisconnect",
                                            "UntitledSeparator5", "RecentConsoles"};
    QTest::newRow("Help") << "HelpMenu" << QStringList{"HelpDocs"};
}

void TestMainMenuBar::menuContents()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, children);

    // Every action counts here, including separators and the submenu entries. So a submenu's menu
    // action must carry the submenu's name, such as ViewTimeUnits in the View row.
    QMenu *m = m_bar.menu(menu);
    QVERIFY(m);
    QStringList names;
    for (const QAction *a : m->actions())
        names << a->objectName();
    QCOMPARE(names, children);
}

void TestMainMenuBar::barStructure()
{
    QStringList titles;
    for (const QMenu *m : m_bar.menus())
        titles << m->objectName();
    // The parentheses keep the commas of the braced list from being read as extra QCOMPARE
    // arguments.
    QCOMPARE(titles, (QStringList{"FileMenu", "EditMenu", "ViewMenu", "ConsoleMenu", "HelpMenu"}));

    // 68 items, each name once; every one is found by name and is the action standing in the tree.
    const QStringList names = m_bar.itemNames();
    // 68 is the number of rows in items_data: 25 for File, 13 for Edit, 23 for View, 5 for Console
    // and 2 for Help. The set check that follows catches a repeated name that the count alone
    // would miss.
    QCOMPARE(names.size(), 68);
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 68);
    QCOMPARE(names.first(), QStringLiteral("FileMenu"));
    // The list is expected depth-first: a submenu's name comes right before its first child, and
    // the next sibling comes right after its last child.
    QCOMPARE(names.indexOf("ViewVelocityUnits") + 1, names.indexOf("DistanceUnitsMM"));
    QCOMPARE(names.indexOf("DistanceUnitsPC") + 1, names.indexOf("ViewTimeUnits"));
    QCOMPARE(names.last(), QStringLiteral("HelpDocs"));

    int inTree = 0;
    // std::function lets the lambda call itself. Each menu counts once through its menu action
    // before its children, and submenu entries are counted by the recursion, not in the loop. That
    // gives 5 titles, 2 submenus and 61 leaves, separators included, for 68.
    std::function<void(const QMenu *)> walk = [&](const QMenu *m) {
        ++inTree;
        QCOMPARE(m_bar.item(m->objectName()), m->menuAction());
        for (QAction *a : m->actions()) {
            if (a->menu()) {
                walk(a->menu());
            } else {
                ++inTree;
                QCOMPARE(m_bar.item(a->objectName()), a);
            }
        }
    };
    for (const QMenu *m : m_bar.menus())
        walk(m);
    QCOMPARE(inTree, 68);
}

void TestMainMenuBar::lookupIsExact_data()
{
    QTest::addColumn<QString>("name");
    // Each name is a near miss: a different case, a caption instead of a name, empty, a trailing
    // blank, or the bar's own name. All must fail, so lookup neither folds case, trims, nor falls
    // back to captions.
    QTest::newRow("other case") << "EditPasteCurveAsGuide";
    QTest::newRow("lower case") << "filesaveas";
    QTest::newRow("caption not name") << "Distance Units";
    QTest::newRow("caption of a title") << "&File";
    QTest::newRow("empty") << "";
    QTest::newRow("trailing blank") << "FileSave ";
    QTest::newRow("the bar") << "MainMenuBar";
}

void TestMainMenuBar::lookupIsExact()
{
    QFETCH(QString, name);
    QCOMPARE(m_bar.item(name), nullptr);
    QCOMPARE(m_bar.menu(name), nullptr);
    // An unknown name is expected to report false, not the true that most real items report.
    QVERIFY(!m_bar.autoEnable(name));
}

void TestMainMenuBar::shortcutFromLiteral_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("keys");

    // Cmd becomes Ctrl. Option and Control both become Alt, so "Cmd+Control+E" and "Cmd+Option+E"
    // would give the same Ctrl+Alt+E.
    QTest::newRow("command") << "Cmd+N"
                             << "Ctrl+N";
    QTest::newRow("shift") << "Cmd+Shift+S"
                           << "Ctrl+Shift+S";
    QTest::newRow("option") << "Cmd+Option+S"
                            << "Ctrl+Alt+S";
    QTest::newRow("control") << "Cmd+Control+E"
                             << "Ctrl+Alt+E";
    QTest::newRow("redo keeps Y") << "Cmd+Y"
                                  << "Ctrl+Y";
    QTest::newRow("escape") << "Cmd+Esc"
                            << "Ctrl+Esc";
    QTest::newRow("comma") << "Cmd+,"
                           << "Ctrl+,";
    QTest::newRow("slash") << "Cmd+/"
                           << "Ctrl+/";
    QTest::newRow("bracket") << "Cmd+]"
                             << "Ctrl+]";
    QTest::newRow("digit") << "Cmd+0"
                           << "Ctrl+0";
    // A literal without a Cmd modifier or without a key, or with an unknown modifier or key name,
    // must give an empty sequence, not a partial one.
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("no key") << "Cmd+"
                            << "";
    QTest::newRow("no modifier") << "N"
                                 << "";
    QTest::newRow("unknown modifier") << "Hyper+N"
                                      << "";
    QTest::newRow("unknown key") << "Cmd+Nonsense"
                                 << "";
}

void TestMainMenuBar::shortcutFromLiteral()
{
    QFETCH(QString, literal);
    QFETCH(QString, keys);
    // The scope operator calls the free function, not this slot of the same name.
    QCOMPARE(::shortcutFromLiteral(literal).toString(QKeySequence::PortableText), keys);
}

void TestMainMenuBar::shortcutsAreDistinct()
{
    // An ambiguous shortcut triggers nothing in Qt, so no two items may share one.
    QSet<QString> seen;
    for (const QString &name : m_bar.itemNames()) {
        const QString keys = m_bar.item(name)->shortcut().toString(QKeySequence::PortableText);
        if (keys.isEmpty())
            continue;
        // On failure the message names the second item to use the keys, and the keys it repeats.
        QVERIFY2(!seen.contains(keys), qPrintable(name + " repeats " + keys));
        seen.insert(keys);
    }
    // 31 is the number of items_data rows with a non-empty keys column, so this also fails if any
    // shortcut goes missing.
    QCOMPARE(seen.size(), 31);
    // The View menu uses Ctrl+0 to Ctrl+4, Ctrl+8 and Ctrl+9, which leaves these three digits
    // free.
    for (const char *unused : {"Ctrl+5", "Ctrl+6", "Ctrl+7"})
        QVERIFY(!seen.contains(QString::fromLatin1(unused)));
}

void TestMainMenuBar::windowMenuBarsShareMenus()
{
    // A bar of its own, held by unique_ptr so that it can be destroyed partway through without
    // touching m_bar.
    auto bar = std::make_unique<MainMenuBar>();
    QWidget first, second;
    // The QPointer goes null once its QMenuBar is deleted, which the test uses after tearing
    // things down.
    QPointer<QMenuBar> a = bar->createMenuBar(&first);
    QPointer<QMenuBar> b = bar->createMenuBar(&second);
    QCOMPARE(a->parentWidget(), &first);

    QList<QAction *> titles;
    for (QMenu *m : bar->menus())
        titles << m->menuAction();
    // Both windows' bars must hold the very same title actions, in menu order, so the menus are
    // shared and not copied per window.
    QCOMPARE(a->actions(), titles);
    QCOMPARE(b->actions(), titles);

    // A window's bar going away leaves the shared menus alone.
    delete a;
    QVERIFY(bar->menu("FileMenu"));
    QCOMPARE(b->actions(), titles);
    QCOMPARE(bar->item("FileSave")->text(), QStringLiteral("Save Curve"));

    // The menus going away empties the window's bar instead of leaving it dangling.
    bar.reset();
    QVERIFY(b);
    QVERIFY(b->actions().isEmpty());
}

void TestMainMenuBar::runtimeCaptionsEscapeMnemonics_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // Each "&" is doubled so that Qt shows it rather than taking it as a mnemonic mark: "R&D"
    // becomes "R&&D", "&&" becomes "&&&&", and empty stays empty.
    QTest::newRow("plain") << "Undo Move Point A"
                           << "Undo Move Point A";
    QTest::newRow("ampersand") << "Undo Change Label R&D"
                               << "Undo Change Label R&&D";
    QTest::newRow("two") << "&&"
                         << "&&&&";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMainMenuBar::runtimeCaptionsEscapeMnemonics()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QCOMPARE(MainMenuBar::escapedCaption(caption), text);

    // A fresh bar, because recaptioning EditUndo on m_bar would break the items test, which
    // expects "&Undo".
    MainMenuBar bar;
    QAction *undo = bar.item("EditUndo");
    MainMenuBar::setCaption(undo, caption);
    QCOMPARE(undo->text(), text);
    // What the menu shows once Qt has taken the mnemonic marks out.
    QCOMPARE(QString(undo->text()).replace("&&", "&"), caption);
    MainMenuBar::setCaption(nullptr, caption); // nothing to set, nothing happens
}

// QTEST_MAIN builds one TestMainMenuBar, and with it m_bar. The .moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainMenuBar)
#include "tst_mainmenubar.moc"
