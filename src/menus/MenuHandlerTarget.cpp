/*
 * Keeps one owner's menu handlers by item name and its one enabling hook, for MainMenuBar to look
 * up and run.
 */
#include "menus/MenuHandlerTarget.h"

#include <utility>

void MenuHandlerTarget::addMenuHandler(const QString &itemName, Handler handler)
{
    m_handlers.insert(itemName, std::move(handler));
}

bool MenuHandlerTarget::hasMenuHandler(const QString &itemName) const
{
    const auto it = m_handlers.constFind(itemName);
    // A name bound to an empty function counts as unserved.
    return it != m_handlers.constEnd() && bool(it.value());
}

MenuHandlerTarget::Handler MenuHandlerTarget::menuHandler(const QString &itemName) const
{
    return m_handlers.value(itemName);
}

void MenuHandlerTarget::setEnableMenuItems(EnableHook hook)
{
    m_enable = std::move(hook);
}
