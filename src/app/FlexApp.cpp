#include "app/FlexApp.h"

#include "app/AppMenu.h"
#include "app/LaunchHandover.h"
#include "app/PlatformLayers.h"
#include "app/Updater.h"
#include "console/ConnectConsole.h"
#include "console/ConsoleConnection.h"
#include "console/winCurveExportEOS.h"
#include "core/FileTypes.h"
#include "core/UserDefaults.h"
#include "document/CollectionContent.h"
#include "document/winCurveEditor.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "model/Collection.h"
#include "model/CurveFile.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "prefs/winPrefs.h"
#include "ui/Dialogs.h"
#include "windows/winAbout.h"
#include "windows/winDocumentation.h"
#include "windows/winOpenMultiple.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <csignal>

std::function<void(const char *)> FlexApp::startupObserver;

namespace {

bool switchedOn(const char *name)
{
    return qEnvironmentVariableIntValue(name) != 0;
}

void bringForward(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Whether the window, open and not closing, shows the file whose CurveFile::NativePath is `key`.
bool showsFile(const winCurveEditor *w, const QString &key)
{
    return w && !w->Closing && !w->File.isEmpty() && CurveFile::NativePath(w->File) == key;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Start-up

void FlexApp::step(const char *name)
{
    if (startupObserver)
        startupObserver(name);
}

void FlexApp::_InitFileTypes()
{
    step("FileTypes");
    FileTypes::_Initialize();
}

std::unique_ptr<FlexApp> FlexApp::_EarlyStartup(int &argc, char **argv)
{
    // A file-size limit fails a write like a full disk, and the save says so; the signal that
    // comes with it would otherwise end the program with every window's unsaved work.
    std::signal(SIGXFSZ, SIG_IGN);
    // Qt 6 draws at the screen's backing scale everywhere; the rounding is left to the screen so
    // fractional scales stay sharp.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    _InitFileTypes();
    auto app = std::make_unique<FlexApp>(argc, argv);
    app->_ApplicationAddMenuHandlers();
    return app;
}

FlexApp::FlexApp(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Flexigraph"));
    setOrganizationName(QStringLiteral("Flexigraph"));
    setApplicationVersion(QLatin1String(FLEXIGRAPH_VERSION));
    setDesktopFileName(QLatin1String(FileTypes::ApplicationIdentifier));
    // Until start-up has opened its first window, closing a window (the splash, a message) must
    // not end the program; StartUp turns this on when it is done.
    setQuitOnLastWindowClosed(false);
    connect(this, &QCoreApplication::aboutToQuit, this, &FlexApp::Event_Close);
    m_launchStep = new QTimer(this);
    m_launchStep->setSingleShot(true);
    connect(m_launchStep, &QTimer::timeout, this, &FlexApp::openWaitingLaunch);

    step("MenuBar");
    MenuBar();
    step("Register");
    AppCore::Register(this);
}

FlexApp::~FlexApp()
{
    // No later launch reaches a program that is ending.
    delete m_launches;
    m_launches = nullptr;

    // The windows go first, while the application they call on is still whole. The menus are
    // the menu bar's and go with it.
    QList<QPointer<QWidget>> tops;
    for (QWidget *w : topLevelWidgets()) {
        if (w->windowType() != Qt::Popup)
            tops.append(w);
    }
    for (const QPointer<QWidget> &w : std::as_const(tops))
        delete w.data();

    // Dropped in the order the state was declared: the console first, the store last.
    if (console) {
        QObject::disconnect(console, nullptr, this, nullptr);
        delete console;
        console = nullptr;
    }
    windows.clear();
    connectWindow = nullptr;
    exportWindows.clear();
    delete sparkle;
    sparkle = nullptr;
    AppCore::Register(nullptr);
    m_menuBar.reset();
    prefs.reset();
}

MainMenuBar *FlexApp::MenuBar() const
{
    // Made on the first request, which start-up makes before the object is registered; the same
    // bar for the whole run.
    if (!m_menuBar)
        m_menuBar = std::make_unique<MainMenuBar>();
    return m_menuBar.get();
}

void FlexApp::_ApplicationAddMenuHandlers()
{
    step("MenuHandlers");
    MenuHandlerTarget &t = MenuBar()->applicationHandlers();
    t.addMenuHandler(QStringLiteral("FileNewCurve"), [this] { return _FileNewCurve_Action(); });
    t.addMenuHandler(QStringLiteral("ConsoleDisconnect"),
                     [this] { return _ConsoleDisconnect_Action(); });
    t.addMenuHandler(QStringLiteral("ConsoleConnectToConsole"),
                     [this] { return _ConsoleConnectToConsole_Action(); });
    t.addMenuHandler(QStringLiteral("HelpDocs"), [this] { return _HelpDocs_Action(); });
    t.addMenuHandler(QStringLiteral("AboutFlexigraph"),
                     [this] { return _AboutFlexigraph_Action(); });
    t.addMenuHandler(QStringLiteral("CheckForUpdates"),
                     [this] { return _CheckForUpdates_Action(); });
    t.addMenuHandler(QStringLiteral("FileOpenCurve"), [this] { return _FileOpenCurve_Action(); });
    t.addMenuHandler(QStringLiteral("FilePreferences"),
                     [this] { return _FilePreferences_Action(); });
    // The menu bar's own quit closes windows it knows nothing about; this one knows which of
    // them is asking its user a question.
    t.addMenuHandler(QStringLiteral("FileQuit"), [this] { return _FileQuit_Action(); });
    t.setEnableMenuItems([this](MainMenuBar &) { Event_EnableMenuItems(); });
}

QStringList FlexApp::commandLineFiles(const QStringList &arguments)
{
    QStringList files;
    for (const QString &a : arguments) {
        if (!a.isEmpty())
            files << a;
    }
    const qsizetype skipped = arguments.size() - files.size();
    if (skipped == 1)
        qWarning("Flexigraph skips an empty argument: no file has an empty name.");
    else if (skipped > 1)
        qWarning("Flexigraph skips %lld empty arguments: no file has an empty name.",
                 static_cast<long long>(skipped));
    return files;
}

int FlexApp::Run()
{
    return Run(commandLineFiles(arguments().mid(1)));
}

int FlexApp::Run(const QStringList &files)
{
    QTimer::singleShot(0, this, [this, files] { StartUp(files); });
    m_running = true;
    const int result = exec();
    m_running = false;
    return result;
}

void FlexApp::StartUp(const QStringList &files)
{
    m_startingUp = true;
    m_quitOnLastClose = false;
    applyQuitRule();
    Event_Open();
    step("Documents");
    if (files.isEmpty()) {
        Event_NewDocument();
    } else {
        // The first launch, ahead of those that came during the splash. Opened here as far as
        // nothing asks the user to choose first: a collection's open-multiple window, one file
        // after another, so that each is offered in turn.
        m_waitingLaunches.prepend(WaitingLaunch{files, false, true});
        while (!m_waitingLaunches.isEmpty() && m_waitingLaunches.first().commandLine
               && !questionIsUp())
            openNextLaunchStep();
    }
    if (std::exchange(m_checkAfterStartUp, false) && sparkle)
        QTimer::singleShot(0, sparkle, &Updater::checkForUpdatesInBackground);
    m_startingUp = false;
    m_quitOnLastClose = true;
    applyQuitRule();
    // Launches that came meanwhile, and what start-up left, open now; the program ends only
    // after them if nothing could be opened (every file was refused).
    if (m_waitingLaunches.isEmpty())
        endIfNothingOpen();
    else
        m_launchStep->start(0);
}

bool FlexApp::event(QEvent *e)
{
    if (e->type() != QEvent::Quit)
        return QApplication::event(e);
    // Every way the program ends comes here: the last window's close, Quit's last step, a
    // start-up or a launch that left no window open. A launch answered before this moment was
    // told its files would open: they do, and the program goes on with them. From this moment
    // on nothing is answered: a later launch finds nobody and starts a program of its own.
    if (!m_waitingLaunches.isEmpty() || m_openingLaunch) {
        e->ignore();
        if (!m_launchStep->isActive())
            m_launchStep->start(0);
        return true;
    }
    if (m_launches)
        m_launches->stopListening();
    const bool handled = QApplication::event(e);
    // Something kept the program open after all: later launches reach it again.
    if (!e->isAccepted() && m_launches)
        m_launches->resumeListening();
    return handled;
}

void FlexApp::applyQuitRule()
{
    setQuitOnLastWindowClosed(m_quitOnLastClose && m_waitingLaunches.isEmpty() && !m_openingLaunch);
}

void FlexApp::endIfNothingOpen()
{
    if (!m_running || !m_quitOnLastClose || m_startingUp || !m_waitingLaunches.isEmpty())
        return;
    for (QWidget *w : topLevelWidgets()) {
        if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            return;
    }
    quit();
}

void FlexApp::Event_Open()
{
    // The updater, made once; it only reads our feed and tells the user about a newer version.
    step("Updater");
    if (!sparkle) {
        sparkle = new Updater(this);
        sparkle->feedURL =
            updateFeedURL.isEmpty() ? QLatin1String(Updater::DefaultFeedURL) : updateFeedURL;
        sparkle->automaticallyDownloadsUpdates = false;
        // Sent once start-up has opened its windows: nothing of start-up waits for the network or
        // for the user's answer to the news (the first HTTPS request alone loads the TLS backend
        // and reads the system's certificates, tens of milliseconds).
        if (!switchedOn("FLEXIGRAPH_NO_UPDATE_CHECK")) {
            if (m_startingUp)
                m_checkAfterStartUp = true;
            else
                QTimer::singleShot(0, sparkle, &Updater::checkForUpdatesInBackground);
        }
    }

    step("WindowTabbing");
    if (SystemInformation::isSierra(true))
        WindowTabbing::setAllowsAutomaticWindowTabbing(false);

    // Before any curve exists: a new curve reads its units from the store.
    step("Preferences");
    std::shared_ptr<UserDefaults> store =
        preferenceStore ? preferenceStore() : UserDefaults::standardUserDefaults();
    // A store that cannot write its file says so once; its values stay in force for this run.
    connect(store.get(), &UserDefaults::synchronizeFailed, this,
            [](const QString &message) { Dialogs::message(nullptr, message); });
    SetUpPreferences(std::move(store));

    step("Console");
    if (!console) {
        console = new ConsoleConnection(this);
        connect(console, &ConsoleConnection::ConsoleConnected, this, &FlexApp::ConsoleConnected);
        connect(console, &ConsoleConnection::ConsoleDisconnected, this,
                &FlexApp::ConsoleDisconnected);
        connect(console, &ConsoleConnection::ConsoleStateChanged, this,
                &FlexApp::ConsoleStateChanged);
    }

    step("Splash");
    if (!switchedOn("FLEXIGRAPH_NO_SPLASH")) {
        // Modal from its first show; start-up waits here until the countdown, a click or a
        // change of the active window closes it.
        winAbout *splash = winAbout::instance();
        splash->setWindowModality(Qt::ApplicationModal);
        splash->show();
        winAbout::instance()->windowCloseTimer()->setMode(1);
        splash = winAbout::instance();
        if (!splash->isClosed())
            splash->exec();
    }
}

std::optional<int> FlexApp::_HandToRunningProgram(const QStringList &files)
{
    QStringList paths;
    for (const QString &f : files)
        paths << CurveFile::NativePath(f);
    const QString socket = LaunchHandover::socketPath();
    if (socket.isEmpty()) {
        // Anywhere else another user could listen in place of this program, or block its start.
        qWarning("Flexigraph has no runtime folder of its own: later launches run on their own.");
        return std::nullopt;
    }
    if (!m_launches) {
        m_launches = new LaunchHandover(this);
        connect(m_launches, &LaunchHandover::launched, this, &FlexApp::Event_LaunchedAgain);
    }
    switch (m_launches->handOver(socket, paths)) {
    case LaunchHandover::Start::HandedOver:
        return 0;
    case LaunchHandover::Start::NotTaken:
        qWarning("Flexigraph runs already but did not take the files; they were not opened.");
        return 1;
    case LaunchHandover::Start::Refused:
        qWarning("Flexigraph runs already but refused the files (%s); they were not opened.",
                 qPrintable(LaunchHandover::describe(m_launches->refusal())));
        return 1;
    case LaunchHandover::Start::NoneLeft:
        // Each name was too long for any file, and said so; the running program was not asked.
        return 1;
    case LaunchHandover::Start::RunHere:
        break;
    }
    return std::nullopt;
}

void FlexApp::Event_LaunchedAgain(const QStringList &absolutePaths)
{
    // Never from inside the socket's signal: from the top of the event loop.
    m_waitingLaunches.append(WaitingLaunch{absolutePaths});
    applyQuitRule();
    showWhatHoldsLaunches();
    if (!m_launchStep->isActive())
        m_launchStep->start(0);
}

bool FlexApp::questionIsUp() const
{
    if (insideNestedLoop())
        return true;
    for (QWindow *w : topLevelWindows()) {
        if (w->isVisible() && w->modality() == Qt::ApplicationModal)
            return true;
    }
    return false;
}

QWidget *FlexApp::sheetBeforeNextLaunch() const
{
    if (m_waitingLaunches.isEmpty() || m_waitingLaunches.first().paths.isEmpty())
        return nullptr;
    const QString key = CurveFile::NativePath(m_waitingLaunches.first().paths.first());
    for (const QPointer<winCurveEditor> &w : std::as_const(windows)) {
        if (!showsFile(w, key))
            continue;
        for (QObject *child : w->children()) {
            auto *sheet = qobject_cast<QWidget *>(child);
            if (sheet && sheet->isWindow() && sheet->isVisible()
                && sheet->windowModality() == Qt::WindowModal)
                return sheet;
        }
    }
    return nullptr;
}

bool FlexApp::launchesMustWait() const
{
    // A question's asker waits on the stack for its answer (a nested loop), and a window that
    // blocks all others waits for the user: a launch opened under either would act on what they
    // are about, or ask a question of its own on top. A sheet that lets the other windows work
    // is no question: it holds only a launch that would open into its window, or ask there.
    return m_startingUp || m_openingLaunch || m_quitting || questionIsUp()
        || sheetBeforeNextLaunch();
}

QWidget *FlexApp::shownQuestion() const
{
    // The modal window in front, unless it is one of the sheets that let the other windows
    // work, which may have opened while the question was up.
    const auto isSheet = [this](QWidget *w) {
        if (w == connectWindow)
            return true;
        for (const QPointer<winCurveExportEOS> &sheet : exportWindows) {
            if (sheet == w)
                return true;
        }
        return false;
    };
    QWidget *front = activeModalWidget();
    if (front && !isSheet(front))
        return front;
    for (QWidget *w : topLevelWidgets()) {
        if (w->isVisible() && w->windowModality() != Qt::NonModal && !isSheet(w))
            return w;
    }
    return nullptr;
}

void FlexApp::showWhatHoldsLaunches()
{
    QWidget *holder = m_startingUp || m_openingLaunch || m_quitting || questionIsUp()
        ? shownQuestion()
        : sheetBeforeNextLaunch();
    if (!holder)
        return;
    // A sheet or a question over a window comes forward with that window.
    if (QWidget *parent = holder->parentWidget())
        parent->window()->raise();
    bringForward(holder);
}

void FlexApp::openWaitingLaunch()
{
    if (m_waitingLaunches.isEmpty())
        return;
    if (launchesMustWait()) {
        m_launchStep->start(100);
        return;
    }
    openNextLaunchStep();
    if (!m_waitingLaunches.isEmpty()) {
        m_launchStep->start(0);
        return;
    }
    applyQuitRule();
    endIfNothingOpen();
}

void FlexApp::openNextLaunchStep()
{
    // One step at a time, each from the top of the event loop, so later launches are answered
    // and the windows show while a long launch opens. Questions asked here wait for the user in
    // loops of their own, in which launches that come meanwhile append to the list.
    m_openingLaunch = true;
    if (m_waitingLaunches.first().paths.isEmpty()) {
        m_waitingLaunches.removeFirst();
        Event_NewDocument();
    } else if (!m_waitingLaunches.first().asked) {
        m_waitingLaunches.first().asked = true;
        if (!winOpenMultiple::MayOpenAtOnce(nullptr, m_waitingLaunches.first().paths.size()))
            m_waitingLaunches.removeFirst();
    } else {
        const QString path = m_waitingLaunches.first().paths.takeFirst();
        if (m_waitingLaunches.first().paths.isEmpty())
            m_waitingLaunches.removeFirst();
        Event_OpenDocument(path);
    }
    m_openingLaunch = false;
}

void FlexApp::Event_EnableMenuItems()
{
    if (QAction *a = AppMenu::FileNewCurve())
        a->setEnabled(true);
    if (QAction *a = AppMenu::CheckForUpdates())
        a->setEnabled(true);
    if (QAction *a = AppMenu::ConsoleDisconnect())
        a->setEnabled(ConsoleIsConnected());
}

void FlexApp::Event_OpenDocument(const QString &path)
{
    OpenFile(path);
}

void FlexApp::Event_NewDocument()
{
    bringForward(new winCurveEditor);
}

void FlexApp::Event_Close()
{
    if (prefs)
        prefs->synchronize();
}

// ---------------------------------------------------------------------------------------------
// Menu commands

bool FlexApp::_FileNewCurve_Action()
{
    Event_NewDocument();
    return true;
}

bool FlexApp::_ConsoleDisconnect_Action()
{
    if (console)
        console->Disconnect();
    return true;
}

bool FlexApp::_ConsoleConnectToConsole_Action()
{
    // With no document window in front the connect sheet is a window of its own.
    ShowConnectSheet(nullptr);
    return true;
}

bool FlexApp::_HelpDocs_Action()
{
    bringForward(winDocumentation::instance());
    return true;
}

bool FlexApp::_AboutFlexigraph_Action()
{
    // A plain show: only the start-up splash runs the close timer.
    bringForward(winAbout::instance());
    return true;
}

bool FlexApp::_CheckForUpdates_Action()
{
    if (sparkle)
        sparkle->checkForUpdates();
    return true;
}

bool FlexApp::_FileOpenCurve_Action()
{
    // The dialog's own curve type, joined after JSON.
    const FileType curveType = FileTypes::curveDialogType();

    Dialogs::FileRequest request;
    request.title = QStringLiteral("Open Curve");
    request.prompt = QStringLiteral("Select a curve to open.");
    request.actionCaption = QStringLiteral("Open");
    if (const FileType *json = FileTypes::json())
        request.filter = FileTypes::filter(*json, curveType);
    else
        request.filter = FileTypes::filter(curveType);
    return OpenFile(Dialogs::openFile(activeWindow(), request));
}

bool FlexApp::_FilePreferences_Action()
{
    winPrefs *w = winPrefs::instance();
    // Connected once per window: the same one comes back until it closes.
    connect(w, &winPrefs::EditorColorsChanged, this, &FlexApp::RepaintEditors,
            Qt::UniqueConnection);
    bringForward(w);
    return true;
}

bool FlexApp::_FileQuit_Action()
{
    QuitApplication();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Quitting

bool FlexApp::insideNestedLoop() const
{
    // The program's own loop is the outermost one (none at all before Run); any loop inside it is
    // a dialog's exec() whose caller waits for the answer.
    return QThread::currentThread()->loopLevel() > (m_running ? 1 : 0);
}

void FlexApp::noteWindowsAskingToClose()
{
    for (const QPointer<winCurveEditor> &w : std::as_const(windows)) {
        if (w && w->askingToClose() && !m_quitAsking.contains(w))
            m_quitAsking.append(w);
    }
}

bool FlexApp::QuitApplication()
{
    if (m_quitting) {
        // Chosen again while a window asks its question: the question comes forward.
        if (QWidget *box = activeModalWidget())
            bringForward(box);
        return false;
    }
    m_quitting = true;
    QWidget *front = activeWindow();
    while (front && front->parentWidget())
        front = front->parentWidget()->window();
    m_quitFront = front;
    return continueQuit();
}

bool FlexApp::continueQuit()
{
    if (insideNestedLoop()) {
        // A question is open, its asker's work on the stack: closing a window under it could pull
        // that work away, and quitting would answer it for the user. The quit waits until the
        // loop is back at the top, and notes meanwhile which windows were asking to close.
        noteWindowsAskingToClose();
        if (QWidget *box = activeModalWidget())
            bringForward(box);
        if (!m_quitWatch) {
            m_quitWatch = connect(QAbstractEventDispatcher::instance(),
                                  &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                                      noteWindowsAskingToClose();
                                      if (insideNestedLoop())
                                          return;
                                      disconnect(m_quitWatch);
                                      m_quitWatch = {};
                                      QMetaObject::invokeMethod(
                                          this, [this] { continueQuit(); }, Qt::QueuedConnection);
                                  });
        }
        return false;
    }
    disconnect(m_quitWatch);
    m_quitWatch = {};

    // A window asked while the quit waited that is still open: its user answered Cancel.
    for (const QPointer<winCurveEditor> &w : std::as_const(m_quitAsking)) {
        if (w && !w->Closing && w->isVisible()) {
            endQuit();
            return false;
        }
    }
    m_quitAsking.clear();

    // One window at a time, each through its own close handling (a document window asks about
    // its changes there, and takes its sheets along). Boxes and sheets that belong to a window
    // go with it and are never closed on their own.
    QList<QPointer<QWidget>> asked;
    const auto closable = [&asked](QWidget *w) {
        if (!w || !w->isWindow() || !w->isVisible() || w->parentWidget())
            return false;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            return false;
        return !asked.contains(w);
    };
    const auto next = [&]() -> QWidget * {
        if (closable(m_quitFront))
            return m_quitFront;
        for (const QPointer<winCurveEditor> &w : std::as_const(windows)) {
            if (closable(w) && !w->Closing)
                return w;
        }
        for (QWidget *w : topLevelWidgets()) {
            if (closable(w))
                return w;
        }
        return nullptr;
    };
    while (QWidget *w = next()) {
        asked.append(w);
        if (!w->close()) {
            endQuit();
            return false;
        }
    }
    endQuit();
    // A launch answered while the windows asked their questions was told its files would open:
    // they do, and the program goes on with them instead of ending.
    if (!m_waitingLaunches.isEmpty()) {
        m_launchStep->start(0);
        return false;
    }
    quit();
    return true;
}

void FlexApp::endQuit()
{
    m_quitting = false;
    m_quitFront = nullptr;
    m_quitAsking.clear();
    disconnect(m_quitWatch);
    m_quitWatch = {};
}

void FlexApp::RepaintEditors()
{
    // Every editor draws in the stored colours; a changed colour shows at the next paint, which
    // the open editors get at once.
    for (const QPointer<winCurveEditor> &doc : std::as_const(windows)) {
        if (doc)
            doc->editor()->update();
    }
    for (QWidget *top : topLevelWidgets()) {
        if (auto *pick = qobject_cast<winOpenMultiple *>(top))
            pick->viewer()->update();
    }
}

// ---------------------------------------------------------------------------------------------
// Console state

bool FlexApp::ConsoleIsConnected() const
{
    return console && console->IsConnected();
}

QString FlexApp::ConsoleRemoteAddress() const
{
    return console ? console->RemoteAddress() : QString();
}

void FlexApp::ConsoleDisconnect()
{
    if (console)
        console->Disconnect();
}

void FlexApp::ShowConnectSheet(QWidget *parent)
{
    // The new sheet closes the one opened before and registers itself as connectWindow.
    ConnectConsole::Open(parent);
}

void FlexApp::OpenExportSheet(winCurveEditor *window)
{
    if (!window)
        return;
    const cCurve &curve = *window->editor()->curve;
    winCurveExportEOS::Contents contents;
    contents.showName = eosShowName;
    contents.ip = ConsoleRemoteAddress();
    contents.user = window->consoleUser()->text();
    contents.curveNumber = curve.id;
    contents.label = curve.label;
    contents.levels = curve.GetRawCurveData(100, 10);
    winCurveExportEOS *sheet = winCurveExportEOS::Open(window, contents);
    // What reached the console becomes the curve's number and label.
    const QPointer<winCurveEditor> target(window);
    connect(sheet, &winCurveExportEOS::Exported, this,
            [target](qint64 number, const QString &label) {
                if (!target || target->Closing)
                    return;
                target->editor()->curve->id = number;
                target->editor()->curve->label = label;
                target->UpdateUIFromCurve();
            });
}

void FlexApp::ConsoleConnected()
{
    const QString address = ConsoleRemoteAddress();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        winCurveEditor *w = windows.at(i);
        if (!w)
            continue;
        w->consoleIP()->setText(address);
        w->consoleState()->setCurrentIndex(1);
    }
    if (connectWindow)
        connectWindow->close();
    connectWindow = nullptr;
    // Connect and Disconnect swap at once: their shortcuts fire without a menu opening first.
    if (MainMenuBar *bar = MenuBar())
        bar->refresh();
}

void FlexApp::ConsoleDisconnected()
{
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (winCurveEditor *w = windows.at(i))
            w->consoleState()->setCurrentIndex(0);
    }
    // A console that went away by itself changes no focus or window: without this, Connect to
    // Console would stay off for its shortcut until something else brought the menus up to date.
    if (MainMenuBar *bar = MenuBar())
        bar->refresh();
}

void FlexApp::ConsoleStateChanged()
{
    for (qsizetype i = 0; i < windows.size(); ++i) {
        winCurveEditor *w = windows.at(i);
        if (!w)
            continue;
        w->ShowConsoleState(eosShowName, eosUser);
    }
}

void FlexApp::RemoveClosingWindows()
{
    // A window that is gone counts as closing: the lists never keep an empty entry.
    windows.removeIf([](const QPointer<winCurveEditor> &w) { return !w || w->Closing; });
    exportWindows.removeIf(
        [](const QPointer<winCurveExportEOS> &sheet) { return !sheet || sheet->closing; });
}

// ---------------------------------------------------------------------------------------------
// Collections

Json::Object FlexApp::CreateFileStructure(const QList<std::shared_ptr<cCurve>> &curves) const
{
    return ::CreateFileStructure(curves);
}

std::optional<QList<std::shared_ptr<cCurve>>> FlexApp::LoadFileStructure(const QJsonObject &j)
{
    CollectionRead r = ReadCollection(j);
    switch (r.status) {
    case CollectionRead::Status::Ok:
        if (r.unreadable > 0)
            Dialogs::message(nullptr, CurveFile::UnreadableMessage(r.unreadable, r.entries));
        return r.curves;
    case CollectionRead::Status::NotCollection:
        return QList<std::shared_ptr<cCurve>>();
    case CollectionRead::Status::NewerVersion:
    case CollectionRead::Status::Damaged:
        Dialogs::message(nullptr, CollectionMessage(r.status));
        return QList<std::shared_ptr<cCurve>>();
    case CollectionRead::Status::Malformed:
        break;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Opening files

// OpenFile: a window that already shows the file comes forward when it has no unsaved changes;
// one with unsaved changes asks whether to open the file as a new curve or to read it again into
// that window (the search goes on through every window of the file). Then the file is read, and
// only once it has read as a curve file does any window change: a single curve, or a collection
// of exactly one, fills the chosen window or a new one; any other collection goes to the
// open-multiple window. A collection whose one curve is not all it holds (entries this version
// cannot read) opens that curve as an entry of the collection, so a Save keeps the rest. A file
// that cannot be used opens nothing and says why.
bool FlexApp::OpenFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString key = CurveFile::NativePath(path);

    bool asCopy = false;
    QPointer<winCurveEditor> reuse;
    // The alert waits for the user, and windows may close meanwhile: the list is read anew at
    // each step.
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const QPointer<winCurveEditor> w = windows.at(i);
        if (!showsFile(w, key))
            continue;
        if (!w->ContentsChanged()) {
            bringForward(w);
            return true;
        }
        Dialogs::Alert a;
        a.icon = Dialogs::Icon::Caution;
        a.message = QStringLiteral("You are about to reopen this file!");
        a.explanation = QStringLiteral("If you open this file again you will lose your unsaved "
                                       "data, alternatively you can open the old file as a new "
                                       "curve.");
        a.actionCaption = QStringLiteral("Open as New Curve");
        a.alternateCaption = QStringLiteral("Re-open File");
        a.cancelVisible = true;
        a.cancelCaption = QStringLiteral("Cancel");
        switch (Dialogs::alert(w, a)) {
        case Dialogs::Answer::Action:
            asCopy = true;
            break;
        case Dialogs::Answer::Alternate:
            reuse = w;
            break;
        case Dialogs::Answer::Cancel:
            return false;
        }
    }

    const CurveFileRead r = CurveFile::read(path);
    if (r.kind == CurveFileRead::Kind::Rejected) {
        Dialogs::message(nullptr, r.message, r.detail);
        return false;
    }
    if (!r.message.isEmpty())
        Dialogs::message(nullptr, r.message);

    if (r.kind == CurveFileRead::Kind::Collection && r.curves.size() != 1) {
        winOpenMultiple::instance()->openAsCopy = asCopy;
        winOpenMultiple::instance()->file = CurveFile::NativePath(path);
        winOpenMultiple::instance()->curves = r.curves;
        winOpenMultiple::instance()->positions = r.positions;
        winOpenMultiple::instance()->digest = r.digest;
        winOpenMultiple::instance()->UpdateList();
        bringForward(winOpenMultiple::instance());
        return true;
    }

    // The window chosen for re-opening may have closed while the user answered.
    if (reuse && reuse->Closing)
        reuse = nullptr;
    winCurveEditor *target = reuse ? reuse.data() : new winCurveEditor;
    ctlCurveEditor *editor = target->editor();

    if (r.kind == CurveFileRead::Kind::Curve) {
        editor->curve->setAsJSON(QJsonValue(r.object));
        // The window compares the curve's own text with this. When the curve holds just what
        // the file holds, that is the curve's text; when the file holds more or other than the
        // curve writes back (members of its own, numbers the curve rounds), it is the file's
        // object written out, so the window shows that a save would change the file.
        const Json::Object written = editor->curve->AsJSON();
        const std::optional<QString> curveText = Json::text(written);
        if (curveText && written.toQt() == r.object)
            target->LastSaveData = *curveText;
        else
            target->LastSaveData =
                QString::fromUtf8(Json::write(QJsonValue(r.object)).value_or(QByteArray()));
    } else {
        const Json::Object only = r.curves.constFirst()->AsJSON();
        editor->curve->setAsJSON(only);
        target->LastSaveData = Json::text(only).value_or(QString());
    }

    // Saved as a single curve, a collection would lose every entry besides this curve.
    const bool partOfCollection = r.kind == CurveFileRead::Kind::Collection && r.entries > 1;
    if (asCopy) {
        target->setTitle(QStringLiteral("copy of ") + fileName(path));
    } else if (partOfCollection) {
        target->File = CurveFile::NativePath(path);
        target->FileFormat = QStringLiteral("group");
        target->GroupEntry = winCurveEditor::CollectionEntry{
            r.positions.value(0, -1),
            CollectionContent::entryText(r.curves.constFirst()->AsJSON())};
    } else {
        target->File = CurveFile::NativePath(path);
        target->FileFormat = QStringLiteral("json");
        target->GroupEntry = {};
    }
    target->FileDigest = asCopy ? QByteArray() : r.digest;
    target->UpdateUIFromCurve();
    bringForward(target);
    return true;
}

bool FlexApp::OpenCollectionCurve(const QString &curveJsonText, const QString &filePath,
                                  bool asCopy)
{
    return OpenCollectionCurves({curveJsonText}, filePath, asCopy) == 1;
}

int FlexApp::OpenCollectionCurves(const QStringList &curveJsonTexts, const QString &filePath,
                                  bool asCopy, const QList<qsizetype> &positions,
                                  const QByteArray &readDigest)
{
    const QString key = CurveFile::NativePath(filePath);
    QList<QPointer<winCurveEditor>> openedNow;
    int opened = 0;
    for (qsizetype n = 0; n < curveJsonTexts.size(); ++n) {
        const QString &text = curveJsonTexts.at(n);
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (!doc.isObject())
            continue;
        cCurve row;
        if (!row.CreateFromJSON(QJsonValue(doc.object())))
            continue;

        // The window that shows this curve of this file, unless it has unsaved changes (they
        // would be lost) or this press opened it (two rows with one number are two curves).
        winCurveEditor *target = nullptr;
        if (!asCopy) {
            for (qsizetype i = 0; i < windows.size(); ++i) {
                winCurveEditor *w = windows.at(i);
                if (!showsFile(w, key))
                    continue;
                if (w->editor()->curve->id != row.id || w->ContentsChanged()
                    || openedNow.contains(w))
                    continue;
                target = w;
                break;
            }
        }

        const bool created = !target;
        if (created) {
            target = new winCurveEditor;
            openedNow.append(target);
            if (asCopy) {
                target->setTitle(QStringLiteral("copy of ") + fileName(filePath));
                target->File.clear();
                target->FileFormat = QStringLiteral("flxgph");
            } else {
                target->setContentsChanged(false);
                target->setTitle(fileName(filePath));
                target->File = key;
                target->FileFormat = QStringLiteral("group");
            }
        }
        target->editor()->curve->setAsJSON(QJsonValue(doc.object()));
        target->LastSaveData = text;
        // The entry this curve came from is the one the window's Save replaces.
        target->GroupEntry = asCopy
            ? winCurveEditor::CollectionEntry{}
            : winCurveEditor::CollectionEntry{positions.value(n, -1),
                                              CollectionContent::entryText(row.AsJSON())};
        target->UpdateUIFromCurve();
        if (created)
            bringForward(target);
        ++opened;
    }
    // The windows were filled from the file as it was read; another program may have written it
    // while the user picked.
    if (opened > 0 && !asCopy && !readDigest.isEmpty()) {
        const CurveFile::FileBytes now = CurveFile::readBytes(filePath);
        if (now.failure != CurveFile::FileBytes::Failure::None
            || CurveFile::Digest(now.bytes) != readDigest)
            winCurveEditor::fileChangedOnDisk(filePath);
    }
    return opened;
}
