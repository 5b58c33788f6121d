#pragma once
// The application object for the tests of the application floor: made by the program's own
// start-up, with a private preference store, no splash and no update check, so a test sees the
// program as it runs without touching the user's preferences or the network.
//
//   FLEX_APP_TEST_MAIN(tst_Something)   // in place of QTEST_MAIN

#include "app/FlexApp.h"
#include "core/UserDefaults.h"
#include "windows/winOpenMultiple.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

// The file of the private preference store.
inline QString &testPreferencesFile()
{
    static QString file;
    return file;
}

inline FlexApp *flexApp()
{
    return dynamic_cast<FlexApp *>(App());
}

// Deletes every window (not the menus, which belong to the menu bar), then lets the application
// tidy its lists. A window may take others with it, so each is looked at again before it goes.
inline void deleteAllWindows()
{
    QList<QPointer<QWidget>> tops;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowType() != Qt::Popup)
            tops.append(w);
    }
    for (const QPointer<QWidget> &w : std::as_const(tops))
        delete w.data();
    if (AppCore *app = App())
        app->RemoveClosingWindows();
}

// The window that picks a collection's curves, while it is up.
inline winOpenMultiple *shownPicker()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *pick = qobject_cast<winOpenMultiple *>(w);
        if (pick && pick->isVisible() && !pick->isClosed())
            return pick;
    }
    return nullptr;
}

#define FLEX_APP_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                                         \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        qputenv("FLEXIGRAPH_NO_SPLASH", "1");                                                      \
        qputenv("FLEXIGRAPH_NO_UPDATE_CHECK", "1");                                                \
        QTemporaryDir prefsDir;                                                                    \
        std::unique_ptr<FlexApp> app = FlexApp::_EarlyStartup(argc, argv);                         \
        const QString ini = prefsDir.filePath(QStringLiteral("prefs.ini"));                        \
        testPreferencesFile() = ini;                                                               \
        app->preferenceStore = [ini] { return std::make_shared<UserDefaults>(ini); };              \
        /* A port nobody listens on: a check that runs anyway stays on this machine. */            \
        app->updateFeedURL = QStringLiteral("http://127.0.0.1:9/appcast/flexigraph.xml");          \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
