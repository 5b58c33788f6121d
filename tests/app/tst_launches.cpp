// A second launch while Flexigraph runs: the launch hands its files to the running program, which
// opens them as it opens any file the system hands it, and the launch ends. Two real processes:
// this test as the running program with the built program as the later launch, and the built
// program twice, once over a socket a crashed run left behind. A launch that comes while the
// running program starts up or waits for its user opens once that is over, never inside it, and
// never gets lost; the running program answers before it opens anything, and a launch waits for a
// busy one rather than run a second program. Then what the listener refuses, and how a launch says
// so; launches that arrive just as the program ends; the files named at start, which open as a
// launch's do; a socket file removed while the program runs, also when a second program takes
// the place until it ends; and what a sheet or a question holds.

#include "AppFixture.h"
#include "LaunchFixture.h"

#include "app/FlexApp.h"
#include "app/LaunchHandover.h"
#include "console/winCurveExportEOS.h"
#include "document/winCurveEditor.h"
#include "editor/ctlCurveEditor.h"
#include "ui/ScriptedDialogs.h"
#include "windows/winAbout.h"
#include "windows/winOpenMultiple.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QString readError = QStringLiteral("File read error.");
const QString reopen = QStringLiteral("You are about to reopen this file!");

QList<winCurveEditor *> liveWindows()
{
    QList<winCurveEditor *> out;
    for (const auto &w : flexApp()->windows) {
        if (w && !w->Closing && w->isVisible())
            out << w;
    }
    return out;
}

QStringList titles()
{
    QStringList out;
    for (winCurveEditor *w : liveWindows())
        out << w->Title();
    return out;
}

// Changes the curve number the way a user does, so the window has unsaved changes.
void changeTheNumber(winCurveEditor *w)
{
    w->activateWindow();
    QTest::mouseClick(w->tfCurveNumber(), Qt::LeftButton);
    QTest::keyClick(w->tfCurveNumber(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->tfCurveNumber(), QStringLiteral("77"));
    QTest::keyClick(w->tfCurveNumber(), Qt::Key_Tab); // the field commits as it is left
}

// The file of every document window as it shows, while `on` is set.
class OpenedFiles final : public QObject
{
public:
    OpenedFiles() { qApp->installEventFilter(this); }
    ~OpenedFiles() override { qApp->removeEventFilter(this); }
    bool on = true;
    QStringList files;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (on && e->type() == QEvent::Show) {
            if (auto *w = qobject_cast<winCurveEditor *>(o))
                files << w->File;
        }
        return false;
    }
};

QStringList numbered(const QString &pattern, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << pattern.arg(i, 4, 10, QLatin1Char('0'));
    return out;
}

} // namespace

class tst_Launches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void laterLaunchOpensItsFilesHere_data();
    void laterLaunchOpensItsFilesHere();
    void launchHandsOverTheFileTheSystemReaches();
    void builtProgramTwice_data();
    void builtProgramTwice();
    void listenerTakesPathsOnly_data();
    void listenerTakesPathsOnly();

    void launchDuringStartUp_data();
    void launchDuringStartUp();
    void twoLaunchesOfAChangedFileAskInTurn();
    void launchDuringQuitsQuestion_data();
    void launchDuringQuitsQuestion();
    void launchDuringThePickersQuestion_data();
    void launchDuringThePickersQuestion();
    void launchWhileThePickerIsUp();

    void answerComesBeforeTheFilesOpen_data();
    void answerComesBeforeTheFilesOpen();
    void manyFilesAskFirst_data();
    void manyFilesAskFirst();
    void busyProgramIsWaitedFor();
    void handOver_data();
    void handOver();

    void answeredLaunchesOpen_data();
    void answeredLaunchesOpen();
    void badArgumentsHoldNothingUp_data();
    void badArgumentsHoldNothingUp();
    void emptyArgumentsWithNobodyRunning();
    void everyFileNamedAtStartIsOffered_data();
    void everyFileNamedAtStartIsOffered();
    void socketFileGone_data();
    void socketFileGone();
    void heldLaunchShowsWhy_data();
    void heldLaunchShowsWhy();

private:
    QString writeCurve(const QString &name, int id);
    QString writeCollection(const QString &name, int curves);
    // Runs the built program with args in `dir`, waiting in an event loop of its own as a dialog
    // does; false when it did not end, or not with 0, within a few seconds.
    bool launch(const QStringList &args, const QString &runtimeDir, QString *errors = nullptr);
    // Starts the built program with args in `dir` and returns at once.
    void startLaunch(QProcess &p, const QStringList &args);
    // Runs the built program with args in `dir`, this program's event loop turning meanwhile,
    // and gives its exit code (-1: it did not end within the time) and its lines on stderr that
    // come from Flexigraph itself.
    int launchFor(const QStringList &args, int timeoutMs, QStringList *said);
    // One run of answeredLaunchesOpen.
    void endWhileLaunching(const QString &ending, int run);

    QTemporaryDir dir;
    QTemporaryDir runtime; // where this test, as the running program, listens
    QTemporaryDir home;
};

void tst_Launches::initTestCase()
{
    QVERIFY(dir.isValid() && runtime.isValid() && home.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QVERIFY(QFile::exists(QStringLiteral(FLEXIGRAPH_PROGRAM)));

    // Nobody runs yet: this test becomes the running program and listens.
    QVERIFY(!flexApp()->_HandToRunningProgram({}));
    QVERIFY(flexApp()->launchHandover() && flexApp()->launchHandover()->isListening());
    QVERIFY(listening(LaunchHandover::socketPath()));
    QCOMPARE(QFileInfo(LaunchHandover::socketPath()).path(), runtime.path());
    // Reachable by its owner only.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(LaunchHandover::socketPath()).permissions() & others, QFile::Permissions());
}

void tst_Launches::init()
{
    // A run that ended stopped listening; the tests after it need this program to listen again.
    if (!listening(LaunchHandover::socketPath()))
        QVERIFY(!flexApp()->_HandToRunningProgram({}));
    QVERIFY(listening(LaunchHandover::socketPath()));
}

void tst_Launches::cleanup()
{
    deleteAllWindows();
}

QString tst_Launches::writeCurve(const QString &name, int id)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(QString::fromLatin1(curveFileText).arg(id).toUtf8());
    return path;
}

QString tst_Launches::writeCollection(const QString &name, int curves)
{
    QByteArray entries;
    for (int i = 1; i <= curves; ++i)
        entries += (i > 1 ? "," : "") + QString::fromLatin1(curveFileText).arg(i).toUtf8();
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(R"({"object":"FlexigraphCollection","version":1.0,"collection":[)" + entries + "]}");
    return path;
}

void tst_Launches::startLaunch(QProcess &p, const QStringList &args)
{
    p.setProcessEnvironment(launchEnvironment(runtime.path(), home.path()));
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(FLEXIGRAPH_PROGRAM), args);
}

bool tst_Launches::launch(const QStringList &args, const QString &runtimeDir, QString *errors)
{
    QProcess p;
    p.setProcessEnvironment(launchEnvironment(runtimeDir, home.path()));
    p.setWorkingDirectory(dir.path());
    QSignalSpy done(&p, &QProcess::finished);
    p.start(QStringLiteral(FLEXIGRAPH_PROGRAM), args);
    // Waiting keeps this program's event loop turning: it is the one the launch talks to.
    if (!done.wait(20000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (errors)
        *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int tst_Launches::launchFor(const QStringList &args, int timeoutMs, QStringList *said)
{
    QProcess p;
    startLaunch(p, args);
    QSignalSpy done(&p, &QProcess::finished);
    const bool ended = p.waitForStarted(10000) && done.wait(timeoutMs);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardError()).split('\n')) {
        if (line.startsWith(QLatin1String("Flexigraph")))
            *said << line;
    }
    return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void tst_Launches::laterLaunchOpensItsFilesHere_data()
{
    QTest::addColumn<QStringList>("openFirst"); // files this program shows before the launch
    QTest::addColumn<bool>("changeFirst");      // ... and the user changed the first of them
    QTest::addColumn<QStringList>("args");      // the launch's command line, relative to dir
    QTest::addColumn<QStringList>("windows");   // titles of the windows afterwards
    QTest::addColumn<QStringList>("alerts");    // what this program asked

    QTest::newRow("two files named relative to the launch's folder")
        << QStringList{} << false << QStringList{"a.curv", "b.curv"}
        << QStringList{"a.curv", "b.curv"} << QStringList{};
    QTest::newRow("a file shown unchanged comes forward, no second window")
        << QStringList{"a.curv"} << false << QStringList{"a.curv"} << QStringList{"a.curv"}
        << QStringList{};
    QTest::newRow("a file shown with changes asks before it is read again")
        << QStringList{"a.curv"} << true << QStringList{"./a.curv"} << QStringList{"a.curv"}
        << QStringList{"You are about to reopen this file!"};
    QTest::newRow("no files: a new window")
        << QStringList{} << false << QStringList{} << QStringList{"untitled"} << QStringList{};
}

void tst_Launches::laterLaunchOpensItsFilesHere()
{
    QFETCH(QStringList, openFirst);
    QFETCH(bool, changeFirst);
    QFETCH(QStringList, args);
    QFETCH(QStringList, windows);
    QFETCH(QStringList, alerts);

    writeCurve(QStringLiteral("a.curv"), 1);
    writeCurve(QStringLiteral("b.curv"), 2);
    ScriptedDialogs dialogs;
    dialogs.answers << Dialogs::Answer::Cancel;

    for (const QString &f : openFirst)
        QVERIFY(flexApp()->OpenFile(dir.filePath(f)));
    QPointer<winCurveEditor> first = liveWindows().value(0);
    if (changeFirst) {
        first->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(first));
        QTest::mouseClick(first->tfCurveNumber(), Qt::LeftButton);
        QTest::keyClick(first->tfCurveNumber(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(first->tfCurveNumber(), QStringLiteral("77"));
        QTest::keyClick(first->tfCurveNumber(), Qt::Key_Tab); // the field commits as it is left
        QVERIFY(first->ContentsChanged());
    }
    // Another window in front, so that coming forward shows.
    QPointer<QWidget> other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->show();
    other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other));

    QString errors;
    QVERIFY2(launch(args, runtime.path(), &errors), qPrintable(errors));

    QStringList titles;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            titles.clear();
            for (winCurveEditor *w : liveWindows())
                titles << w->Title();
            return titles.size() == windows.size() && dialogs.calls.size() == alerts.size();
        }(),
        10000);
    QCOMPARE(titles, windows);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Alert), alerts);
    QVERIFY(dialogs.messages().isEmpty());
    for (winCurveEditor *w : liveWindows()) {
        if (w->Title() != QStringLiteral("untitled"))
            QCOMPARE(w->File, dir.filePath(w->Title()));
    }
    if (!alerts.isEmpty()) {
        QCOMPARE(dialogs.calls.first().parent.data(), first.data());
        QVERIFY(first->ContentsChanged()); // Cancel: the changes stay
    }
    if (!openFirst.isEmpty() && !changeFirst)
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(first.data()));
    // The launch itself showed nothing and ended; this program still listens.
    QVERIFY(listening(LaunchHandover::socketPath()));
    delete other.data();
}

void tst_Launches::launchHandsOverTheFileTheSystemReaches()
{
    // w/linkdir is a link to the folder sub: to the system "w/linkdir/../a.curv" is the a.curv of
    // this folder, while folding the name as text gives w/a.curv, which holds another curve.
    QDir folder(dir.path());
    QVERIFY(folder.mkpath(QStringLiteral("w")) && folder.mkpath(QStringLiteral("sub")));
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("sub")),
                        folder.filePath(QStringLiteral("w/linkdir"))));
    QVERIFY(!writeCurve(QStringLiteral("a.curv"), 1).isEmpty());
    QVERIFY(!writeCurve(QStringLiteral("w/a.curv"), 7).isEmpty());
    ScriptedDialogs dialogs;

    QString errors;
    QVERIFY2(launch({QStringLiteral("w/linkdir/../a.curv")}, runtime.path(), &errors),
             qPrintable(errors));
    QTRY_COMPARE_WITH_TIMEOUT(liveWindows().size(), 1, 10000);
    QCOMPARE(liveWindows().first()->File, folder.filePath(QStringLiteral("a.curv")));
    QCOMPARE(liveWindows().first()->editor()->curve->id, 1);
    QVERIFY(dialogs.calls.isEmpty());
}

void tst_Launches::builtProgramTwice_data()
{
    QTest::addColumn<bool>("staleSocket");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("first start, a second launch with a file") << false << QStringList{"a.curv"};
    QTest::newRow("over a socket a crashed run left, a second launch with a file")
        << true << QStringList{"a.curv"};
    QTest::newRow("over a socket a crashed run left, a second launch alone")
        << true << QStringList{};
}

void tst_Launches::builtProgramTwice()
{
    QFETCH(bool, staleSocket);
    QFETCH(QStringList, args);

    writeCurve(QStringLiteral("a.curv"), 1);
    QTemporaryDir ownRuntime;
    QVERIFY(ownRuntime.isValid());
    const QString socket = socketPathFor(ownRuntime.path());
    if (staleSocket) {
        QVERIFY(leaveStaleSocket(socket));
        QVERIFY(!listening(socket));
    }

    // The first launch runs on, with its untitled window.
    QProcess first;
    first.setProcessEnvironment(launchEnvironment(ownRuntime.path(), home.path()));
    first.setWorkingDirectory(dir.path());
    first.start(QStringLiteral(FLEXIGRAPH_PROGRAM), QStringList{});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(listening(socket), 20000);
    QCOMPARE(first.state(), QProcess::Running);

    // The second hands over and ends at once; the first runs on and still listens.
    QElapsedTimer took;
    took.start();
    QString errors;
    QVERIFY2(launch(args, ownRuntime.path(), &errors), qPrintable(errors));
    QVERIFY2(took.elapsed() < 15000, "the second launch waited");
    QVERIFY2(!errors.contains(QLatin1String("on its own")), qPrintable(errors));
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(listening(socket));

    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
}

void tst_Launches::listenerTakesPathsOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("answer"); // "OK", or "NO" and the letter of the reason
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("two paths") << LaunchHandover::message({"/tmp/a b.curv", "/tmp/ü.curv"})
                               << QByteArray("OK") << QStringList{"/tmp/a b.curv", "/tmp/ü.curv"};
    QTest::newRow("no paths: a new window")
        << LaunchHandover::message({}) << QByteArray("OK") << QStringList{};
    QTest::newRow("another program's greeting")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << QByteArray("NOU") << QStringList{};
    QTest::newRow("longer than allowed")
        << header("FLXOPEN1", quint32(LaunchHandover::MaxBytes + 1)) << QByteArray("NOU")
        << QStringList{};
    QTest::newRow("a relative path")
        << LaunchHandover::message({"/tmp/a.curv", "b.curv"}) << QByteArray("NON") << QStringList{};
    QTest::newRow("not UTF-8") << header("FLXOPEN1", 8) + QByteArray("/tmp/\xff\xfe\0", 8)
                               << QByteArray("NON") << QStringList{};
    QTest::newRow("a path without its end")
        << header("FLXOPEN1", 6) + QByteArray("/tmp/a") << QByteArray("NOU") << QStringList{};
    QTest::newRow("an empty path")
        << header("FLXOPEN1", 1) + QByteArray(1, '\0') << QByteArray("NON") << QStringList{};
    QTest::newRow("a path longer than a path can be")
        << LaunchHandover::message({"/" + QString(int(LaunchHandover::MaxPathBytes), 'a')})
        << QByteArray("NON") << QStringList{};
    QTest::newRow("a sender that stops halfway")
        << LaunchHandover::message({"/tmp/a.curv"}).left(15) << QByteArray("NOS") << QStringList{};

    // A launch larger than one part holds travels in several; each part keeps the limits.
    const auto part = [](const QByteArray &magic, const QStringList &paths) {
        QByteArray payload;
        for (const QString &p : paths)
            payload += p.toUtf8() + '\0';
        return header(magic, quint32(payload.size())) + payload;
    };
    const QStringList most = numbered(QStringLiteral("/f%1"), LaunchHandover::MaxFiles);
    const QStringList many = numbered(QStringLiteral("/f%1"), LaunchHandover::MaxFiles + 1);
    QTest::newRow("as many paths as one part holds")
        << LaunchHandover::message(most) << QByteArray("OK") << most;
    QTest::newRow("one path more, in two parts")
        << LaunchHandover::message(many) << QByteArray("OK") << many;
    QTest::newRow("more paths in one part than it may hold")
        << part("FLXOPEN1", many) << QByteArray("NOU") << QStringList{};
    // Each path near the longest a path can be: 64 of them fill a part.
    QStringList heavy;
    for (int i = 0; i < 100; ++i)
        heavy << QStringLiteral("/%1/").arg(i, 3, 10, QLatin1Char('0')) + QString(4000, 'n');
    QTest::newRow("more bytes than one part holds, in two parts")
        << LaunchHandover::message(heavy) << QByteArray("OK") << heavy;
    QTest::newRow("a launch whose last part never comes")
        << part("FLXMORE1", {"/tmp/a.curv"}) << QByteArray("NOS") << QStringList{};
    QByteArray endless;
    for (int i = 0; i <= LaunchHandover::MaxParts; ++i)
        endless += part("FLXMORE1", {"/f"});
    QTest::newRow("more parts than a launch may have")
        << endless + part("FLXOPEN1", {"/g"}) << QByteArray("NOM") << QStringList{};
    QTest::newRow("a part of another kind")
        << part("FLXMORE2", {"/tmp/a.curv"}) + part("FLXOPEN1", {"/tmp/b.curv"})
        << QByteArray("NOU") << QStringList{};
}

void tst_Launches::listenerTakesPathsOnly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, paths);
    const bool taken = answer == "OK";

    LaunchHandover listener;
    listener.timeoutMs = 1000;
    QTemporaryDir own;
    const QString socketPath = own.filePath(QStringLiteral("s"));
    QVERIFY(listener.listen(socketPath));
    QSignalSpy launched(&listener, &LaunchHandover::launched);

    QLocalSocket s;
    s.connectToServer(socketPath);
    QVERIFY(s.waitForConnected(2000));
    QElapsedTimer took;
    took.start();
    s.write(bytes);
    QVERIFY(s.waitForBytesWritten(2000));
    // The listener answers and closes; a refusal says why, and comes at once unless the rest of
    // the launch was waited for.
    QTRY_COMPARE_WITH_TIMEOUT(s.bytesAvailable(), qint64(answer.size()), 5000);
    if (answer != "NOS")
        QVERIFY2(took.elapsed() < listener.timeoutMs, "the answer waited for the time-out");
    QCOMPARE(s.readAll(), answer);
    // Taken, the connection is closed; refused, it is the launch that goes once it has read why.
    if (taken)
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QLocalSocket::UnconnectedState, 5000);
    QCOMPARE(launched.size(), taken ? 1 : 0);
    if (taken)
        QCOMPARE(launched.first().first().toStringList(), paths);
}

void tst_Launches::launchDuringStartUp_data()
{
    QTest::addColumn<QString>("during");         // "splash" or "message"
    QTest::addColumn<QStringList>("startFiles"); // the running program's own command line
    QTest::addColumn<QStringList>("args");       // the later launch's
    QTest::addColumn<QStringList>("windows");    // once all is open; none: the program ends
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("during the splash") << "splash" << QStringList{"a.curv"} << QStringList{"b.curv"}
                                       << QStringList{"a.curv", "b.curv"} << QStringList{};
    QTest::newRow("during the splash, for a new window")
        << "splash" << QStringList{"a.curv"} << QStringList{} << QStringList{"a.curv", "untitled"}
        << QStringList{};
    QTest::newRow("during a start-up message")
        << "message" << QStringList{"missing.curv"} << QStringList{"b.curv"}
        << QStringList{"b.curv"} << QStringList{readError};
    QTest::newRow("during a start-up message, a file that does not open either")
        << "message" << QStringList{"missing.curv"} << QStringList{"gone.curv"} << QStringList{}
        << QStringList{readError, readError};
}

void tst_Launches::launchDuringStartUp()
{
    QFETCH(QString, during);
    QFETCH(QStringList, startFiles);
    QFETCH(QStringList, args);
    QFETCH(QStringList, windows);
    QFETCH(QStringList, messages);

    writeCurve(QStringLiteral("a.curv"), 1);
    writeCurve(QStringLiteral("b.curv"), 2);
    if (during == QLatin1String("splash"))
        qunsetenv("FLEXIGRAPH_NO_SPLASH");
    ScriptedDialogs dialogs;
    bool launched = false;
    bool handedOver = false;
    QString errors;
    const auto launchNow = [&] {
        if (std::exchange(launched, true))
            return;
        handedOver = launch(args, runtime.path(), &errors);
    };
    if (during == QLatin1String("message"))
        dialogs.whileAsking = [&](const ScriptedDialogs::Call &) { launchNow(); };
    QTimer splashWatch;
    connect(&splashWatch, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!qobject_cast<winAbout *>(w) || !w->isVisible())
                continue;
            splashWatch.stop();
            launchNow();
            if (w->isVisible())
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
            return;
        }
    });
    if (during == QLatin1String("splash"))
        splashWatch.start(10);
    // Once the program shows what it should, this run has shown all it can.
    QStringList seen;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (flexApp()->startingUp() || windows.isEmpty())
            return;
        seen = titles();
        if (seen == windows)
            QCoreApplication::exit(0);
    });
    watch.start(20);
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, this, [] { QCoreApplication::exit(3); });
    safety.start(20000);

    QStringList files;
    for (const QString &f : startFiles)
        files << dir.filePath(f);
    const int status = flexApp()->Run(files);
    qputenv("FLEXIGRAPH_NO_SPLASH", "1");
    QVERIFY(launched);
    QVERIFY2(handedOver, qPrintable(errors));
    QVERIFY2(status == 0,
             qPrintable(QStringLiteral("the run did not show %1, only %2")
                            .arg(windows.join(", "), seen.join(", "))));
    if (windows.isEmpty())
        seen = titles(); // the program ended by itself, once the launch had its turn
    QCOMPARE(seen, windows);
    QCOMPARE(dialogs.messages(), messages);
}

void tst_Launches::twoLaunchesOfAChangedFileAskInTurn()
{
    writeCurve(QStringLiteral("a.curv"), 1);
    ScriptedDialogs dialogs;
    dialogs.answers << Dialogs::Answer::Cancel << Dialogs::Answer::Cancel;
    QVERIFY(flexApp()->OpenFile(dir.filePath(QStringLiteral("a.curv"))));
    QPointer<winCurveEditor> w = liveWindows().value(0);
    QVERIFY(QTest::qWaitForWindowActive(w));
    changeTheNumber(w);
    QVERIFY(w->ContentsChanged());

    // While the first question is up, the same file is launched again.
    int depth = 0;
    int deepest = 0;
    bool second = false;
    bool secondHandedOver = false;
    dialogs.whileAsking = [&](const ScriptedDialogs::Call &) {
        deepest = std::max(deepest, ++depth);
        if (!std::exchange(second, true))
            secondHandedOver = launch({QStringLiteral("a.curv")}, runtime.path());
        --depth;
    };
    QString errors;
    QVERIFY2(launch({QStringLiteral("a.curv")}, runtime.path(), &errors), qPrintable(errors));
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.count(ScriptedDialogs::Kind::Alert), 2, 10000);
    QTest::qWait(300);
    QVERIFY(secondHandedOver);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Alert), (QStringList{reopen, reopen}));
    QCOMPARE(deepest, 1); // one question at a time, never one inside the other
    QCOMPARE(titles(), QStringList{"a.curv"});
    QVERIFY(w->ContentsChanged());
}

void tst_Launches::launchDuringQuitsQuestion_data()
{
    QTest::addColumn<Dialogs::Answer>("answer"); // to the save prompt of the changed window
    QTest::addColumn<QStringList>("windows");    // afterwards
    QTest::addColumn<bool>("quits");
    // The launch was told its file would open: the quit closes what it asked about, then the
    // file opens and the program goes on with it.
    QTest::newRow("Don't Save") << Dialogs::Answer::Alternate << QStringList{"b.curv"} << false;
    QTest::newRow("Cancel keeps the window, and the file opens beside it")
        << Dialogs::Answer::Cancel << QStringList{"a.curv", "b.curv"} << false;
}

void tst_Launches::launchDuringQuitsQuestion()
{
    QFETCH(Dialogs::Answer, answer);
    QFETCH(QStringList, windows);
    QFETCH(bool, quits);

    writeCurve(QStringLiteral("a.curv"), 1);
    writeCurve(QStringLiteral("b.curv"), 2);
    ScriptedDialogs dialogs;
    dialogs.answers << answer;
    QVERIFY(flexApp()->OpenFile(dir.filePath(QStringLiteral("a.curv"))));
    QPointer<winCurveEditor> w = liveWindows().value(0);
    QVERIFY(QTest::qWaitForWindowActive(w));
    changeTheNumber(w);
    QVERIFY(w->ContentsChanged());

    bool handedOver = false;
    dialogs.whileAsking = [&](const ScriptedDialogs::Call &) {
        handedOver = launch({QStringLiteral("b.curv")}, runtime.path());
    };
    QCOMPARE(flexApp()->QuitApplication(), quits);
    QVERIFY(handedOver);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Alert),
             QStringList{"Do you want to save changes to this document before closing?"});
    QTRY_COMPARE_WITH_TIMEOUT(titles(), windows, 10000);
    QVERIFY(!flexApp()->quitting());
}

void tst_Launches::launchDuringThePickersQuestion_data()
{
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::newRow("Open") << Dialogs::Answer::Action;
    QTest::newRow("Cancel") << Dialogs::Answer::Cancel;
}

void tst_Launches::launchDuringThePickersQuestion()
{
    QFETCH(Dialogs::Answer, answer);

    const QString collA = writeCollection(QStringLiteral("collA.curv"), 60);
    const QString coll3 = writeCollection(QStringLiteral("coll3.curv"), 3);
    ScriptedDialogs dialogs;
    dialogs.answers << answer;
    QVERIFY(flexApp()->OpenFile(collA));
    QPointer<winOpenMultiple> pick = shownPicker();
    QVERIFY(pick);
    QTest::mouseClick(pick->selectAll(), Qt::LeftButton);
    bool handedOver = false;
    dialogs.whileAsking = [&](const ScriptedDialogs::Call &) {
        handedOver = launch({QStringLiteral("coll3.curv")}, runtime.path());
    };
    QTest::mouseClick(pick->btnOpen(), Qt::LeftButton);
    QVERIFY(handedOver);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Alert),
             QStringList{"Do you want to open 60 curves at once?"});

    // What the question was about, and only that, opened: curves of collA, saved into collA.
    const QStringList opened = titles();
    QCOMPARE(opened.size(), answer == Dialogs::Answer::Action ? 60 : 0);
    QCOMPARE(opened.count(QStringLiteral("collA.curv")), opened.size());
    for (winCurveEditor *w : liveWindows())
        QCOMPARE(w->File, collA);
    if (answer == Dialogs::Answer::Cancel) {
        // The rows wait to be ticked again, and the launch waits for the window.
        QTest::qWait(300);
        QCOMPARE(shownPicker(), pick.data());
        QCOMPARE(pick->file, collA);
        QCOMPARE(pick->list()->topLevelItemCount(), 60);
        QTest::mouseClick(pick->btnCancel(), Qt::LeftButton);
    }
    // Then the launch: its collection in the picker.
    QTRY_VERIFY_WITH_TIMEOUT(shownPicker() && shownPicker()->file == coll3, 5000);
    QCOMPARE(shownPicker()->list()->topLevelItemCount(), 3);
    QCOMPARE(titles(), opened);
}

void tst_Launches::launchWhileThePickerIsUp()
{
    writeCurve(QStringLiteral("b.curv"), 2);
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(writeCollection(QStringLiteral("pair.curv"), 2)));
    QPointer<winOpenMultiple> pick = shownPicker();
    QVERIFY(pick);
    QString errors;
    QVERIFY2(launch({QStringLiteral("b.curv")}, runtime.path(), &errors), qPrintable(errors));
    QTest::qWait(300);
    QVERIFY(titles().isEmpty()); // the picker is modal: the launch waits for it
    QCOMPARE(shownPicker(), pick.data());
    QTest::mouseClick(pick->btnCancel(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(titles(), QStringList{"b.curv"}, 5000);
    QVERIFY(dialogs.calls.isEmpty());
}

void tst_Launches::answerComesBeforeTheFilesOpen_data()
{
    QTest::addColumn<bool>("changeFirst"); // a.curv is shown with unsaved changes
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("question"); // what the opening asks while the launch waits
    QTest::addColumn<QString>("detail");   // under it, from the test's folder

    QTest::newRow("a file that cannot be read: its message")
        << false << QStringList{"missing.curv"} << readError << "missing.curv";
    QTest::newRow("a changed file: whether to read it again")
        << true << QStringList{"a.curv"} << reopen << QString();
    QTest::newRow("51 files: whether to open them all")
        << false << numbered(QStringLiteral("c%1.curv"), 51)
        << "Do you want to open 51 curves at once?" << QString();
}

void tst_Launches::answerComesBeforeTheFilesOpen()
{
    QFETCH(bool, changeFirst);
    QFETCH(QStringList, args);
    QFETCH(QString, question);
    QFETCH(QString, detail);

    writeCurve(QStringLiteral("a.curv"), 1);
    ScriptedDialogs dialogs;
    dialogs.answers << Dialogs::Answer::Cancel;
    if (changeFirst) {
        QVERIFY(flexApp()->OpenFile(dir.filePath(QStringLiteral("a.curv"))));
        QVERIFY(QTest::qWaitForWindowActive(liveWindows().value(0)));
        changeTheNumber(liveWindows().value(0));
    }

    // While the opening waits for the user (or takes long), the launch has already ended.
    QProcess p;
    bool ended = false;
    dialogs.whileAsking = [&](const ScriptedDialogs::Call &) {
        ended = p.state() == QProcess::NotRunning || p.waitForFinished(15000);
    };
    startLaunch(p, args);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.calls.isEmpty(), 10000);
    QCOMPARE(dialogs.calls.first().text, question);
    QCOMPARE(dialogs.calls.first().detail, detail.isEmpty() ? detail : dir.filePath(detail));
    QVERIFY2(ended, "the launch waited for the files to open");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

void tst_Launches::manyFilesAskFirst_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("windows");
    QTest::addColumn<bool>("atStart"); // the program's own files, else a later launch's

    using A = Dialogs::Answer;
    const QString pattern = QStringLiteral("c%1.curv");
    QTest::newRow("50 files open without a question")
        << numbered(pattern, 50) << A::Cancel << QStringList{} << 50 << false;
    QTest::newRow("51 files: Cancel opens none")
        << numbered(pattern, 51) << A::Cancel
        << QStringList{"Do you want to open 51 curves at once?"} << 0 << false;
    QTest::newRow("51 files: Open opens them all")
        << numbered(pattern, 51) << A::Action
        << QStringList{"Do you want to open 51 curves at once?"} << 51 << false;
    QTest::newRow("1001 files travel in two parts and are asked about once")
        << numbered(QStringLiteral("n%1.curv"), 1001) << A::Cancel
        << QStringList{"Do you want to open 1001 curves at once?"} << 0 << false;
    // Each name near 900 bytes: 300 of them are more than one part holds.
    const QString deep = QStringList(4, QString(220, 'd')).join(QLatin1Char('/'));
    QTest::newRow("300 long names travel in two parts and are asked about once")
        << numbered(deep + QStringLiteral("/n%1.curv"), 300) << A::Cancel
        << QStringList{"Do you want to open 300 curves at once?"} << 0 << false;
    // The command line's own files are asked about as a launch's are.
    QTest::newRow("51 files named at start: Cancel opens none")
        << numbered(pattern, 51) << A::Cancel
        << QStringList{"Do you want to open 51 curves at once?"} << 0 << true;
    QTest::newRow("51 files named at start: Open opens them all")
        << numbered(pattern, 51) << A::Action
        << QStringList{"Do you want to open 51 curves at once?"} << 51 << true;
}

void tst_Launches::manyFilesAskFirst()
{
    QFETCH(QStringList, args);
    QFETCH(Dialogs::Answer, answer);
    QFETCH(QStringList, asked);
    QFETCH(int, windows);
    QFETCH(bool, atStart);

    for (int i = 0; i < windows; ++i)
        writeCurve(args.at(i), i + 1);
    ScriptedDialogs dialogs;
    dialogs.answers << answer;
    if (atStart) {
        QStringList files;
        for (const QString &a : std::as_const(args))
            files << dir.filePath(a);
        flexApp()->StartUp(files);
    } else {
        QString errors;
        QVERIFY2(launch(args, runtime.path(), &errors), qPrintable(errors));
    }
    if (windows > 0)
        QTRY_COMPARE_WITH_TIMEOUT(liveWindows().size(), windows, 20000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.calls.size(), asked.size(), 10000);
    QTest::qWait(300);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Alert), asked);
    QCOMPARE(liveWindows().size(), windows);
    QVERIFY(dialogs.messages().isEmpty());
}

void tst_Launches::busyProgramIsWaitedFor()
{
    writeCurve(QStringLiteral("b.curv"), 2);
    ScriptedDialogs dialogs;
    QProcess p;
    startLaunch(p, {QStringLiteral("b.curv")});
    QVERIFY(p.waitForStarted());
    // This program is busy for longer than a launch ever waited before: nothing here runs.
    QThread::sleep(7);
    QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 20000);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(titles(), QStringList{"b.curv"}, 5000);
}

void tst_Launches::handOver_data()
{
    QTest::addColumn<QString>("there"); // what is at the socket's place
    QTest::addColumn<LaunchHandover::Start>("start");
    QTest::addColumn<bool>("listens"); // the launch then listens itself

    using S = LaunchHandover::Start;
    QTest::newRow("nobody") << "nothing" << S::RunHere << true;
    QTest::newRow("a socket a crashed run left") << "stale" << S::RunHere << true;
    QTest::newRow("a program that never answers") << "silent" << S::NotTaken << false;
}

void tst_Launches::handOver()
{
    QFETCH(QString, there);
    QFETCH(LaunchHandover::Start, start);
    QFETCH(bool, listens);

    QTemporaryDir own;
    const QString path = own.filePath(QStringLiteral("s"));
    int silent = -1;
    if (there == QLatin1String("stale"))
        QVERIFY(leaveStaleSocket(path));
    else if (there == QLatin1String("silent"))
        QVERIFY((silent = bindSocket(path, 4)) >= 0);

    LaunchHandover launch;
    launch.patienceMs = 1500;
    QElapsedTimer took;
    took.start();
    QCOMPARE(launch.handOver(path, {QStringLiteral("/tmp/a.curv")}), start);
    if (start == LaunchHandover::Start::NotTaken)
        QVERIFY2(took.elapsed() >= 1400, "the launch did not wait for the answer");
    QVERIFY(took.elapsed() < 10000);
    QCOMPARE(launch.isListening(), listens);
    if (silent >= 0)
        ::close(silent);
}

void tst_Launches::answeredLaunchesOpen_data()
{
    QTest::addColumn<QString>("ending"); // how the user ends the program, over and over

    QTest::newRow("Ctrl+W on each window, the last one included") << "close";
    QTest::newRow("Quit") << "quit";
}

void tst_Launches::answeredLaunchesOpen()
{
    // Several runs, as the moment the program ends falls each time at another point of a launch.
    QFETCH(QString, ending);
    for (int run = 1; run <= 3 && !QTest::currentTestFailed(); ++run)
        endWhileLaunching(ending, run);
}

void tst_Launches::endWhileLaunching(const QString &ending, int run)
{
    // A stream of real launches, one every few milliseconds, while the user ends the program
    // again and again, each time just as a launch arrives: whatever this program answered opens
    // here before it ends; a launch it no longer answered starts a program of its own.
    constexpr int count = 30;
    const QStringList files = numbered(QStringLiteral("r%1-%2.curv").arg(run), count);
    for (int i = 0; i < count; ++i)
        QVERIFY(!writeCurve(files.at(i), i + 1).isEmpty());
    writeCurve(QStringLiteral("a.curv"), 1);
    ScriptedDialogs dialogs;
    QObject context; // everything below goes with this run

    bool running = true;
    QStringList answered;
    connect(flexApp()->launchHandover(), &LaunchHandover::launched, &context,
            [&](const QStringList &paths) {
                if (running)
                    answered += paths;
            });
    OpenedFiles opened;

    std::vector<std::unique_ptr<QProcess>> launches;
    QTimer stream;
    connect(&stream, &QTimer::timeout, &context, [&] {
        if (launches.size() >= size_t(count)) {
            stream.stop();
            return;
        }
        launches.push_back(std::make_unique<QProcess>());
        startLaunch(*launches.back(), {files.at(qsizetype(launches.size()) - 1)});
    });
    const auto end = [&] {
        if (!running)
            return;
        if (ending == QLatin1String("quit")) {
            flexApp()->_FileQuit_Action();
            return;
        }
        for (winCurveEditor *w : liveWindows())
            w->_FileCloseWIndow_Action();
    };
    QTimer user;
    connect(&user, &QTimer::timeout, &context, [&] {
        if (flexApp()->startingUp())
            return;
        if (!stream.isActive() && launches.empty())
            stream.start(8);
        if (answered.isEmpty())
            return; // the launches have begun to arrive
        // The user's key comes just as a launch arrives, while the program is busy: the launch is
        // taken in the turn of the event loop after this one, and read in the key's turn.
        QLocalServer *server = flexApp()->launchHandover()->findChild<QLocalServer *>();
        pollfd pending{int(server ? server->socketDescriptor() : -1), POLLIN, 0};
        if (!server || (::poll(&pending, 1, 200) != 1 && stream.isActive()))
            return;
        QThread::msleep(100); // its files follow it
        user.stop();
        QTimer::singleShot(0, &context, [&] {
            QMetaObject::invokeMethod(
                &context,
                [&] {
                    end();
                    user.start(5);
                },
                Qt::QueuedConnection);
        });
    });
    user.start(5);
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, &context, [] { QCoreApplication::exit(3); });
    safety.start(60000);

    const int status = flexApp()->Run({dir.filePath(QStringLiteral("a.curv"))});
    // Quit's last close left Qt's own quit behind, which ends nothing once the run is over;
    // handled here, it would end every event loop this test starts later.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    running = false;
    opened.on = false;
    user.stop();
    stream.stop();
    safety.stop();

    // Each launch was taken, by this program or by the one program a later launch started once
    // nobody listened here any more, which runs on.
    const auto stillRunning = [&] {
        QList<QProcess *> out;
        for (const auto &p : launches) {
            if (p->state() != QProcess::NotRunning)
                out << p.get();
        }
        return out;
    };
    QDeadlineTimer settle(20000);
    while (stillRunning().size() > 1 && !settle.hasExpired())
        QTest::qWait(50);
    QTest::qWait(500);
    const QList<QProcess *> ownPrograms = stillRunning();
    for (QProcess *p : ownPrograms) {
        p->kill();
        p->waitForFinished();
    }
    QCOMPARE(status, 0);
    QVERIFY2(ownPrograms.size() <= 1, "launches waited, or ran on their own beside each other");
    for (const auto &p : launches) {
        if (ownPrograms.contains(p.get()))
            continue;
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }

    QVERIFY2(!answered.isEmpty(), "no launch reached this program: the run shows nothing");
    QStringList lost;
    for (const QString &f : std::as_const(answered)) {
        if (!opened.files.contains(f))
            lost << QFileInfo(f).fileName();
    }
    QVERIFY2(lost.isEmpty(),
             qPrintable(QStringLiteral("run %1: answered, never opened: %2 (of %3 answered)")
                            .arg(run)
                            .arg(lost.join(QLatin1Char(' ')))
                            .arg(answered.size())));
    QVERIFY(dialogs.calls.isEmpty());

    // The program listens again for the next run.
    deleteAllWindows();
    if (!listening(LaunchHandover::socketPath()))
        QVERIFY(!flexApp()->_HandToRunningProgram({}));
}

void tst_Launches::badArgumentsHoldNothingUp_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("said");    // by the launch, on stderr
    QTest::addColumn<QStringList>("windows"); // that opened here

    const QString skipped = QStringLiteral("Flexigraph skips an empty argument: no file has an "
                                           "empty name.");
    QTest::newRow("an empty argument is skipped, the file handed over")
        << QStringList{"", "a.curv"} << 0 << QStringList{skipped} << QStringList{"a.curv"};
    QTest::newRow("only empty arguments: a new window")
        << QStringList{"", ""} << 0
        << QStringList{"Flexigraph skips 2 empty arguments: no file has an empty name."}
        << QStringList{"untitled"};

    // Longer than any file's name can be: the running program is not asked.
    const QString tooLong = QString(4100, 'x') + QStringLiteral(".curv");
    const QString cannotOpen = QStringLiteral("Flexigraph cannot open %1...: the name is too long.")
                                   .arg(dir.filePath(tooLong).left(80));
    QTest::newRow("the only name is too long")
        << QStringList{tooLong} << 1 << QStringList{cannotOpen} << QStringList{};
    QTest::newRow("control: a name too long beside one that opens")
        << QStringList{tooLong, "a.curv"} << 0 << QStringList{cannotOpen} << QStringList{"a.curv"};

    // More parts than the listener takes: 1000 names a part, 256 parts.
    QTest::newRow("more names than a launch may hand over")
        << numbered(QStringLiteral("%1"), LaunchHandover::MaxFiles * LaunchHandover::MaxParts + 1)
        << 1
        << QStringList{"Flexigraph runs already but refused the files (more names than one "
                       "launch may hand over); they were not opened."}
        << QStringList{};
}

void tst_Launches::badArgumentsHoldNothingUp()
{
    // A launch with an argument the running program could not take: what can be handed over
    // is, at once, and the launch says in one line what it left out, or why nothing opened.
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, said);
    QFETCH(QStringList, windows);

    writeCurve(QStringLiteral("a.curv"), 1);
    ScriptedDialogs dialogs;
    // A command line of a quarter of a million names needs room on the launch's stack.
    rlimit savedStack{};
    QVERIFY(::getrlimit(RLIMIT_STACK, &savedStack) == 0);
    if (args.size() > 1000) {
        rlimit room = savedStack;
        room.rlim_cur = std::min<rlim_t>(savedStack.rlim_max, rlim_t(512) << 20);
        if (room.rlim_cur < (rlim_t(64) << 20) || ::setrlimit(RLIMIT_STACK, &room) != 0)
            QSKIP("The stack limit leaves no room for a command line this long.");
    }

    QElapsedTimer took;
    took.start();
    QStringList heard;
    const int ended = launchFor(args, 20000, &heard);
    ::setrlimit(RLIMIT_STACK, &savedStack);
    QVERIFY2(took.elapsed() < 15000, "the launch was held up");
    QCOMPARE(ended, status);
    QCOMPARE(heard, said);
    if (!windows.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(titles(), windows, 5000);
    QTest::qWait(300);
    QCOMPARE(titles(), windows);
    QVERIFY(dialogs.calls.isEmpty());
}

void tst_Launches::emptyArgumentsWithNobodyRunning()
{
    // The first launch skips an empty argument the same way, and runs with the rest.
    writeCurve(QStringLiteral("a.curv"), 1);
    QTemporaryDir ownRuntime;
    QVERIFY(ownRuntime.isValid());
    QProcess first;
    first.setProcessEnvironment(launchEnvironment(ownRuntime.path(), home.path()));
    first.setWorkingDirectory(dir.path());
    first.start(QStringLiteral(FLEXIGRAPH_PROGRAM), {QString(), QStringLiteral("a.curv")});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(listening(socketPathFor(ownRuntime.path())), 20000);
    QTest::qWait(300);
    const bool runs = first.state() == QProcess::Running;
    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
    QStringList said;
    for (const QString &line : QString::fromLocal8Bit(first.readAllStandardError()).split('\n')) {
        if (line.startsWith(QLatin1String("Flexigraph")))
            said << line;
    }
    QVERIFY(runs);
    QCOMPARE(said, QStringList{"Flexigraph skips an empty argument: no file has an empty name."});
}

void tst_Launches::everyFileNamedAtStartIsOffered_data()
{
    QTest::addColumn<bool>("atStart"); // the files are the program's own, else a later launch's

    QTest::newRow("named when the program starts") << true;
    QTest::newRow("control: handed over to the running program") << false;
}

void tst_Launches::everyFileNamedAtStartIsOffered()
{
    // Two collections and a curve: each collection's curves are offered in turn, then the curve
    // opens.
    QFETCH(bool, atStart);
    const QStringList files{writeCollection(QStringLiteral("coll3.curv"), 3),
                            writeCollection(QStringLiteral("coll60.curv"), 60),
                            writeCurve(QStringLiteral("single.curv"), 7)};
    ScriptedDialogs dialogs;
    if (atStart) {
        flexApp()->StartUp(files);
    } else {
        QString errors;
        QVERIFY2(launch({"coll3.curv", "coll60.curv", "single.curv"}, runtime.path(), &errors),
                 qPrintable(errors));
    }

    for (const auto &[file, rows] : {std::pair{files.at(0), 3}, std::pair{files.at(1), 60}}) {
        QTRY_VERIFY_WITH_TIMEOUT(shownPicker() && shownPicker()->file == file, 5000);
        QCOMPARE(shownPicker()->list()->topLevelItemCount(), rows);
        QVERIFY(titles().isEmpty());
        QTest::mouseClick(shownPicker()->btnCancel(), Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(titles(), QStringList{"single.curv"}, 5000);
    QVERIFY(!shownPicker());
    QVERIFY(dialogs.calls.isEmpty());
}

void tst_Launches::socketFileGone_data()
{
    QTest::addColumn<QString>("there"); // at the socket's path once its file is removed
    QTest::addColumn<bool>("takenBack");

    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("a socket nobody listens at") << "stale" << true;
    QTest::newRow("a plain file") << "file" << true;
    QTest::newRow("control: a program that listens there keeps its place") << "listener" << false;
    QTest::newRow("a second program took the place, then was killed: its socket stays, dead")
        << "program killed" << true;
    QTest::newRow("a second program took the place, then ended: its socket file went")
        << "program ended" << true;
}

void tst_Launches::socketFileGone()
{
    // A cleaner or a tidy user removes the socket file while this program runs: within the
    // watch's second it listens there again, and the next launch reaches it.
    QFETCH(QString, there);
    QFETCH(bool, takenBack);

    writeCurve(QStringLiteral("b.curv"), 2);
    writeCurve(QStringLiteral("c.curv"), 3);
    ScriptedDialogs dialogs;
    const QString path = LaunchHandover::socketPath();
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(listening(path));
    QCOMPARE(::unlink(name.constData()), 0);
    int other = -1;
    QProcess second;
    if (there.startsWith(QLatin1String("program"))) {
        // A launch while this program cannot answer (its event loop held here, as a stopped
        // program's is): it finds nobody at the path and runs, listening there itself.
        startLaunch(second, {QStringLiteral("c.curv")});
        QVERIFY(second.waitForStarted(10000));
        const QDeadlineTimer up(20000);
        while (!listening(path) && !up.hasExpired() && second.state() == QProcess::Running)
            QThread::msleep(50);
        QVERIFY(listening(path));
        QCOMPARE(second.state(), QProcess::Running);
    } else if (there == QLatin1String("stale")) {
        QVERIFY(leaveStaleSocket(path));
    } else if (there == QLatin1String("file")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a socket");
    } else if (there == QLatin1String("listener")) {
        QVERIFY((other = bindSocket(path, 4)) >= 0);
    }
    struct stat before
    {
    };
    ::lstat(name.constData(), &before);

    if (!takenBack || second.state() == QProcess::Running) {
        // Whoever listens there keeps the place while it runs.
        QTest::qWait(2500);
        struct stat after
        {
        };
        QCOMPARE(::lstat(name.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        if (!takenBack) {
            ::close(other);
            ::unlink(name.constData());
            return;
        }
        second.kill();
        QVERIFY(second.waitForFinished(10000));
        if (there == QLatin1String("program ended"))
            QCOMPARE(::unlink(name.constData()), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(listening(path), 3000);
    QString errors;
    QVERIFY2(launch({QStringLiteral("b.curv")}, runtime.path(), &errors), qPrintable(errors));
    QTRY_COMPARE_WITH_TIMEOUT(titles(), QStringList{"b.curv"}, 5000);
    QVERIFY(dialogs.calls.isEmpty());
}

void tst_Launches::heldLaunchShowsWhy_data()
{
    QTest::addColumn<QString>("holder"); // over the window of a.curv, which has unsaved changes
    QTest::addColumn<QString>("file");   // launched while the user works in another window
    QTest::addColumn<bool>("held");

    QTest::newRow("a connect sheet holds no launch of another file") << "connect"
                                                                     << "b.curv" << false;
    QTest::newRow("an export sheet holds no launch of another file") << "export"
                                                                     << "b.curv" << false;
    QTest::newRow("a connect sheet holds a launch of its window's file, and comes forward")
        << "connect"
        << "a.curv" << true;
    QTest::newRow("an export sheet holds a launch of its window's file, and comes forward")
        << "export"
        << "a.curv" << true;
    QTest::newRow("a question holds every launch, and comes forward") << "question"
                                                                      << "b.curv" << true;
}

void tst_Launches::heldLaunchShowsWhy()
{
    // A file opened from the desktop while a window shows a sheet or asks a question: it opens
    // at once, or what holds it comes forward at once and it opens when that is done.
    QFETCH(QString, holder);
    QFETCH(QString, file);
    QFETCH(bool, held);

    writeCurve(QStringLiteral("a.curv"), 1);
    writeCurve(QStringLiteral("b.curv"), 2);
    ScriptedDialogs dialogs;
    dialogs.answers << Dialogs::Answer::Cancel;
    QVERIFY(flexApp()->OpenFile(dir.filePath(QStringLiteral("a.curv"))));
    QPointer<winCurveEditor> a = liveWindows().value(0);
    QVERIFY(QTest::qWaitForWindowActive(a));
    changeTheNumber(a);
    QVERIFY(a->ContentsChanged());
    flexApp()->Event_NewDocument(); // the window the user goes on working in
    QPointer<winCurveEditor> work = liveWindows().value(1);
    QVERIFY(work);

    QPointer<QWidget> sheet;
    std::unique_ptr<QMessageBox> question;
    if (holder == QLatin1String("connect")) {
        flexApp()->ShowConnectSheet(a);
        sheet = flexApp()->connectWindow;
    } else if (holder == QLatin1String("export")) {
        flexApp()->OpenExportSheet(a);
        sheet = flexApp()->exportWindows.value(0).data();
    } else {
        question =
            std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Flexigraph"),
                                          QStringLiteral("A question"), QMessageBox::Ok, a);
        question->setWindowModality(Qt::WindowModal);
        sheet = question.get();
    }

    // What the user sees while the launch is taken: recorded in the question's own loop when
    // there is one.
    QProcess p;
    bool working = false;
    bool ended = false;
    QPointer<QWidget> inFront;
    QStringList shown;
    qsizetype asked = -1;
    const auto launchNow = [&] {
        work->activateWindow();
        working = QTest::qWaitForWindowActive(work);
        startLaunch(p, {file});
        ended = p.waitForStarted(10000);
        for (QDeadlineTimer t(20000); ended && p.state() != QProcess::NotRunning;) {
            if (t.hasExpired())
                ended = false;
            QTest::qWait(20);
        }
        // Opened, or held for a while with its holder in front.
        for (QDeadlineTimer t(held ? 1000 : 5000); !t.hasExpired();) {
            if (!held && titles().contains(file))
                break;
            QTest::qWait(20);
        }
        inFront = QApplication::activeWindow();
        shown = titles();
        asked = dialogs.calls.size();
    };
    if (question) {
        QTimer::singleShot(0, question.get(), [&] {
            launchNow();
            question->done(0);
        });
        QTimer::singleShot(40000, question.get(), [&] { question->done(0); });
        question->exec();
    } else {
        QVERIFY(sheet && sheet->isVisible());
        launchNow();
    }

    QVERIFY(working);
    QVERIFY(ended);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    if (!held) {
        // At once, beside the sheet, which stays as it was.
        QCOMPARE(shown, (QStringList{"a.curv", "untitled", file}));
        QCOMPARE(inFront.data(), static_cast<QWidget *>(liveWindows().value(2)));
        QVERIFY(sheet->isVisible());
        QVERIFY(dialogs.calls.isEmpty());
        return;
    }
    QCOMPARE(shown, (QStringList{"a.curv", "untitled"}));
    QCOMPARE(asked, 0);
    QCOMPARE(inFront.data(), sheet.data());

    // Once the sheet is done, the launch opens: the changed file asks first.
    if (sheet)
        sheet->close();
    if (file == QLatin1String("a.curv")) {
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.count(ScriptedDialogs::Kind::Alert), 1, 5000);
        QCOMPARE(dialogs.calls.first().text, reopen);
        QCOMPARE(dialogs.calls.first().parent.data(), a.data());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(titles(), (QStringList{"a.curv", "untitled", file}), 5000);
    }
}

FLEX_APP_TEST_MAIN(tst_Launches)
#include "tst_launches.moc"
