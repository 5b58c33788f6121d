#pragma once

#include <QHash>
#include <QString>

#include <functional>

class MainMenuBar;

// The menu commands one object answers: a window, a control inside a window, or the
// application. Handlers are bound by item name; a handler returns true when it carried the
// command out, false to let the next target in line have it. The enabling hook sets the
// enabled state, check marks and captions of the items its owner cares about; it runs
// every time the menu bar brings its items up to date while the owner is in the current
// context (see MainMenuBar).
class MenuHandlerTarget
{
public:
    using Handler = std::function<bool()>;
    using EnableHook = std::function<void(MainMenuBar &)>;

    // Binds handler to the item named itemName; a second binding of the same name replaces
    // the first.
    void addMenuHandler(const QString &itemName, Handler handler);
    bool hasMenuHandler(const QString &itemName) const;
    Handler menuHandler(const QString &itemName) const;

    void setEnableMenuItems(EnableHook hook);
    const EnableHook &enableMenuItems() const { return m_enable; }

private:
    QHash<QString, Handler> m_handlers;
    EnableHook m_enable;
};
