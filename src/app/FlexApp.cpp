#include "app/FlexApp.h"

#include "core/UserDefaults.h"
#include "editor/EditorScratchWindow.h"
#include "menus/MainMenuBar.h"

FlexApp::FlexApp(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Flexigraph"));
    setOrganizationName(QStringLiteral("Flexigraph"));
    AppCore::Register(this);
}

FlexApp::~FlexApp()
{
    window.reset();
    menus.reset();
    AppCore::Register(nullptr);
}

void FlexApp::Event_Open()
{
    // The preference store and its defaults come before the first curve, which reads its units
    // from it.
    SetUpPreferences(UserDefaults::standardUserDefaults());
    menus = std::make_unique<MainMenuBar>();
    window = std::make_unique<EditorScratchWindow>(*menus);
    window->show();
}
