/*
 * Finds the menu bar's actions by fixed names, with each accessor a lookup of its own name.
 */
#include "app/AppMenu.h"

#include "core/AppCore.h"
#include "menus/MainMenuBar.h"

#include <QAction>

namespace AppMenu {

namespace {

// Null when no application is registered or it has no menu bar; otherwise whatever item finds for
// the name.
QAction *lookup(const char *name)
{
    const AppCore *app = App();
    MainMenuBar *bar = app ? app->MenuBar() : nullptr;
    return bar ? bar->item(QLatin1String(name)) : nullptr;
}

} // namespace

QAction *ConsoleDisconnect()
{
    return lookup("ConsoleDisconnect");
}

QAction *EditRedo()
{
    return lookup("EditRedo");
}

QAction *EditUndo()
{
    return lookup("EditUndo");
}

QAction *CheckForUpdates()
{
    return lookup("CheckForUpdates");
}

QAction *FileNewCurve()
{
    return lookup("FileNewCurve");
}

} // namespace AppMenu
