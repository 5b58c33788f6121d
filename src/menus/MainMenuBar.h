#pragma once

#include "menus/MenuHandlerTarget.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QMenuBar;
class QWidget;
struct PasteContext;

// The application's one set of menus: File, Edit, View, Console and Help with every item.
// The application owns one MainMenuBar; every document window shows its menus in a
// QMenuBar of its own made by createMenuBar(), so the actions and menus exist once.
//
// Every item, menu titles, submenus and separators included, is a QAction whose objectName
// is the item's name ("FileSaveAs", "ViewDrawHDGrid", "DistanceUnitsMM"); item() finds it by
// that name at any depth. Menu titles and submenus are the menuAction() of their QMenu, and
// menu() returns the QMenu itself.
//
// Commands: a chosen item (menu or shortcut) is offered, in this order, to the targets of
// the current context that bound a handler to its name: the controls on the way from the
// keyboard focus up to the front window (innermost first), the controls that answer for the
// whole front window wherever its focus is (handlersOfWholeWindow(): a document's editor with
// its history), the front window, then the application; the first handler that returns true
// ends the search. The quit item, when no handler took it, closes every window and quits
// (closeAllWindowsAndQuit()).
//
// Enabling: refresh() brings the items up to date for the current context. It runs before
// any menu shows, after every command, when the keyboard focus or the active window changes,
// before a shortcut of the menus goes off, and whenever a window calls it because its state
// changed. Each run starts the auto-enabled command items from whether a handler of the
// current context serves them, then runs the enabling hooks of the application, the front
// window, its whole-window controls and the focused controls (outermost first). A caption or
// check mark keeps whatever a hook last wrote while that hook's owner stays in the context; once
// the owner leaves it (another window in front, the focus elsewhere) the item reads and shows as
// built again, so no window's state is shown over another's. An item without auto-enable
// starts disabled and keeps the enabled state last written to it. Whatever the hooks write, a
// command item that no handler of the current context serves is shown disabled, so nothing in
// the menus does nothing.
//
// Keys: the menus' shortcuts come before the editing keys of whatever has the keyboard focus,
// a text field included (Ctrl+E exports, it does not jump to the end of the line). A text field
// keeps only the standard Cut, Copy, Paste and Select All while it holds something they act on
// (see fieldKeepsKey() in the source); every key the platform binds to Cut, Copy and Paste
// (Shift+Delete, Ctrl+Insert, Shift+Insert) follows the rule of the item's own shortcut, and runs
// the item when the field does not keep it. Paste it keeps while it takes the clipboard's text
// (its validator admits the text the paste would make, judged as a field with a rule pastes it:
// without the blanks around it and a line break at its end); text its validator refuses goes to
// the menus' Paste item when that is on, else the field refuses it itself. Text the field's owner
// refuses (bindFieldPaste) goes to the menus' Paste item in any case. Undo and Redo, by any of the
// platform's keys for them, are always the menu's; a field answers them through the menus while
// it holds a change its owner has not taken yet (bindFieldUndo()). A key of the menus whose item
// is off does nothing. The quit shortcut works in every window of the program that is not a
// modal dialog, the windows that show no menus included.
// Alt letters: a title whose caption has a mnemonic mark ("&File") opens with Alt and that letter
// by Qt's own means; a title without one ("View", "Console", "Help") opens with Alt and its first
// letter here, and, while the bar walks its menus, with the letter alone, as a marked title does.
// Another control's mnemonic of the same key goes first. With Alt held a key never types into a
// text field of any window, whether or not a title has its letter; a layout's third-level
// characters (AltGr) are no Alt and type as ever.
//
// The front window is the active window (QApplication::activeWindow()), whatever its kind; a
// control's handlers and hook count only while the keyboard focus is on it or inside it (a
// whole-window control's, while its window is in front). A window's QMenuBar takes the keyboard
// focus while the user walks the menus with the keyboard (Alt, a title's Alt+letter); the
// context is then still the control that had the focus before, so an open menu shows that
// control's state. When a menu closes (Escape, a click elsewhere) and its bar kept the focus,
// the focus goes back to that control at once, so the next keys and shortcuts reach it without
// a second Escape.
// Separators are real separators without text. Only the drawing and unit items of the View
// menu are checkable, since only they show check marks; choosing one toggles Qt's check
// until the update that follows the command writes the owner's state back.
class MainMenuBar : public QObject
{
    Q_OBJECT

public:
    explicit MainMenuBar(QObject *parent = nullptr);
    ~MainMenuBar() override;

    MainMenuBar(const MainMenuBar &) = delete;
    MainMenuBar &operator=(const MainMenuBar &) = delete;

    // The item of that exact name anywhere in the menus, or nullptr.
    QAction *item(const QString &name) const;
    // The menu of a menu title ("FileMenu") or submenu ("ViewTimeUnits"), or nullptr.
    QMenu *menu(const QString &name) const;
    // The five menus in the order they stand on the bar.
    QList<QMenu *> menus() const;
    // Every item name in build order: each menu title followed by its items, a submenu by
    // its own items.
    QStringList itemNames() const;
    // Whether the item is enabled automatically when a handler serves it; false for the few
    // items whose enabling only their owners' hooks decide. False for unknown names.
    bool autoEnable(const QString &name) const;

    // A new menu bar for a window, showing this object's menus; the caller places it
    // (QMainWindow::setMenuBar or a layout's setMenuBar). The menus stay owned here.
    QMenuBar *createMenuBar(QWidget *parent) const;

    // The handlers and enabling hook of the application.
    MenuHandlerTarget &applicationHandlers();
    // The handlers and enabling hook of a window or of a control inside one; made on first
    // request and dropped when owner is destroyed.
    MenuHandlerTarget &handlersOf(QObject *owner);
    // The same target, made to count for the whole window of control while that window is in
    // front, wherever its keyboard focus is (see above); it stays so for the control's life.
    MenuHandlerTarget &handlersOfWholeWindow(QWidget *control);
    // Lets a text field's own undo and redo answer Undo and Redo (menu and keys) while
    // uncommitted() says the field holds a change its owner has not taken yet; the items then
    // read "Undo" and "Redo", enabled as the field's history allows. The rest of the time the
    // two commands pass the field by.
    void bindFieldUndo(QLineEdit *field, std::function<bool()> uncommitted);
    // Lets a text field take the clipboard's text with the Paste key only while takesClipboard()
    // says so (besides what its validator admits); the rest of the time the key is the menus'
    // Paste item's (a document's Paste Curve, say), and does nothing while that is off. See "Keys"
    // above.
    void bindFieldPaste(QLineEdit *field, std::function<bool()> takesClipboard);

    // Offers the named command to the current context as described above; true when a
    // handler (or the quit item's own action) carried it out.
    bool dispatch(const QString &itemName);

    // Brings enabled states, check marks and captions up to date for the current context.
    void refresh();

    // Caption text for a caption made at run time: a literal "&" is doubled, so the menu
    // shows it instead of taking it as a mnemonic mark.
    static QString escapedCaption(const QString &caption);
    // Sets the caption of item to caption, shown exactly as written ("Undo Move Point A").
    static void setCaption(QAction *item, const QString &caption);

    // The quit item's own action: closes every visible window of its own (boxes and sheets go
    // with their windows) through its own close handling, the front window first, and quits only
    // when all of them closed. While a modal box waits for an answer it closes nothing and only
    // brings the box forward. Returns whether it quit.
    static bool closeAllWindowsAndQuit();

private:
    struct Entry;
    struct Row;
    struct Link
    {
        QPointer<QObject> owner; // null with isApplication for the application's target
        bool isApplication = false;
    };

    void Untitled0(); // File menu
    void Untitled1(); // Edit menu
    void Untitled2(); // View menu
    void Untitled3(); // Console menu
    void Untitled4(); // Help menu

    void addHeader(const char *name, const char *caption);
    void addRow(const Row &row);

    Entry *entry(const QString &name);
    const Entry *entry(const QString &name) const;
    std::vector<Link> context() const;
    const MenuHandlerTarget *target(const Link &link) const;
    bool isServed(const std::vector<Link> &chain, const Entry &e) const;
    void setShownEnabled(Entry &e, bool enabled);
    void showEnabled(Entry &e);
    void noteEnabledWritten(Entry &e, bool enabled);
    void scheduleRefresh();
    void focusChanged(QWidget *now);
    void menuClosed(QMenu *menu);
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool shortcutOverride(QObject *receiver, QKeyEvent *key);
    bool keyPress(QObject *receiver, QKeyEvent *key);
    Entry *commandFor(const QKeyEvent *key) const;
    PasteContext pasteContext(const QWidget *focus) const;
    Entry *editingAliasFor(const QKeyEvent *key) const;
    bool shownIn(const Entry &e, const QWidget *window) const;
    QMenuBar *barShowingMenus(const QWidget *window) const;
    bool openTitleByLetter(QWidget *receiver, const QKeyEvent *key);

    std::vector<std::unique_ptr<QMenu>> m_menus;   // titles and submenus, in build order
    std::vector<std::unique_ptr<Entry>> m_entries; // every item, in build order
    QHash<QString, Entry *> m_byName;
    QList<QMenu *> m_topMenus;

    MenuHandlerTarget m_application;
    std::unordered_map<QObject *, std::unique_ptr<MenuHandlerTarget>> m_targets;
    // The controls of handlersOfWholeWindow(), in the order they asked.
    std::vector<QPointer<QWidget>> m_wholeWindow;
    // The fields' rules of bindFieldPaste().
    std::unordered_map<const QObject *, std::function<bool()>> m_fieldPaste;

    // The last keyboard focus that was not a menu bar or inside a menu: where the focus was
    // before a bar took it.
    QPointer<QWidget> m_lastFocus;

    bool m_refreshing = false;
    bool m_refreshAgain = false;
    bool m_refreshScheduled = false;
    bool m_showing = false; // set while this object writes an item's shown enabled state
};
