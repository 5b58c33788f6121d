#pragma once
// The items of the application's menu bar that code outside the document windows reaches by name:
// the application's enabling hook uses ConsoleDisconnect, CheckForUpdates and FileNewCurve, an
// editor's hook EditUndo and EditRedo. Each looks its item up afresh on every call, anywhere in
// the menus; null when there is no application object or it has no menu bar yet.

class QAction;

namespace AppMenu {

QAction *ConsoleDisconnect();
QAction *EditRedo();
QAction *EditUndo();
QAction *CheckForUpdates();
QAction *FileNewCurve();

} // namespace AppMenu
