#pragma once
// The application object of the document window's tests: a menu bar and a preference store of
// its own, the window list swept by the windows' Closing flags as the application sweeps it, and
// a console that reports itself connected when a test says so. The console services record what
// the window asked of them: the connect and export sheets (by the window they were asked for, with
// the curve's number and label at that moment) and the disconnects.

#include "core/AppCore.h"
#include "core/FileTypes.h"
#include "core/UserDefaults.h"
#include "document/winCurveEditor.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "model/cCurve.h"

#include <QApplication>
#include <QPair>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class DocumentTestApp : public AppCore
{
public:
    DocumentTestApp() { AppCore::Register(this); }
    ~DocumentTestApp() override
    {
        delete bar;
        AppCore::Register(nullptr);
    }

    // Call from initTestCase: file types, a private preference store in dir, the menu bar.
    void setUp(const QTemporaryDir &dir)
    {
        FileTypes::_Initialize();
        SetUpPreferences(std::make_shared<UserDefaults>(dir.filePath(QStringLiteral("prefs.ini"))));
        bar = new MainMenuBar;
    }

    MainMenuBar *bar = nullptr;
    bool connected = false;
    QString remoteAddress;
    // The windows the connect sheet was asked for, in order.
    QList<QPointer<QWidget>> connectSheetParents;
    // The windows an export sheet was asked for, in order, and the number and label their curve
    // had when it was asked.
    QList<QPointer<winCurveEditor>> exportSheetWindows;
    QList<QPair<qint64, QString>> exportSheetCurves;
    int disconnectCalls = 0;

    void clearCalls()
    {
        connectSheetParents.clear();
        exportSheetWindows.clear();
        exportSheetCurves.clear();
        disconnectCalls = 0;
    }

    MainMenuBar *MenuBar() const override { return bar; }
    void RemoveClosingWindows() override
    {
        windows.removeIf([](const QPointer<winCurveEditor> &w) { return !w || w->Closing; });
    }
    bool ConsoleIsConnected() const override { return connected; }
    QString ConsoleRemoteAddress() const override { return remoteAddress; }
    void ShowConnectSheet(QWidget *parent) override { connectSheetParents.append(parent); }
    void OpenExportSheet(winCurveEditor *window) override
    {
        exportSheetWindows.append(window);
        if (window)
            exportSheetCurves.append({window->editor()->curve->id, window->editor()->curve->label});
    }
    void ConsoleDisconnect() override { ++disconnectCalls; }

    // A new document window, shown and active, its editor painted once (so a drag can map the
    // mouse) at a backing scale of 1.
    winCurveEditor *openWindow()
    {
        auto *w = new winCurveEditor;
        w->editor()->setBackingScaleForTesting(1.0);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the document window did not become active");
        w->editor()->repaint();
        return w;
    }

    // Deletes every document window still there, without prompts.
    void closeAll()
    {
        // Deleting a window takes its pop-ups with it: collect first, then delete what is left.
        QList<QPointer<winCurveEditor>> open;
        for (QWidget *t : QApplication::topLevelWidgets()) {
            if (auto *w = qobject_cast<winCurveEditor *>(t))
                open.append(w);
        }
        for (const QPointer<winCurveEditor> &w : open)
            delete w.data();
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
