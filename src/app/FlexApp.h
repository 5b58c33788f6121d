#pragma once
// The application object: the QApplication of Flexigraph and the services the lower floors reach
// through App().

#include "core/AppCore.h"

#include <QApplication>

#include <memory>

class MainMenuBar;

class FlexApp : public QApplication, public AppCore
{
public:
    FlexApp(int &argc, char **argv);
    ~FlexApp() override;

    // Writes the preference defaults and opens the first window.
    void Event_Open();

    MainMenuBar *MenuBar() const override { return menus.get(); }

private:
    std::unique_ptr<MainMenuBar> menus;
};
