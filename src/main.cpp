#include "app/AppCore.h"
#include "app/UserDefaults.h"
#include "editor/EditorScratchWindow.h"
#include "menus/MainMenuBar.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Flexigraph"));
    QApplication::setOrganizationName(QStringLiteral("Flexigraph"));

    // The preference store and its defaults come before the first curve, which reads its units
    // from it.
    AppCore core;
    AppCore::Register(&core);
    core.SetUpPreferences(UserDefaults::standardUserDefaults());

    MainMenuBar menus;
    EditorScratchWindow window(menus);
    window.show();
    const int result = app.exec();
    AppCore::Register(nullptr);
    return result;
}
