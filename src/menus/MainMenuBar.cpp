#include "menus/MainMenuBar.h"

#include "menus/MenuShortcut.h"
#include "model/Numbers.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QValidator>
#include <QWidget>
#include <QWindow>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

// One row of a menu table, in build order.
struct MainMenuBar::Row
{
    enum Kind {
        Item,            // a command
        Separator,       // caption "-"
        Submenu,         // later rows name it as their parent
        ApplicationItem, // a command (or, captioned "-", a separator) of the application menu on macOS
        PreferencesItem,
        QuitItem,
    };

    const char *name;
    const char *caption;
    const char *shortcut; // nullptr where the row has no shortcut step at all; "" for none
    bool autoEnable;
    Kind kind;
    const char *parent;
};

struct MainMenuBar::Entry
{
    QString name;
    QAction *action = nullptr;
    bool autoEnable = true;
    bool command = false; // a chosen item runs a command (not a title, submenu or separator)
    bool served = false;  // a handler of the current context takes it (as of the last refresh)
    bool enabled = true;  // the enabled state last written by the hooks or by anyone else
    QString caption;      // the caption as built, "&" marks included
    // The owner whose hook last changed the caption or check mark; the item goes back to how it
    // was built once that owner leaves the context.
    std::optional<Link> writer;
};

MainMenuBar::MainMenuBar(QObject *parent) : QObject(parent)
{
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    refresh();

    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Focus and activation decide the context; the update is queued so that it never runs
        // hooks of a window that is in the middle of being destroyed.
        connect(app, &QApplication::focusChanged, this,
                [this](QWidget *, QWidget *now) { focusChanged(now); });
        connect(app, &QGuiApplication::focusWindowChanged, this, [this] { scheduleRefresh(); });
        // The menus' shortcuts come before a focused control's own keys.
        app->installEventFilter(this);
    }
}

MainMenuBar::~MainMenuBar()
{
    // The actions' connections point at entries that are about to go; end them first, before
    // the menus and entries are taken apart.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
        disconnect(app, nullptr, this, nullptr);
    }
    for (const auto &e : m_entries) {
        if (e->command)
            delete e->action;
    }
    m_menus.clear();
}

void MainMenuBar::Untitled0()
{
    using R = Row;
    static const Row rows[] = {
        {"FileNewCurve", "New Curve", "Cmd+N", true, R::Item, "FileMenu"},
        {"FileOpenCurve", "Open Curve", "Cmd+O", true, R::Item, "FileMenu"},
        {"FileSave", "Save Curve", "Cmd+S", true, R::Item, "FileMenu"},
        {"FileSaveAs", "Save Curve As...", "Cmd+Shift+S", true, R::Item, "FileMenu"},
        {"FileSaveInto", "Save Curve Into...", "Cmd+Option+S", true, R::Item, "FileMenu"},
        {"UntitledSeparator14", "-", nullptr, true, R::Separator, "FileMenu"},
        {"FileCombineCurveFiles", "Combine Curve Files...", "", true, R::Item, "FileMenu"},
        {"UntitledSeparator7", "-", nullptr, true, R::Separator, "FileMenu"},
        {"FileCloseWindow", "Close Window", "Cmd+W", true, R::Item, "FileMenu"},
        {"UntitledSeparator4", "-", nullptr, true, R::Separator, "FileMenu"},
        {"FileDuplicateCurve", "Duplicate Curve", "Cmd+D", true, R::Item, "FileMenu"},
        {"UntitledSeparator2", "-", nullptr, true, R::Separator, "FileMenu"},
        {"FileImport", "Import Guide Curve", "Cmd+I", true, R::Item, "FileMenu"},
        {"UntitledSeparator9", "-", nullptr, true, R::Separator, "FileMenu"},
        {"FileExportCurveViaASCII", "Export Curve as ASCII...", "Cmd+E", true, R::Item, "FileMenu"},
        {"FileExportCurveJSON", "Export Curve as JSON", "Cmd+Control+E", true, R::Item, "FileMenu"},
        {"FileExportCurveViaOSC", "Export Curve via OSC...", "Cmd+Option+E", true, R::Item,
         "FileMenu"},
        {"UntitledSeparator3", "-", nullptr, true, R::Separator, "FileMenu"},
        {"AboutFlexigraph", "About Flexigraph", "", true, R::ApplicationItem, "FileMenu"},
        {"CheckForUpdates", "Check For Updates...", "", false, R::ApplicationItem, "FileMenu"},
        {"UntitledSeparator10", "-", nullptr, true, R::ApplicationItem, "FileMenu"},
        {"FilePreferences", "Flexigraph Preferences", "Cmd+,", true, R::PreferencesItem,
         "FileMenu"},
        {"UntitledSeparator8", "-", nullptr, true, R::Separator, "FileMenu"},
        {"FileQuit", "&Quit", "Cmd+Q", true, R::QuitItem, "FileMenu"},
    };
    addHeader("FileMenu", "&File");
    for (const Row &row : rows)
        addRow(row);
}

void MainMenuBar::Untitled1()
{
    using R = Row;
    static const Row rows[] = {
        {"EditUndo", "&Undo", "Cmd+Z", true, R::Item, "EditMenu"},
        {"EditRedo", "Redo", "Cmd+Y", true, R::Item, "EditMenu"},
        {"EditSeparator1", "-", nullptr, true, R::Separator, "EditMenu"},
        {"EditCut", "Cu&t", "Cmd+X", true, R::Item, "EditMenu"},
        {"EditCopy", "&Copy", "Cmd+C", true, R::Item, "EditMenu"},
        {"EditPaste", "&Paste", "Cmd+V", true, R::Item, "EditMenu"},
        {"EditClear", "&Delete", "", true, R::Item, "EditMenu"},
        {"UntitledSeparator11", "-", nullptr, true, R::Separator, "EditMenu"},
        {"EditPasteCurveasGuide", "Paste Curve as Guide", "Cmd+Shift+V", false, R::Item,
         "EditMenu"},
        {"EditClearGuideCurve", "Clear Guide Curve", "Cmd+Esc", false, R::Item, "EditMenu"},
        {"EditSeparator2", "-", nullptr, true, R::Separator, "EditMenu"},
        {"EditSelectAll", "Select &All", "Cmd+A", true, R::Item, "EditMenu"},
    };
    addHeader("EditMenu", "&Edit");
    for (const Row &row : rows)
        addRow(row);
}

void MainMenuBar::Untitled2()
{
    using R = Row;
    static const Row rows[] = {
        {"ViewDrawHDGrid", "Draw HD Grid", "Cmd+0", true, R::Item, "ViewMenu"},
        {"UntitledSeparator1", "-", nullptr, true, R::Separator, "ViewMenu"},
        {"ViewDrawBezier", "Draw Bezier", "Cmd+1", true, R::Item, "ViewMenu"},
        {"ViewDrawEOSCurve", "Draw EOS Curve (0-100)", "Cmd+2", true, R::Item, "ViewMenu"},
        {"ViewDraw8BitCurve", "Draw 8 Bit Curve (0-255)", "Cmd+3", true, R::Item, "ViewMenu"},
        {"UntitledSeparator6", "-", nullptr, true, R::Separator, "ViewMenu"},
        {"ViewDrawAcelDecel", "Draw Acel/Decel Overlay", "Cmd+4", true, R::Item, "ViewMenu"},
        {"UntitledSeparator", "-", nullptr, true, R::Separator, "ViewMenu"},
        {"ViewDrawBezierHandles", "Draw Bezier Handles", "Cmd+8", true, R::Item, "ViewMenu"},
        {"ViewDrawBezierHandlePaths", "Draw Bezier Handle Paths", "Cmd+9", true, R::Item,
         "ViewMenu"},
        {"UntitledSeparator0", "-", nullptr, true, R::Separator, "ViewMenu"},
        {"ViewVelocityUnits", "Distance Units", nullptr, true, R::Submenu, "ViewMenu"},
        {"DistanceUnitsMM", "Millimeters (mm)", "", true, R::Item, "ViewVelocityUnits"},
        {"DistanceUnitsCM", "Centimeters (cm)", "", true, R::Item, "ViewVelocityUnits"},
        {"DistanceUnitsIN", "Inches (in)", "", true, R::Item, "ViewVelocityUnits"},
        {"DistanceUnitsFT", "Feet (ft)", "", true, R::Item, "ViewVelocityUnits"},
        {"DistanceUnitsM", "Meters (m)", "", true, R::Item, "ViewVelocityUnits"},
        {"DistanceUnitsPC", "Parsecs (pc)", "", true, R::Item, "ViewVelocityUnits"},
        {"ViewTimeUnits", "Time Units", nullptr, true, R::Submenu, "ViewMenu"},
        {"TimeUnitsS", "Second (s)", "", true, R::Item, "ViewTimeUnits"},
        {"TimeUnitsM", "Minute (m)", "", true, R::Item, "ViewTimeUnits"},
        {"TimeUnitsH", "Hour (h)", "", true, R::Item, "ViewTimeUnits"},
    };
    addHeader("ViewMenu", "View");
    for (const Row &row : rows)
        addRow(row);
}

void MainMenuBar::Untitled3()
{
    using R = Row;
    static const Row rows[] = {
        {"ConsoleConnectToConsole", "Connect to Console...", "Cmd+K", true, R::Item, "ConsoleMenu"},
        {"ConsoleDisconnect", "Disconnect", "Cmd+]", false, R::Item, "ConsoleMenu"},
        {"UntitledSeparator5", "-", nullptr, true, R::Separator, "ConsoleMenu"},
        {"RecentConsoles", "Recent Consoles", nullptr, true, R::Item, "ConsoleMenu"},
    };
    addHeader("ConsoleMenu", "Console");
    for (const Row &row : rows)
        addRow(row);
}

void MainMenuBar::Untitled4()
{
    using R = Row;
    static const Row rows[] = {
        {"HelpDocs", "Flexigraph Documentation", "Cmd+/", true, R::Item, "HelpMenu"},
    };
    addHeader("HelpMenu", "Help");
    for (const Row &row : rows)
        addRow(row);
}

void MainMenuBar::addHeader(const char *name, const char *caption)
{
    auto menu = std::make_unique<QMenu>(QString::fromUtf8(caption));
    menu->setObjectName(QString::fromUtf8(name));
    QAction *action = menu->menuAction();
    action->setObjectName(menu->objectName());
    action->setMenuRole(QAction::NoRole);
    connect(menu.get(), &QMenu::aboutToShow, this, &MainMenuBar::refresh);
    // Queued: Qt hands the bar the keyboard only after the menu has hidden.
    connect(
        menu.get(), &QMenu::aboutToHide, this, [this, m = menu.get()] { menuClosed(m); },
        Qt::QueuedConnection);

    auto e = std::make_unique<Entry>();
    e->name = menu->objectName();
    e->action = action;
    m_byName.insert(e->name, e.get());
    m_entries.push_back(std::move(e));
    m_topMenus.append(menu.get());
    m_menus.push_back(std::move(menu));
}

void MainMenuBar::addRow(const Row &row)
{
    const QString name = QString::fromUtf8(row.name);
    const QString caption = QString::fromUtf8(row.caption);
    Q_ASSERT(!m_byName.contains(name));

    // Every row finds its parent by name; a table naming a parent that is not built yet is a
    // programming error, not something a user can cause.
    QMenu *parentMenu = menu(QString::fromUtf8(row.parent));
    if (!parentMenu)
        throw std::logic_error("menu item " + std::string(row.name) + " has no parent "
                               + row.parent);

    auto e = std::make_unique<Entry>();
    e->name = name;
    e->autoEnable = row.autoEnable;
    // An item that is not enabled automatically waits for its owner's hook to offer it.
    e->enabled = row.autoEnable;

    if (row.kind == Row::Submenu) {
        auto sub = std::make_unique<QMenu>(caption);
        sub->setObjectName(name);
        e->action = sub->menuAction();
        connect(sub.get(), &QMenu::aboutToShow, this, &MainMenuBar::refresh);
        parentMenu->addMenu(sub.get());
        m_menus.push_back(std::move(sub));
    } else {
        // The tables mark a separator with the caption "-"; Qt draws a separator's text as a
        // section title, so a real separator carries none.
        const bool separator = caption == QLatin1String("-");
        e->action = new QAction(separator ? QString() : caption, this);
        e->action->setSeparator(separator);
        e->command = !separator;
        e->caption = e->action->text();
        parentMenu->addAction(e->action);
    }

    QAction *action = e->action;
    action->setObjectName(name);
    switch (row.kind) {
    case Row::ApplicationItem:
        action->setMenuRole(QAction::ApplicationSpecificRole);
        break;
    case Row::PreferencesItem:
        action->setMenuRole(QAction::PreferencesRole);
        break;
    case Row::QuitItem:
        action->setMenuRole(QAction::QuitRole);
        break;
    default:
        action->setMenuRole(QAction::NoRole);
        break;
    }

    if (row.shortcut) {
        QKeySequence keys = shortcutFromLiteral(QString::fromUtf8(row.shortcut));
        // Cmd+Control and Cmd+Option both become Ctrl+Alt here; an ambiguous shortcut would
        // trigger neither item, so the later item of such a pair takes Shift as well.
        if (!keys.isEmpty()) {
            for (const auto &other : m_entries) {
                if (other->command && other->action->shortcut() == keys) {
                    keys = QKeySequence(QKeyCombination(
                        keys[0].keyboardModifiers() | Qt::ShiftModifier, keys[0].key()));
                    break;
                }
            }
        }
        action->setShortcut(keys);
    }

    if (e->command) {
        // The drawing layers and the units carry check marks; a checkable action is the only
        // kind on which Qt shows one.
        const QString parentName = QString::fromUtf8(row.parent);
        action->setCheckable(parentName == QLatin1String("ViewMenu")
                             || parentName == QLatin1String("ViewVelocityUnits")
                             || parentName == QLatin1String("ViewTimeUnits"));
        Entry *raw = e.get();
        connect(action, &QAction::triggered, this, [this, name] { dispatch(name); });
        connect(action, &QAction::enabledChanged, this,
                [this, raw](bool enabled) { noteEnabledWritten(*raw, enabled); });
    }

    m_byName.insert(name, e.get());
    m_entries.push_back(std::move(e));
}

MainMenuBar::Entry *MainMenuBar::entry(const QString &name)
{
    return m_byName.value(name, nullptr);
}

const MainMenuBar::Entry *MainMenuBar::entry(const QString &name) const
{
    return m_byName.value(name, nullptr);
}

QAction *MainMenuBar::item(const QString &name) const
{
    const Entry *e = entry(name);
    return e ? e->action : nullptr;
}

QMenu *MainMenuBar::menu(const QString &name) const
{
    for (const auto &m : m_menus) {
        if (m->objectName() == name)
            return m.get();
    }
    return nullptr;
}

QList<QMenu *> MainMenuBar::menus() const
{
    return m_topMenus;
}

QStringList MainMenuBar::itemNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_entries.size()));
    for (const auto &e : m_entries)
        names.append(e->name);
    return names;
}

bool MainMenuBar::autoEnable(const QString &name) const
{
    const Entry *e = entry(name);
    return e && e->autoEnable;
}

QMenuBar *MainMenuBar::createMenuBar(QWidget *parent) const
{
    auto *bar = new QMenuBar(parent);
    for (QMenu *m : m_topMenus)
        bar->addMenu(m);
    return bar;
}

MenuHandlerTarget &MainMenuBar::applicationHandlers()
{
    // Handlers are usually bound right here; the items they serve must follow.
    scheduleRefresh();
    return m_application;
}

MenuHandlerTarget &MainMenuBar::handlersOf(QObject *owner)
{
    Q_ASSERT(owner);
    scheduleRefresh();
    auto it = m_targets.find(owner);
    if (it != m_targets.end())
        return *it->second;
    connect(owner, &QObject::destroyed, this, [this](QObject *gone) {
        m_targets.erase(gone);
        scheduleRefresh();
    });
    return *m_targets.emplace(owner, std::make_unique<MenuHandlerTarget>()).first->second;
}

MenuHandlerTarget &MainMenuBar::handlersOfWholeWindow(QWidget *control)
{
    MenuHandlerTarget &t = handlersOf(control);
    std::erase_if(m_wholeWindow, [](const QPointer<QWidget> &w) { return w.isNull(); });
    if (std::find(m_wholeWindow.begin(), m_wholeWindow.end(), control) == m_wholeWindow.end())
        m_wholeWindow.emplace_back(control);
    return t;
}

void MainMenuBar::bindFieldUndo(QLineEdit *field, std::function<bool()> uncommitted)
{
    Q_ASSERT(field && uncommitted);
    MenuHandlerTarget &t = handlersOf(field);
    // While the field holds its change, the commands end here even when the field has nothing
    // left to undo: what lies below in the document's history waits until the change is taken.
    t.addMenuHandler(QStringLiteral("EditUndo"), [field, uncommitted] {
        if (!uncommitted())
            return false;
        if (field->isUndoAvailable())
            field->undo();
        return true;
    });
    t.addMenuHandler(QStringLiteral("EditRedo"), [field, uncommitted] {
        if (!uncommitted())
            return false;
        if (field->isRedoAvailable())
            field->redo();
        return true;
    });
    t.setEnableMenuItems([field, uncommitted](MainMenuBar &m) {
        if (!uncommitted())
            return;
        if (QAction *undo = m.item(QStringLiteral("EditUndo"))) {
            undo->setEnabled(field->isUndoAvailable());
            setCaption(undo, QStringLiteral("Undo"));
        }
        if (QAction *redo = m.item(QStringLiteral("EditRedo"))) {
            redo->setEnabled(field->isRedoAvailable());
            setCaption(redo, QStringLiteral("Redo"));
        }
    });
}

void MainMenuBar::bindFieldPaste(QLineEdit *field, std::function<bool()> takesClipboard)
{
    Q_ASSERT(field && takesClipboard);
    if (m_fieldPaste.count(field) == 0) {
        connect(field, &QObject::destroyed, this,
                [this](QObject *gone) { m_fieldPaste.erase(gone); });
    }
    m_fieldPaste[field] = std::move(takesClipboard);
}

namespace {

// A menu bar that walks its menus with the keyboard, or a menu, holds the keyboard only on
// behalf of the control that had it before.
bool isMenuFocus(const QWidget *w)
{
    return qobject_cast<const QMenuBar *>(w) || qobject_cast<const QMenu *>(w->window());
}

} // namespace

void MainMenuBar::focusChanged(QWidget *now)
{
    if (!now || !isMenuFocus(now))
        m_lastFocus = now;
    scheduleRefresh();
}

void MainMenuBar::menuClosed(QMenu *menu)
{
    // Another menu opened in its place (arrow keys along the bar): the walk goes on.
    if (QApplication::activePopupWidget())
        return;
    // Qt leaves a bar whose menu closed on Escape in keyboard navigation, holding the keyboard
    // until a second Escape; shortcuts would reach nothing the user works on and the items
    // would show the bar's context. Hand the keyboard back to where it was.
    auto *bar = qobject_cast<QMenuBar *>(QApplication::focusWidget());
    if (bar && bar->actions().contains(menu->menuAction())) {
        QWidget *back = m_lastFocus;
        if (back && back->window() == bar->window() && back->isVisible() && back->isEnabled())
            back->setFocus(Qt::MenuBarFocusReason);
        else
            bar->clearFocus();
    }
    // A command chosen in the menu refreshed already; closing without one may follow a change
    // the menu showed before it (a drag that ended under it, say).
    scheduleRefresh();
}

// What a paste into the focused field depends on besides the field: whether the menus' Paste
// item is on (it has something of its own to paste, a curve), and the rule of the field's owner
// (MainMenuBar::bindFieldPaste), if it gave one.
struct PasteContext
{
    bool menusPaste = false;
    std::function<bool()> fieldTakes;
};

namespace {

// The text that the standard editing keys of a focused control act on: a line of text, or a
// page. Empty for every other control.
struct TextHolder
{
    QLineEdit *line = nullptr;
    QTextEdit *page = nullptr;
    QPlainTextEdit *plain = nullptr;

    static TextHolder of(QWidget *w)
    {
        if (!w)
            return {};
        if (auto *l = qobject_cast<QLineEdit *>(w))
            return {l};
        if (auto *c = qobject_cast<QComboBox *>(w))
            return {c->isEditable() ? c->lineEdit() : nullptr};
        if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            return {s->findChild<QLineEdit *>()};
        if (auto *t = qobject_cast<QTextEdit *>(w))
            return {nullptr, t};
        if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            return {nullptr, nullptr, p};
        return {};
    }

    bool hasSelection() const
    {
        if (line)
            return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        if (page)
            return page->textCursor().hasSelection();
        return plain && plain->textCursor().hasSelection();
    }
    bool editable() const
    {
        if (line)
            return !line->isReadOnly();
        if (page)
            return !page->isReadOnly();
        return plain && !plain->isReadOnly();
    }
    bool hasText() const
    {
        if (line)
            return !line->text().isEmpty();
        if (page)
            return !page->document()->isEmpty();
        return plain && !plain->document()->isEmpty();
    }
    // Whether the control takes text pasted into it: its rule (a line's validator) admits the
    // text the paste makes, in place of the selection or at the cursor, cut to the line's length
    // limit as the line cuts it. A line with a rule is one of numbers or of an address, which
    // pastes the text without the blanks around it and a line break at its end
    // (PastedFieldText); it is judged on that. A page takes any text.
    bool takes(const QString &text) const
    {
        if (!editable())
            return false;
        if (!line || !line->inputMask().isEmpty())
            return true; // a mask fits the text to itself
        const QValidator *rule = line->validator();
        QString after = line->text();
        const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        after.remove(at, line->hasSelectedText() ? line->selectionLength() : 0);
        const QString pasted = (rule ? PastedFieldText(text) : text)
                                   .left(qMax(0, line->maxLength() - int(after.size())));
        after.insert(at, pasted);
        int cursor = at + int(pasted.size());
        return !rule || rule->validate(after, cursor) != QValidator::Invalid;
    }
};

// Whether the focused control keeps a key of the menus for its own editing key. Only the
// standard Cut, Copy, Paste and Select All stay with a text field, by every key the platform
// binds to them (Shift+Delete, Ctrl+Insert and Shift+Insert as well as Ctrl+X, Ctrl+C and
// Ctrl+V), and only while the field holds what they act on: a selection to cut (in a field that
// can be changed) or to copy, text on the clipboard to paste into a field that can be changed,
// text to select. Otherwise the menu's item of that name runs: Copy Curve copies the curve from
// a field with nothing selected, an item that has nothing to do there is disabled and the key
// does nothing. Undo and Redo are never kept: a committed edit is the document's, and a field's
// own change that is not committed yet answers them through the menus (bindFieldUndo). No other
// key of a field, such as Ctrl+E for the end of the line, stands before a menu's shortcut.
// Paste stays with the field when the field takes the clipboard's text (TextHolder::takes); text
// its rule refuses goes to the menus' Paste when that item is on (a curve on the clipboard is
// pasted as the curve, whatever field has the focus), and otherwise stays with the field, which
// refuses it as it refuses a typed key. Text the field's owner refuses (bindFieldPaste) is never
// the field's.
bool fieldKeepsKey(const TextHolder &field, const QString &item, const PasteContext &paste)
{
    if (item == QLatin1String("EditCopy"))
        return field.hasSelection();
    if (item == QLatin1String("EditCut"))
        return field.hasSelection() && field.editable();
    if (item == QLatin1String("EditPaste")) {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        const QString text = clipboard ? clipboard->text() : QString();
        if (!field.editable() || text.isEmpty() || (paste.fieldTakes && !paste.fieldTakes()))
            return false;
        return field.takes(text) || !paste.menusPaste;
    }
    if (item == QLatin1String("EditSelectAll"))
        return field.hasText();
    return false;
}

QKeySequence keysOf(const QKeyEvent *key)
{
    // The keypad's digits and signs count as the main keys, as they do for shortcuts.
    return QKeySequence(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
}

// The key of a menu title whose caption has no mnemonic mark: its first letter or digit. Qt gives
// a title with a mark the marked letter itself; a caption is shown as it was built, so the other
// titles cannot carry a mark of their own.
QChar unmarkedTitleLetter(const QMenu *m)
{
    const QString caption = m->title();
    if (!QKeySequence::mnemonic(caption).isEmpty())
        return {};
    for (const QChar c : caption) {
        if (c.isLetterOrNumber())
            return c.toUpper();
    }
    return {};
}

// Whether the key would type a character with Alt held. With Alt, a key is a command (a menu's
// letter), never text. The keys of a layout's third level (AltGr) arrive with a modifier of their
// own on Linux and still type; where a platform sends them as Ctrl+Alt (Windows) or as Alt
// itself (macOS's Option), they are left alone.
bool typesWithAlt(const QKeyEvent *key)
{
#if defined(Q_OS_MACOS)
    Q_UNUSED(key);
    return false;
#else
    const Qt::KeyboardModifiers held = key->modifiers();
    if (!(held & Qt::AltModifier))
        return false;
#if defined(Q_OS_WIN)
    if (held & Qt::ControlModifier)
        return false;
#endif
    const QString text = key->text();
    if (text.isEmpty())
        return false;
    const char16_t first = text.at(0).unicode();
    return first >= 0x20 && first != 0x7F;
#endif
}

} // namespace

QMenuBar *MainMenuBar::barShowingMenus(const QWidget *window) const
{
    if (!window)
        return nullptr;
    const QList<QMenuBar *> bars = window->findChildren<QMenuBar *>();
    for (QMenuBar *bar : bars) {
        if (bar->window() != window || !bar->isVisible())
            continue;
        for (const QMenu *m : m_topMenus) {
            if (bar->actions().contains(m->menuAction()))
                return bar;
        }
    }
    return nullptr;
}

bool MainMenuBar::openTitleByLetter(QWidget *receiver, const QKeyEvent *key)
{
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    QMenuBar *bar = qobject_cast<QMenuBar *>(receiver);
    if (bar) {
        // The bar walks its menus (after Alt alone, or with a menu open, which hands the bar the
        // keys it does not take): a title's letter opens it with Alt or without, as Qt's own
        // marked titles do.
        if (held != Qt::NoModifier && held != Qt::AltModifier)
            return false;
        if (!std::any_of(m_topMenus.cbegin(), m_topMenus.cend(), [bar](const QMenu *m) {
                return bar->actions().contains(m->menuAction());
            }))
            return false;
    } else {
        // Elsewhere, Alt and the letter, where the key goes: to the keyboard focus, or to the
        // window when nothing in it has the focus.
        if (held != Qt::AltModifier || !receiver)
            return false;
        const QWidget *focus = QApplication::focusWidget();
        if (focus ? receiver != focus || isMenuFocus(focus) : !receiver->isWindow())
            return false;
        bar = barShowingMenus(receiver->window());
        if (!bar)
            return false;
    }

    const QString text = key->text();
    const QChar typed = text.size() == 1 ? text.at(0).toUpper() : QChar();
    for (QMenu *m : std::as_const(m_topMenus)) {
        const QChar letter = unmarkedTitleLetter(m);
        QAction *title = m->menuAction();
        if (letter.isNull() || (key->key() != letter.unicode() && typed != letter)
            || !bar->actions().contains(title) || !title->isVisible() || !title->isEnabled())
            continue;
        bar->setActiveAction(title);
        // As a marked title's key does, the menu opens on its first item that can be chosen.
        if (m->isVisible()) {
            const bool disabledToo =
                m->style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, m);
            for (QAction *a : m->actions()) {
                if (a->isVisible() && !a->isSeparator() && (a->isEnabled() || disabledToo)) {
                    m->setActiveAction(a);
                    break;
                }
            }
        }
        return true;
    }
    return false;
}

PasteContext MainMenuBar::pasteContext(const QWidget *focus) const
{
    PasteContext paste;
    const Entry *e = entry(QStringLiteral("EditPaste"));
    paste.menusPaste = e && e->command && e->action->isEnabled();
    const auto rule = m_fieldPaste.find(focus);
    if (rule != m_fieldPaste.end())
        paste.fieldTakes = rule->second;
    return paste;
}

MainMenuBar::Entry *MainMenuBar::commandFor(const QKeyEvent *key) const
{
    if (key->key() == 0 || key->key() == Qt::Key_unknown)
        return nullptr;
    const QKeySequence keys = keysOf(key);
    for (const auto &e : m_entries) {
        if (e->command && !e->action->shortcut().isEmpty() && e->action->shortcut() == keys)
            return e.get();
    }
    return nullptr;
}

MainMenuBar::Entry *MainMenuBar::editingAliasFor(const QKeyEvent *key) const
{
    // The platform's other keys for the editing items (Ctrl+Shift+Z for Redo, Shift+Insert for
    // Paste, Ctrl+Insert for Copy, Shift+Delete for Cut on Linux desktops).
    static const std::pair<QKeySequence::StandardKey, const char *> aliases[] = {
        {QKeySequence::Undo, "EditUndo"},   {QKeySequence::Redo, "EditRedo"},
        {QKeySequence::Cut, "EditCut"},     {QKeySequence::Copy, "EditCopy"},
        {QKeySequence::Paste, "EditPaste"},
    };
    for (const auto &[keys, name] : aliases) {
        if (!key->matches(keys))
            continue;
        Entry *e = const_cast<MainMenuBar *>(this)->entry(QLatin1String(name));
        return e && e->command ? e : nullptr;
    }
    return nullptr;
}

bool MainMenuBar::shownIn(const Entry &e, const QWidget *window) const
{
    if (!window)
        return false;
    if (window->actions().contains(e.action))
        return true;
    const QList<QMenuBar *> bars = window->findChildren<QMenuBar *>();
    for (const QMenuBar *bar : bars) {
        for (const QMenu *m : m_topMenus) {
            if (bar->actions().contains(m->menuAction()))
                return true;
        }
    }
    return false;
}

bool MainMenuBar::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        return shortcutOverride(watched, static_cast<QKeyEvent *>(event));
    case QEvent::KeyPress:
        return keyPress(watched, static_cast<QKeyEvent *>(event));
    default:
        return false;
    }
}

bool MainMenuBar::shortcutOverride(QObject *receiver, QKeyEvent *key)
{
    // The override travels from the focus up to its window; the focus decides for all of them.
    QWidget *focus = QApplication::focusWidget();
    auto *to = qobject_cast<QWidget *>(receiver);
    if (!focus || !to || isMenuFocus(focus) || (to != focus && !to->isAncestorOf(focus)))
        return false;
    Entry *e = commandFor(key);
    Entry *alias = e ? nullptr : editingAliasFor(key);
    // Where the menus are not shown, the keys are the control's own.
    if ((!e && !alias) || !shownIn(e ? *e : *alias, focus->window()))
        return false;
    // The shortcut acts on the items as they are now, whatever has not been brought up to date.
    if (to == focus)
        refresh();
    if (fieldKeepsKey(TextHolder::of(focus), e ? e->name : alias->name, pasteContext(focus)))
        return false;
    if (e) {
        key->ignore(); // nobody claims it: the shortcut goes off
        return true;
    }
    // No shortcut of the menus has this key: claim it, and run the item when it comes.
    key->accept();
    return true;
}

bool MainMenuBar::keyPress(QObject *receiver, QKeyEvent *key)
{
    auto *to = qobject_cast<QWidget *>(receiver);
    if (!to)
        return false;
    // A key that nothing took as a shortcut (another control's mnemonic goes first) and that
    // names a title opens that menu.
    if (openTitleByLetter(to, key))
        return true;
    QWidget *focus = QApplication::focusWidget();
    // Alt and a letter never type into a text field, whatever window or sheet it is in and
    // whether or not a menu has the letter.
    if (to == focus && typesWithAlt(key) && TextHolder::of(focus).editable())
        return true;
    if (to == focus && !isMenuFocus(focus)) {
        Entry *e = commandFor(key);
        Entry *alias = e ? nullptr : editingAliasFor(key);
        if ((e || alias) && shownIn(e ? *e : *alias, focus->window())) {
            if (fieldKeepsKey(TextHolder::of(focus), e ? e->name : alias->name,
                              pasteContext(focus)))
                return false;
            if (alias) {
                if (alias->action->isEnabled())
                    alias->action->trigger();
                return true;
            }
            // A shortcut of the menus comes here only when its item is off: then the key does
            // nothing, and the control's own key of the same name does not run in its place.
            return true;
        }
    }
    // The quit item's shortcut reaches its item through the menus where they are shown; every
    // other window of the program gets it here. A modal dialog answers first, and no quit may
    // start from inside one (a save prompt of a quit under way, say).
    Entry *quit = commandFor(key);
    if (!quit || quit->action->menuRole() != QAction::QuitRole || key->isAutoRepeat())
        return false;
    QWidget *window = to->window();
    if (window->isModal() || isMenuFocus(to) || shownIn(*quit, window))
        return false;
    dispatch(quit->name);
    return true;
}

std::vector<MainMenuBar::Link> MainMenuBar::context() const
{
    std::vector<Link> chain;
    if (QWidget *front = QApplication::activeWindow()) {
        QWidget *w = QApplication::focusWidget();
        if (w && isMenuFocus(w))
            w = m_lastFocus;
        if (w && w->window() == front) {
            for (; w && w != front; w = w->parentWidget()) {
                if (m_targets.count(w))
                    chain.push_back({w, false});
            }
        }
        for (const QPointer<QWidget> &c : m_wholeWindow) {
            if (!c || c->window() != front || !m_targets.count(c.data()))
                continue;
            const bool onFocusPath = std::any_of(
                chain.begin(), chain.end(), [&c](const Link &l) { return l.owner == c.data(); });
            if (!onFocusPath)
                chain.push_back({c.data(), false});
        }
        if (m_targets.count(front))
            chain.push_back({front, false});
    }
    chain.push_back({nullptr, true});
    return chain;
}

const MenuHandlerTarget *MainMenuBar::target(const Link &link) const
{
    if (link.isApplication)
        return &m_application;
    if (!link.owner)
        return nullptr;
    const auto it = m_targets.find(link.owner.data());
    return it == m_targets.end() ? nullptr : it->second.get();
}

bool MainMenuBar::isServed(const std::vector<Link> &chain, const Entry &e) const
{
    if (e.action->menuRole() == QAction::QuitRole)
        return true; // the quit item has an action of its own
    for (const Link &link : chain) {
        const MenuHandlerTarget *t = target(link);
        if (t && t->hasMenuHandler(e.name))
            return true;
    }
    return false;
}

bool MainMenuBar::dispatch(const QString &itemName)
{
    Entry *e = entry(itemName);
    if (!e || !e->command)
        return false;

    bool handled = false;
    for (const Link &link : context()) {
        const MenuHandlerTarget *t = target(link);
        // A copy, so a handler that closes and destroys its own window runs to its end.
        const MenuHandlerTarget::Handler handler =
            t ? t->menuHandler(itemName) : MenuHandlerTarget::Handler();
        if (!handler)
            continue;
        try {
            handled = handler();
        } catch (const std::exception &ex) {
            qWarning("Menu command %s failed: %s", qPrintable(itemName), ex.what());
            handled = true; // it ran; offering it to anyone else would do the command twice
        } catch (...) {
            qWarning("Menu command %s failed", qPrintable(itemName));
            handled = true;
        }
        if (handled)
            break;
    }

    if (!handled && e->action->menuRole() == QAction::QuitRole) {
        closeAllWindowsAndQuit();
        handled = true;
    }

    // A command is the usual way state changes; shortcuts must see the result at once.
    refresh();
    return handled;
}

void MainMenuBar::setShownEnabled(Entry &e, bool enabled)
{
    m_showing = true;
    e.action->setEnabled(enabled);
    m_showing = false;
}

void MainMenuBar::showEnabled(Entry &e)
{
    setShownEnabled(e, e.enabled && e.served);
}

void MainMenuBar::noteEnabledWritten(Entry &e, bool enabled)
{
    if (m_showing)
        return;
    e.enabled = enabled;
    // Outside an update the written state shows at once, still never on an item nobody serves.
    // (Writing false to such an item is a no-op for QAction and so goes unnoticed here; the
    // item shows disabled either way.)
    if (!m_refreshing)
        showEnabled(e);
}

void MainMenuBar::refresh()
{
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;

    const auto sameOwner = [](const Link &a, const Link &b) {
        return a.isApplication == b.isApplication && a.owner == b.owner;
    };

    // A hook that asks for another update gets one more pass, never an endless loop.
    for (int pass = 0; pass < 3; ++pass) {
        m_refreshAgain = false;
        const std::vector<Link> chain = context();

        for (const auto &e : m_entries) {
            if (!e->command)
                continue;
            e->served = isServed(chain, *e);
            if (e->autoEnable)
                e->enabled = e->served;
            // The hooks start from what was last written, not from what was shown.
            setShownEnabled(*e, e->enabled);
            // What a window or control that is out of the context wrote shows no more.
            if (e->writer && std::none_of(chain.begin(), chain.end(), [&](const Link &l) {
                    return sameOwner(l, *e->writer);
                })) {
                e->action->setText(e->caption);
                if (e->action->isCheckable())
                    e->action->setChecked(false);
                e->writer.reset();
            }
        }

        // Application first, then the front window, then its controls from the outside in.
        std::vector<std::pair<Link, MenuHandlerTarget::EnableHook>> hooks;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const MenuHandlerTarget *t = target(*it);
            if (t && t->enableMenuItems())
                hooks.emplace_back(*it, t->enableMenuItems());
        }
        std::vector<std::pair<QString, bool>> before(m_entries.size());
        for (const auto &[owner, hook] : hooks) {
            for (size_t i = 0; i < m_entries.size(); ++i)
                before[i] = {m_entries[i]->action->text(), m_entries[i]->action->isChecked()};
            try {
                hook(*this);
            } catch (const std::exception &ex) {
                qWarning("Updating the menus failed: %s", ex.what());
            } catch (...) {
                qWarning("Updating the menus failed");
            }
            for (size_t i = 0; i < m_entries.size(); ++i) {
                Entry &e = *m_entries[i];
                if (e.command
                    && (e.action->text() != before[i].first
                        || e.action->isChecked() != before[i].second))
                    e.writer = owner;
            }
        }

        for (const auto &e : m_entries) {
            if (e->command)
                showEnabled(*e);
        }
        if (!m_refreshAgain)
            break;
    }

    m_refreshing = false;
}

void MainMenuBar::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshScheduled = false;
            refresh();
        },
        Qt::QueuedConnection);
}

QString MainMenuBar::escapedCaption(const QString &caption)
{
    QString text = caption;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

void MainMenuBar::setCaption(QAction *item, const QString &caption)
{
    if (item)
        item->setText(escapedCaption(caption));
}

bool MainMenuBar::closeAllWindowsAndQuit()
{
    // A modal box is open: it waits for its user, often with its caller's work on the stack (a
    // window asking whether to save before it closes). Nothing may close under it, and quitting
    // would answer it for the user; it comes forward, and Quit can be chosen again once it has
    // been answered.
    if (QWidget *box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
        return false;
    }

    // Boxes and sheets that belong to a window go with it; only windows of their own are closed.
    const auto isUserWindow = [](const QWidget *w) {
        const Qt::WindowType type = w->windowType();
        return w->isWindow() && w->isVisible() && !w->parentWidget() && type != Qt::Popup
            && type != Qt::ToolTip && type != Qt::Desktop;
    };

    QList<QPointer<QWidget>> windows;
    QWidget *front = QApplication::activeWindow();
    while (front && front->parentWidget())
        front = front->parentWidget()->window();
    if (front && isUserWindow(front))
        windows.append(front);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != front && isUserWindow(w))
            windows.append(w);
    }

    for (const QPointer<QWidget> &w : windows) {
        if (!w || !w->isVisible())
            continue; // went with a window closed before it
        if (!w->close())
            return false;
    }
    QCoreApplication::quit();
    return true;
}
