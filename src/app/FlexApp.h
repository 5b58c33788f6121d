#pragma once
// FlexApp: the application object. The one QApplication of the program and the AppCore the lower
// floors reach through App(): it owns the menu bar, the console connection and the updater, keeps
// the document windows in step with the console, opens curve files and collections, and answers
// the application's own menu commands.
//
// Start-up, before the event loop (_EarlyStartup): the file types are defined, the application
// object is made, its menu bar is made and attached, the object is registered (from here App()
// returns it), and the application's menu handlers are bound by item name. Then, in the event
// loop (Run): the open event (updater, window tabbing, preference defaults, console connection,
// splash), then the files named on the command line, or else one new document window; only then
// does the updater's background check start. The command line's files open as a later launch's
// do (Event_LaunchedAgain), as the first launch.
// The program ends when its last window closes, but not while that start-up is still running, nor
// while a later launch waits to be opened. Quit closes the windows one at a time through their
// own questions (QuitApplication). Whichever way it ends, it stops taking launches first, in the
// same step (event): a launch it answered before opens, and the program goes on with it; a later
// one finds nobody and starts a program of its own.
//
// Environment switches for tests and scripts: FLEXIGRAPH_NO_SPLASH=1 skips the splash,
// FLEXIGRAPH_NO_UPDATE_CHECK=1 skips the background update check.

#include "core/AppCore.h"
#include "model/Json.h"

#include <QApplication>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class LaunchHandover;
class MainMenuBar;
class QTimer;
class Updater;
class cCurve;

class FlexApp : public QApplication, public AppCore
{
    Q_OBJECT

public:
    // The start-up before the event loop, in its fixed order; the caller runs the result.
    static std::unique_ptr<FlexApp> _EarlyStartup(int &argc, char **argv);
    static void _InitFileTypes();

    // Makes the application object, attaches its menu bar and registers it.
    FlexApp(int &argc, char **argv);
    ~FlexApp() override;

    // Binds the application's menu handlers and enabling hook by item name.
    void _ApplicationAddMenuHandlers();

    // The files named on a command line (everything QApplication did not take for itself): an
    // empty argument names no file, and is skipped with a line on stderr.
    static QStringList commandLineFiles(const QStringList &arguments);

    // Runs the event loop; its first work is StartUp with the files named on the command line,
    // or with the files given.
    int Run();
    int Run(const QStringList &files);
    // The open event, then the files as the first launch (each in order through
    // Event_OpenDocument, as far as nothing asks the user to choose first: the rest opens once
    // the open-multiple window or the question is done) or, with none, a new document window
    // (Event_NewDocument). Quitting on the last window's close starts only after it; when it
    // leaves no window open, the program ends.
    void StartUp(const QStringList &files);
    bool startingUp() const { return m_startingUp; }

    // --- Events ---------------------------------------------------------------------------------
    void Event_Open();
    void Event_EnableMenuItems();
    void Event_OpenDocument(const QString &path);
    void Event_NewDocument();
    // The program is quitting: the preference store is synchronised.
    void Event_Close();

    // --- The application's menu handlers ----------------------------------------------------------
    bool _FileNewCurve_Action();
    bool _ConsoleDisconnect_Action();
    bool _ConsoleConnectToConsole_Action();
    bool _HelpDocs_Action();
    bool _AboutFlexigraph_Action();
    bool _CheckForUpdates_Action();
    bool _FileOpenCurve_Action();
    bool _FilePreferences_Action();
    // Quit: see QuitApplication.
    bool _FileQuit_Action();

    // Closes every window through its own close handling, one at a time (the front window first,
    // then the document windows in order, then the others), and quits only when all of them
    // closed; a window that stays open (its prompt's Cancel) ends the quit. While a question is
    // open (a window's save prompt, any message or dialog that waits for the user) nothing is
    // closed under it: the quit waits for its answer and then goes on, unless the answer kept a
    // window that was being closed open. Files a later launch handed over meanwhile open once
    // the windows are closed, and the program goes on with them. True when the program quits now.
    bool QuitApplication();
    bool quitting() const { return m_quitting; }

    // --- One running program per user and display ------------------------------------------------
    // A launch while Flexigraph already runs for this user on this display hands its files (none:
    // it wants a new window) to that program, and this process then ends with the status given:
    // 0 once the running program has them, 1 when it did not take them in time (see
    // LaunchHandover::handOver; a launch that reached the running program never runs a second
    // one). Otherwise nothing: this process runs, and becomes the one that later launches reach
    // when it can.
    std::optional<int> _HandToRunningProgram(const QStringList &files);
    // A later launch, waiting to be opened: its files open one by one as the files the system
    // hands over do (Event_OpenDocument), after the user agreed when there are more than the
    // open-multiple window opens without asking; a launch without files gets a new document
    // window. Launches open in the order they came, and never inside something that waits for
    // the user: while start-up runs, a question is up (its asker waits for the answer, or it
    // blocks every window), or a quit is under way, they wait, and open once it is over. A sheet
    // that lets the other windows work (connect, export) holds only a launch of the file its own
    // window shows. What holds a launch comes forward as the launch arrives, so the user sees why
    // nothing opens yet. The program does not end on its own while one waits.
    void Event_LaunchedAgain(const QStringList &absolutePaths);
    // Where later launches reach this program; none until _HandToRunningProgram made it listen.
    LaunchHandover *launchHandover() const { return m_launches; }

    // --- The console state in every document window ---------------------------------------------
    void ConsoleConnected();
    void RemoveClosingWindows() override;
    void ConsoleDisconnected();
    void ConsoleStateChanged();

    // --- Collections and opening files ----------------------------------------------------------
    // A collection object of the curves, in order; null entries are skipped.
    Json::Object CreateFileStructure(const QList<std::shared_ptr<cCurve>> &curves) const;
    // The curves of a collection object. Shows the newer-version or damaged-array message and
    // gives an empty list for those; says how many entries could not be read when some could
    // not; gives an empty list without a word for an object of another kind. Nothing for an
    // object that is not a collection file at all (a member missing or of the wrong kind): the
    // caller says so in its own words.
    std::optional<QList<std::shared_ptr<cCurve>>> LoadFileStructure(const QJsonObject &j);
    // Opens the curve file at `path` (see FlexApp.cpp); true when a window was brought forward,
    // filled with a curve of the file, or the open-multiple window was shown.
    bool OpenFile(const QString &path);

    // --- AppCore services -------------------------------------------------------------------------
    MainMenuBar *MenuBar() const override;
    bool ConsoleIsConnected() const override;
    QString ConsoleRemoteAddress() const override;
    void ConsoleDisconnect() override;
    void ShowConnectSheet(QWidget *parent) override;
    void OpenExportSheet(winCurveEditor *window) override;
    bool OpenCollectionCurve(const QString &curveJsonText, const QString &filePath,
                             bool asCopy) override;
    int OpenCollectionCurves(const QStringList &curveJsonTexts, const QString &filePath,
                             bool asCopy, const QList<qsizetype> &positions = {},
                             const QByteArray &readDigest = {}) override;

    // The updater; made by the open event.
    Updater *sparkle = nullptr;

    // Where the open event takes the preference store from; the user's own store unless set
    // (tests give a private one).
    std::function<std::shared_ptr<UserDefaults>()> preferenceStore;
    // The feed the updater reads.
    QString updateFeedURL;

    // Called with the name of each start-up step as it begins ("FileTypes", "MenuBar",
    // "Register", "MenuHandlers", "Updater", "WindowTabbing", "Preferences", "Console", "Splash",
    // "Documents"), for those who need to watch the order.
    static std::function<void(const char *step)> startupObserver;

protected:
    // The program's one way out: see the class comment.
    bool event(QEvent *e) override;

private:
    static void step(const char *name);
    // Quitting on the last window's close: only once start-up is over and no launch waits.
    void applyQuitRule();
    // With start-up over and no launch waiting, a program without a window ends: nothing is left
    // to do, and the user has no way to end it.
    void endIfNothingOpen();
    bool launchesMustWait() const;
    // A question is up: its asker waits in a loop of its own, or it blocks every window.
    bool questionIsUp() const;
    // The sheet open on a window that shows the file the next launch opens first, if any.
    QWidget *sheetBeforeNextLaunch() const;
    // The question that shows, if any: the box or window a question waits in.
    QWidget *shownQuestion() const;
    // Brings forward what keeps the launches waiting, when the user can see it.
    void showWhatHoldsLaunches();
    // The timer's step: one step of the launches waiting, when nothing holds them.
    void openWaitingLaunch();
    // One step of the first launch waiting: a question, a file or a new window.
    void openNextLaunchStep();
    bool continueQuit();
    void endQuit();
    // Whether the event loop runs inside another one: some caller waits for a dialog's answer.
    bool insideNestedLoop() const;
    void noteWindowsAskingToClose();
    // Repaints every editor, in the document windows and the open-multiple preview.
    void RepaintEditors();

    mutable std::unique_ptr<MainMenuBar> m_menuBar;
    bool m_startingUp = false;
    bool m_checkAfterStartUp = false; // the open event's update check waits for the windows
    bool m_running = false;           // inside Run(): quitting has an event loop to end
    bool m_quitting = false; // a quit walk is under way, closing windows or waiting for an answer
    QPointer<QWidget> m_quitFront; // the window in front when Quit was chosen
    // Windows whose close question was open while the quit waited: one still open after its
    // answer was kept open by the user, and the quit ends.
    QList<QPointer<winCurveEditor>> m_quitAsking;
    QMetaObject::Connection m_quitWatch;
    LaunchHandover *m_launches = nullptr;
    struct WaitingLaunch
    {
        QStringList paths;        // those not opened yet
        bool asked = false;       // the user was asked about opening this many at once
        bool commandLine = false; // start-up's own files
    };
    QList<WaitingLaunch> m_waitingLaunches; // oldest first
    QTimer *m_launchStep = nullptr;
    bool m_openingLaunch = false;
    bool m_quitOnLastClose = false; // start-up is over
};
