// The hand-over between launches is private to its user: its socket and its lock live only in the
// user's own runtime folder, and without one there is no hand-over at all, each launch running on
// its own; a launch hands nothing to a listener of another user, and the listener takes nothing
// from one; a lock that is not a regular file blocks no start. The listener keeps few connections
// open, listens again once Qt has closed it, and removes no socket but its own. What another user
// plants is planted by a child that becomes "nobody", which needs the test to run as root.

#include "AppFixture.h"
#include "LaunchFixture.h"

#include "app/FlexApp.h"
#include "app/LaunchHandover.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

QString userName()
{
    const passwd *pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
}

// Runs `work` in a child process that has become "nobody"; the child ends with what work returns.
// The work makes system calls only: the child is a copy of a program with threads.
pid_t asNobody(const std::function<int()> &work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(100);
        ::_exit(work());
    }
    return pid;
}

// The child's exit status once it has ended, this program's events turning meanwhile; -1 when it
// did not end in time (it is then killed).
int childStatus(pid_t pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        QTest::qWait(20);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A listener another user planted: it answers "OK" to every connection and writes what it was
// sent into the pipe it is given, for twenty seconds. `fd` is its socket, bound already.
int plantedListener(int fd, int out)
{
    ::alarm(20);
    if (::listen(fd, 8) != 0)
        return 1;
    for (;;) {
        const int c = ::accept(fd, nullptr, nullptr);
        if (c < 0)
            return 2;
        char buffer[4096];
        pollfd p{c, POLLIN, 0};
        while (::poll(&p, 1, 500) > 0) {
            const ssize_t n = ::read(c, buffer, sizeof buffer);
            if (n <= 0)
                break;
            if (::write(out, buffer, size_t(n)) < 0)
                return 3;
        }
        ::send(c, "OK", 2, MSG_NOSIGNAL); // the launch may have gone already
        ::close(c);
    }
}

// What the planted listener was sent so far.
QByteArray drain(int in)
{
    QByteArray out;
    char buffer[4096];
    pollfd p{in, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

// The name of the socket an earlier version put into the shared temporary folder.
QString oldSharedName()
{
    return QStringLiteral("flexigraph-%1-%2").arg(::getuid()).arg(QGuiApplication::platformName());
}

// Runs the built program with a.curv and returns once it has started (its preference file is
// written) or failed to within ten seconds.
bool startsAndRuns(QProcess &p, const QProcessEnvironment &env, const QString &home,
                   const QString &folder)
{
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral(FLEXIGRAPH_PROGRAM), {QStringLiteral("a.curv")});
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (QFile::exists(preferencesOf(home)))
            break;
        if (p.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(20);
    }
    // Started, and still there a moment later: it neither handed over nor ended.
    QTest::qWait(500);
    return QFile::exists(preferencesOf(home)) && p.state() == QProcess::Running;
}

void stop(QProcess &p)
{
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
    }
}

} // namespace

class tst_LaunchPrivacy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void privateFolder_data();
    void privateFolder();
    void noPrivateFolderNoHandOver();
    void plantedByAnotherUser_data();
    void plantedByAnotherUser();
    void lockThatIsNoFile_data();
    void lockThatIsNoFile();
    void listenerRefusesAnotherUser();
    void connectionsBeyondTheLimitCloseAtOnce();
    void listensAgainAfterItStopped();
    void endingLeavesAnotherListenersSocket_data();
    void endingLeavesAnotherListenersSocket();

private:
    QTemporaryDir dir;
    QByteArray savedRuntime;
    QByteArray savedTemp;
};

void tst_LaunchPrivacy::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFile::exists(QStringLiteral(FLEXIGRAPH_PROGRAM)));
    QFile a(dir.filePath(QStringLiteral("a.curv")));
    QVERIFY(a.open(QIODevice::WriteOnly));
    a.write(QString::fromLatin1(curveFileText).arg(1).toUtf8());
    savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    savedTemp = qgetenv("TMPDIR");
}

void tst_LaunchPrivacy::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
}

void tst_LaunchPrivacy::privateFolder_data()
{
    // What XDG_RUNTIME_DIR names, and what stands where Qt puts its own runtime folder in the
    // temporary folder, when it needs one: "own" a folder of this user only, "open" one others
    // may enter, "link" a link to a folder of this user only, "nobody's" a folder of another user,
    // "missing" nothing, "unset" no variable at all.
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("qtsOwn");
    QTest::addColumn<QString>("taken"); // "variable", "Qt's own" or nothing: no hand-over

    QTest::newRow("the user's own") << "own"
                                    << "missing"
                                    << "variable";
    QTest::newRow("missing: made for the user") << "missing"
                                                << "missing"
                                                << "variable";
    QTest::newRow("open to others: Qt's own instead") << "open"
                                                      << "missing"
                                                      << "Qt's own";
    QTest::newRow("a link: Qt's own instead") << "link"
                                              << "missing"
                                              << "Qt's own";
    QTest::newRow("unset: Qt's own") << "unset"
                                     << "missing"
                                     << "Qt's own";
    QTest::newRow("unset, and Qt's own is a link") << "unset"
                                                   << "link" << QString();
    QTest::newRow("another user's: Qt's own instead") << "nobody's"
                                                      << "missing"
                                                      << "Qt's own";
    QTest::newRow("unset, and Qt's own is another user's") << "unset"
                                                           << "nobody's" << QString();
}

void tst_LaunchPrivacy::privateFolder()
{
    QFETCH(QString, variable);
    QFETCH(QString, qtsOwn);
    QFETCH(QString, taken);
    if ((variable == QLatin1String("nobody's") || qtsOwn == QLatin1String("nobody's"))
        && ::geteuid() != 0)
        QSKIP("A folder of another user can be made only by root.");

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(::chmod(QFile::encodeName(temp.path()).constData(), 01777) == 0);
    const QString privateOne = temp.filePath(QStringLiteral("private"));
    QVERIFY(QDir().mkdir(privateOne));
    QVERIFY(::chmod(QFile::encodeName(privateOne).constData(), 0700) == 0);

    // Puts the kind of thing asked for at path.
    const auto make = [&](const QString &kind, const QString &path) {
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("own"))
            return ::mkdir(name.constData(), 0700) == 0;
        if (kind == QLatin1String("open"))
            return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), 0755) == 0;
        if (kind == QLatin1String("link"))
            return QFile::link(privateOne, path);
        if (kind == QLatin1String("nobody's"))
            return ::mkdir(name.constData(), 0700) == 0
                && ::chown(name.constData(), nobody, nobody) == 0;
        return true;
    };
    const QString variablePath = temp.filePath(QStringLiteral("run"));
    const QString qtsOwnPath = temp.filePath(QStringLiteral("runtime-") + userName());
    QVERIFY(make(variable, variablePath));
    QVERIFY(make(qtsOwn, qtsOwnPath));
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    if (variable == QLatin1String("unset"))
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(variablePath));

    const QString expected = taken == QLatin1String("variable") ? variablePath
        : taken.isEmpty()                                       ? QString()
                                                                : qtsOwnPath;
    QCOMPARE(LaunchHandover::privateFolder(), expected);
    const QString socket = LaunchHandover::socketPath();
    QCOMPARE(socket.isEmpty(), expected.isEmpty());
    if (!socket.isEmpty())
        QCOMPARE(QFileInfo(socket).path(), expected);
}

void tst_LaunchPrivacy::noPrivateFolderNoHandOver()
{
    // No runtime folder of this user's own: Qt's own in the temporary folder is a link.
    QTemporaryDir temp;
    QVERIFY(::chmod(QFile::encodeName(temp.path()).constData(), 01777) == 0);
    QVERIFY(QFile::link(dir.path(), temp.filePath(QStringLiteral("runtime-") + userName())));
    QTemporaryDir firstHome;
    QTemporaryDir secondHome;
    QProcessEnvironment env = launchEnvironment(QString(), firstHome.path());
    env.insert(QStringLiteral("TMPDIR"), temp.path());

    QProcess first;
    QVERIFY(startsAndRuns(first, env, firstHome.path(), dir.path()));
    // The second launch does not find the first: both run, each on its own.
    env.insert(QStringLiteral("HOME"), secondHome.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), secondHome.path() + QStringLiteral("/config"));
    QProcess second;
    QVERIFY2(startsAndRuns(second, env, secondHome.path(), dir.path()),
             qPrintable(QString::fromLocal8Bit(second.readAllStandardError())));
    QCOMPARE(first.state(), QProcess::Running);
    // Nothing of theirs went into the shared temporary folder.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("runtime-") + userName()});
    stop(second);
    stop(first);
}

void tst_LaunchPrivacy::plantedByAnotherUser_data()
{
    QTest::addColumn<QString>("planted");

    QTest::newRow("a listener in the shared temporary folder") << "shared listener";
    QTest::newRow("a pipe as the lock in the shared temporary folder") << "shared pipe";
    QTest::newRow("a listener of another user in the runtime folder") << "runtime listener";
}

void tst_LaunchPrivacy::plantedByAnotherUser()
{
    QFETCH(QString, planted);
    if (::geteuid() != 0)
        QSKIP("Planting as another user needs root, to become that user.");

    // The shared temporary folder, in which another user has taken the name of Qt's own runtime
    // folder of this user, so that Qt offers none; and a runtime folder of this user's own.
    QTemporaryDir temp;
    QTemporaryDir runtime;
    QTemporaryDir home;
    QVERIFY(::chmod(QFile::encodeName(temp.path()).constData(), 01777) == 0);
    const QByteArray qtsOwn =
        QFile::encodeName(temp.filePath(QStringLiteral("runtime-") + userName()));
    QCOMPARE(childStatus(asNobody([&] { return ::mkdir(qtsOwn.constData(), 0755); }), 5000), 0);

    const bool shared = planted.startsWith(QLatin1String("shared"));
    const QString place = shared ? temp.filePath(oldSharedName()) : socketPathFor(runtime.path());
    const QByteArray name = QFile::encodeName(place);
    const sockaddr_un address = socketAddress(place);
    int pipe[2] = {-1, -1};
    QVERIFY(::pipe2(pipe, O_CLOEXEC) == 0);
    pid_t planter = -1;
    if (planted.endsWith(QLatin1String("pipe"))) {
        const QByteArray lock = name + ".lock";
        QCOMPARE(childStatus(asNobody([&] { return ::mkfifo(lock.constData(), 0666); }), 5000), 0);
    } else {
        // In the shared folder the other user makes the socket; into this user's folder only
        // root could have put it: here the listener becomes the other user as it listens.
        const int bound = shared ? -1 : bindSocket(place);
        QVERIFY(shared || bound >= 0);
        planter = asNobody([&] {
            const int fd = bound >= 0 ? bound : bindTo(address);
            return fd < 0 ? 4 : plantedListener(fd, pipe[1]);
        });
        if (bound >= 0)
            ::close(bound);
        QTRY_VERIFY_WITH_TIMEOUT(listening(place), 5000);
        drain(pipe[0]); // the look above
    }

    QProcessEnvironment env = launchEnvironment(shared ? QString() : runtime.path(), home.path());
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    QProcess launch;
    const bool ran = startsAndRuns(launch, env, home.path(), dir.path());
    const QString errors = QString::fromLocal8Bit(launch.readAllStandardError());
    const QByteArray heard = drain(pipe[0]);
    stop(launch);
    if (planter > 0) {
        ::kill(planter, SIGKILL);
        ::waitpid(planter, nullptr, 0);
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
    QVERIFY2(ran, qPrintable(errors));
    QVERIFY2(heard.isEmpty(), heard.constData());
}

void tst_LaunchPrivacy::lockThatIsNoFile_data()
{
    QTest::addColumn<QString>("lock");
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a link to a file") << "link";
    QTest::newRow("a folder") << "folder";
}

void tst_LaunchPrivacy::lockThatIsNoFile()
{
    // Not a lock this program made: the launch cannot tell whether another runs, and runs on its
    // own without waiting, and without listening.
    QFETCH(QString, lock);
    QTemporaryDir runtime;
    QTemporaryDir home;
    const QString socket = socketPathFor(runtime.path());
    const QByteArray name = QFile::encodeName(socket + QStringLiteral(".lock"));
    const QString target = dir.filePath(QStringLiteral("target"));
    if (lock == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (lock == QLatin1String("link")) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept");
        f.close();
        QVERIFY(QFile::link(target, QFile::decodeName(name)));
    } else {
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
    }

    QProcess launch;
    const bool ran = startsAndRuns(launch, launchEnvironment(runtime.path(), home.path()),
                                   home.path(), dir.path());
    const bool listens = listening(socket);
    stop(launch);
    QVERIFY(ran);
    QVERIFY(!listens);
    if (lock == QLatin1String("link")) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
    }
}

void tst_LaunchPrivacy::listenerRefusesAnotherUser()
{
    if (::geteuid() != 0)
        QSKIP("Connecting as another user needs root, to become that user.");
    // A place the other user can reach, which a real listener never has: only the user check
    // stands between that user and this program.
    QTemporaryDir open;
    QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0777) == 0);
    const QString path = open.filePath(QStringLiteral("s"));
    LaunchHandover listener;
    QVERIFY(listener.listen(path));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
    QSignalSpy launched(&listener, &LaunchHandover::launched);

    const sockaddr_un address = socketAddress(path);
    const QByteArray message = LaunchHandover::message({QStringLiteral("/tmp/a.curv")});
    const pid_t child = asNobody([&] {
        const int fd = connectTo(address);
        if (fd < 0)
            return 2; // could not even connect: the test shows nothing
        ::send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL);
        char reply[2] = {};
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) > 0 && ::read(fd, reply, 2) == 2)
            return 1; // answered
        return 0;
    });
    QCOMPARE(childStatus(child, 10000), 0);
    QCOMPARE(launched.size(), 0);
}

void tst_LaunchPrivacy::connectionsBeyondTheLimitCloseAtOnce()
{
    QTemporaryDir own;
    const QString path = own.filePath(QStringLiteral("s"));
    LaunchHandover listener;
    listener.timeoutMs = 3000;
    QVERIFY(listener.listen(path));
    QSignalSpy launched(&listener, &LaunchHandover::launched);

    // Idle connections, more than the listener keeps.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < LaunchHandover::MaxConnections + 4; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(path);
        QVERIFY(idle.back()->waitForConnected(2000));
    }
    QTest::qWait(500);
    const auto stillOpen = [&] {
        int n = 0;
        for (const auto &s : idle)
            n += s->state() == QLocalSocket::ConnectedState ? 1 : 0;
        return n;
    };
    QCOMPARE(stillOpen(), LaunchHandover::MaxConnections);

    // Once the idle ones are dropped, launches are taken again.
    QTRY_COMPARE_WITH_TIMEOUT(stillOpen(), 0, 5000);
    QLocalSocket s;
    s.connectToServer(path);
    QVERIFY(s.waitForConnected(2000));
    s.write(LaunchHandover::message({QStringLiteral("/tmp/a.curv")}));
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), QLocalSocket::UnconnectedState, 5000);
    QCOMPARE(s.readAll(), QByteArray("OK"));
    QCOMPARE(launched.size(), 1);
}

void tst_LaunchPrivacy::listensAgainAfterItStopped()
{
    QTemporaryDir own;
    const QString path = own.filePath(QStringLiteral("s"));
    LaunchHandover listener;
    QVERIFY(listener.listen(path));
    QSignalSpy launched(&listener, &LaunchHandover::launched);

    // A launch connects while this process has no file descriptor left to take the connection
    // with: Qt closes the server and removes its socket.
    const sockaddr_un address = socketAddress(path);
    const pid_t child = ::fork();
    if (child == 0) {
        ::usleep(300000);
        connectTo(address);
        ::sleep(2);
        ::_exit(0);
    }
    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
    std::vector<int> held;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        held.push_back(fd);
    QTest::qWait(1500);
    const bool stopped = !listener.isListening();
    for (const int fd : held)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ::waitpid(child, nullptr, 0);
    QVERIFY2(stopped, "the listener never stopped: this test shows nothing");

    QTRY_VERIFY_WITH_TIMEOUT(listener.isListening(), 5000);
    QLocalSocket s;
    s.connectToServer(path);
    QVERIFY(s.waitForConnected(2000));
    s.write(LaunchHandover::message({QStringLiteral("/tmp/a.curv")}));
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), QLocalSocket::UnconnectedState, 5000);
    QCOMPARE(s.readAll(), QByteArray("OK"));
    QCOMPARE(launched.size(), 1);
}

void tst_LaunchPrivacy::endingLeavesAnotherListenersSocket_data()
{
    QTest::addColumn<bool>("watched"); // the first listener's watch has looked meanwhile

    QTest::newRow("at once") << false;
    QTest::newRow("after the watch looked") << true;
}

void tst_LaunchPrivacy::endingLeavesAnotherListenersSocket()
{
    // The socket file of a running program is removed, and a later launch, finding nobody,
    // listens there itself. When the first program ends, the second stays reachable.
    QFETCH(bool, watched);
    QTemporaryDir own;
    const QString path = own.filePath(QStringLiteral("s"));
    auto first = std::make_unique<LaunchHandover>();
    QVERIFY(first->listen(path));
    QCOMPARE(::unlink(QFile::encodeName(path).constData()), 0);
    LaunchHandover second;
    QVERIFY(second.listen(path));
    if (watched)
        QTest::qWait(1500);
    first.reset();
    QVERIFY(listening(path));
    QSignalSpy launched(&second, &LaunchHandover::launched);
    QLocalSocket s;
    s.connectToServer(path);
    QVERIFY(s.waitForConnected(2000));
    s.write(LaunchHandover::message({QStringLiteral("/tmp/a.curv")}));
    QTRY_COMPARE_WITH_TIMEOUT(s.bytesAvailable(), qint64(2), 5000);
    QCOMPARE(s.readAll(), QByteArray("OK"));
    QCOMPARE(launched.size(), 1);
}

FLEX_APP_TEST_MAIN(tst_LaunchPrivacy)
#include "tst_launchprivacy.moc"
