#include "app/FlexApp.h"

#include "core/UserDefaults.h"
#include "document/winCurveEditor.h"
#include "menus/MainMenuBar.h"

FlexApp::FlexApp(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Flexigraph"));
    setOrganizationName(QStringLiteral("Flexigraph"));
    AppCore::Register(this);
}

FlexApp::~FlexApp()
{
    menus.reset();
    AppCore::Register(nullptr);
}

void FlexApp::Event_Open()
{
    // The preference store and its defaults come before the first curve, which reads its units
    // from it.
    SetUpPreferences(UserDefaults::standardUserDefaults());
    menus = std::make_unique<MainMenuBar>();
    (new winCurveEditor)->show(); // deletes itself when it closes
}
