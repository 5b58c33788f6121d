// A second launch while Flexigraph runs: the launch hands its files to the running program, which
// opens them as it opens any file the system hands it, and the launch ends. Two real processes:
// this test as the running program with the built program as the later launch, and the built
// program twice, once over a socket a crashed run left behind. Then what the listener refuses.

#include "AppFixture.h"

#include "app/FlexApp.h"
#include "app/LaunchHandover.h"
#include "document/winCurveEditor.h"
#include "editor/ctlCurveEditor.h"
#include "ui/ScriptedDialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char curveText[] =
    R"({"object":"FlexigraphCurve","version":1.0,"id":%1,"label":"Curve %1","data":{"mode":"bezier","controlPoints":[{"x":0.3,"y":0.6}]}})";

QList<winCurveEditor *> liveWindows()
{
    QList<winCurveEditor *> out;
    for (const auto &w : flexApp()->windows) {
        if (w && !w->Closing && w->isVisible())
            out << w;
    }
    return out;
}

// The environment of a launch of the built program: this display, its runtime folder, a home
// and preferences of its own, no splash and no update check.
QProcessEnvironment launchEnvironment(const QString &runtimeDir, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("FLEXIGRAPH_NO_SPLASH"), QStringLiteral("1"));
    env.insert(QStringLiteral("FLEXIGRAPH_NO_UPDATE_CHECK"), QStringLiteral("1"));
    return env;
}

// The socket a program started with this runtime folder listens on.
QString socketPathFor(const QString &runtimeDir)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtimeDir.toLocal8Bit());
    const QString path = LaunchHandover::socketPath();
    qputenv("XDG_RUNTIME_DIR", saved);
    return path;
}

// A socket file with nobody behind it, as a program that was killed leaves it.
bool leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (size_t(name.size()) >= sizeof(addr.sun_path)) {
        ::close(fd);
        return false;
    }
    memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return bound && QFile::exists(path);
}

// Whether something accepts connections at path.
bool listening(const QString &path)
{
    QLocalSocket s;
    s.connectToServer(path);
    const bool up = s.waitForConnected(500);
    s.abort();
    return up;
}

QByteArray header(const QByteArray &magic, quint32 length)
{
    QByteArray out = magic;
    out.resize(12);
    qToBigEndian(length, out.data() + 8);
    return out;
}

} // namespace

class tst_Launches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void laterLaunchOpensItsFilesHere_data();
    void laterLaunchOpensItsFilesHere();
    void builtProgramTwice_data();
    void builtProgramTwice();
    void listenerTakesPathsOnly_data();
    void listenerTakesPathsOnly();

private:
    QString writeCurve(const QString &name, int id);
    // Runs the built program with args in `dir`; false when it did not end, or not with 0, within
    // a few seconds.
    bool launch(const QStringList &args, const QString &runtimeDir, QString *errors = nullptr);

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
    f.write(QString::fromLatin1(curveText).arg(id).toUtf8());
    return path;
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
        QCOMPARE(LaunchHandover::send(socket, {}, 1000), LaunchHandover::Result::NobodyListens);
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
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("two paths") << LaunchHandover::message({"/tmp/a b.curv", "/tmp/ü.curv"}) << true
                               << QStringList{"/tmp/a b.curv", "/tmp/ü.curv"};
    QTest::newRow("no paths: a new window") << LaunchHandover::message({}) << true << QStringList{};
    QTest::newRow("another program's greeting")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << false << QStringList{};
    QTest::newRow("longer than allowed")
        << header("FLXOPEN1", quint32(LaunchHandover::MaxBytes + 1)) << false << QStringList{};
    QTest::newRow("a relative path")
        << LaunchHandover::message({"/tmp/a.curv", "b.curv"}) << false << QStringList{};
    QTest::newRow("not UTF-8") << header("FLXOPEN1", 8) + QByteArray("/tmp/\xff\xfe\0", 8) << false
                               << QStringList{};
    QTest::newRow("a path without its end")
        << header("FLXOPEN1", 6) + QByteArray("/tmp/a") << false << QStringList{};
    QTest::newRow("an empty path")
        << header("FLXOPEN1", 1) + QByteArray(1, '\0') << false << QStringList{};
    QTest::newRow("a path longer than a path can be")
        << LaunchHandover::message({"/" + QString(int(LaunchHandover::MaxPathBytes), 'a')}) << false
        << QStringList{};
    QStringList many;
    for (int i = 0; i <= LaunchHandover::MaxFiles; ++i)
        many << QStringLiteral("/f");
    QTest::newRow("too many paths") << LaunchHandover::message(many) << false << QStringList{};
    QTest::newRow("a sender that stops halfway")
        << LaunchHandover::message({"/tmp/a.curv"}).left(15) << false << QStringList{};
}

void tst_Launches::listenerTakesPathsOnly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    QFETCH(QStringList, paths);

    LaunchHandover listener;
    listener.timeoutMs = 300;
    QTemporaryDir own;
    const QString socketPath = own.filePath(QStringLiteral("s"));
    QVERIFY(listener.listen(socketPath));
    QSignalSpy launched(&listener, &LaunchHandover::launched);

    QLocalSocket s;
    s.connectToServer(socketPath);
    QVERIFY(s.waitForConnected(2000));
    s.write(bytes);
    QVERIFY(s.waitForBytesWritten(2000));
    // The listener answers and closes, or closes without a word.
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), QLocalSocket::UnconnectedState, 5000);
    const QByteArray reply = s.readAll();
    QCOMPARE(reply, taken ? QByteArray("OK") : QByteArray());
    QCOMPARE(launched.size(), taken ? 1 : 0);
    if (taken)
        QCOMPARE(launched.first().first().toStringList(), paths);
}

FLEX_APP_TEST_MAIN(tst_Launches)
#include "tst_launches.moc"
