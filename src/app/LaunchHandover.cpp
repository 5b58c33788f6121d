#include "app/LaunchHandover.h"

#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray lastMagic = QByteArrayLiteral("FLXOPEN1");
const QByteArray moreMagic = QByteArrayLiteral("FLXMORE1");
constexpr qsizetype headerSize = 8 + 4;
const QByteArray answer = QByteArrayLiteral("OK");
// A refusal: these two bytes and the letter of the reason.
const QByteArray refusedAnswer = QByteArrayLiteral("NO");

// How long a start waits for another start to finish deciding, and for a connection.
constexpr int stepMs = 5000;

// Only what a file name may safely hold: the display's name comes from the environment.
QString safeName(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
            || c == QLatin1Char('-');
        out += plain ? c : QLatin1Char('_');
    }
    return out;
}

// The user the process at the other end of a local socket runs as, as the system tells it.
std::optional<uid_t> peerUser(qintptr descriptor)
{
    ucred cred{};
    socklen_t size = sizeof(cred);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0
        || size != sizeof(cred))
        return std::nullopt;
    return cred.uid;
}

bool sameUser(qintptr descriptor)
{
    return peerUser(descriptor) == ::geteuid();
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max()));
}

// The lock that keeps two starts apart while one of them decides to listen. It is the system's
// lock on an open file, so it goes with the process that held it, however that process ended.
class StartLock
{
public:
    explicit StartLock(const QString &path) : m_path(QFile::encodeName(path)) { }
    ~StartLock() { unlock(); }
    StartLock(const StartLock &) = delete;
    StartLock &operator=(const StartLock &) = delete;

    // False when another start held it all that time, or when the lock file is a link, a pipe
    // or anything but a regular file of this user (a pipe would block whoever opened it).
    bool tryLock(int timeoutMs)
    {
        unlock();
        m_fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                      0600);
        if (m_fd < 0)
            return false;
        struct stat st
        {
        };
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            unlock();
            return false;
        }
        const QDeadlineTimer deadline(timeoutMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                unlock();
                return false;
            }
            QThread::msleep(20);
        }
        return true;
    }

    void unlock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

// A server that closes at once a connection it does not admit, before anything reads from it.
class Listener final : public QLocalServer
{
public:
    using QLocalServer::QLocalServer;
    std::function<bool(qintptr)> admit;

protected:
    void incomingConnection(quintptr descriptor) override
    {
        if (admit && !admit(qintptr(descriptor))) {
            ::close(int(descriptor));
            return;
        }
        QLocalServer::incomingConnection(descriptor);
    }
};

void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

// Sends a whole launch on a connection and waits for the answer: "OK", or a refusal with its
// letter; nothing when the connection closed, or the patience ran out, before a whole answer came.
QByteArray transfer(QLocalSocket &socket, const QByteArray &bytes, const QDeadlineTimer &patience)
{
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(patience)))
            return {};
    }
    QByteArray reply;
    while (reply != answer && reply.size() < refusedAnswer.size() + 1) {
        if (reply.size() == answer.size() && reply != refusedAnswer)
            return {};
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(remainingMs(patience)))
            return {};
        reply += socket.read(1);
    }
    return reply;
}

} // namespace

// What a connection has delivered of its launch so far.
struct LaunchHandover::Incoming
{
    QStringList paths;
    int parts = 0;
    bool answered = false; // "OK" or a refusal went out
};

QString LaunchHandover::privateFolder()
{
    // Qt takes XDG_RUNTIME_DIR, or its own folder in the temporary folder when that is unset or
    // unfit, and accepts either only as this user's folder that only this user may use. Checked
    // again here, as the hand-over relies on it: without such a folder there is none.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return {};
    return folder;
}

QString LaunchHandover::socketPath()
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};

    const QString platform = QGuiApplication::platformName();
    QString display;
    if (platform.startsWith(QLatin1String("wayland")))
        display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    else if (platform == QLatin1String("xcb"))
        display = qEnvironmentVariable("DISPLAY");
    QString name = QStringLiteral("flexigraph-%1-%2").arg(::getuid()).arg(safeName(platform));
    if (!display.isEmpty())
        name += QLatin1Char('-') + safeName(display);

    // A local socket's path has room for about a hundred bytes.
    QString path = QDir(folder).filePath(name);
    if (QFile::encodeName(path).size() > 90) {
        const QByteArray hash =
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
        path = QDir(folder).filePath(QStringLiteral("flexigraph-") + QString::fromLatin1(hash));
    }
    return path;
}

QList<QStringList> LaunchHandover::parts(const QStringList &absolutePaths)
{
    QList<QStringList> out(1);
    qint64 bytes = 0;
    for (const QString &p : absolutePaths) {
        const qint64 size = p.toUtf8().size() + 1;
        if (!out.last().isEmpty() && (out.last().size() >= MaxFiles || bytes + size > MaxBytes)) {
            out.append(QStringList());
            bytes = 0;
        }
        out.last() << p;
        bytes += size;
    }
    return out;
}

QByteArray LaunchHandover::message(const QStringList &absolutePaths)
{
    const QList<QStringList> all = parts(absolutePaths);
    QByteArray out;
    for (qsizetype i = 0; i < all.size(); ++i) {
        QByteArray payload;
        for (const QString &p : all.at(i)) {
            payload += p.toUtf8();
            payload += '\0';
        }
        QByteArray header = i + 1 < all.size() ? moreMagic : lastMagic;
        header.resize(headerSize);
        qToBigEndian(quint32(payload.size()), header.data() + lastMagic.size());
        out += header + payload;
    }
    return out;
}

std::optional<QStringList> LaunchHandover::paths(const QByteArray &payload, Refusal *why)
{
    const auto refused = [why](Refusal reason) -> std::optional<QStringList> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (payload.size() > MaxBytes)
        return refused(Refusal::Unreadable);
    QStringList out;
    if (payload.isEmpty())
        return out;
    if (!payload.endsWith('\0'))
        return refused(Refusal::Unreadable);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype start = 0;
    while (start < payload.size()) {
        const qsizetype end = payload.indexOf('\0', start);
        const QByteArray bytes = payload.mid(start, end - start);
        start = end + 1;
        if (out.size() >= MaxFiles)
            return refused(Refusal::Unreadable);
        if (bytes.isEmpty() || bytes.size() > MaxPathBytes)
            return refused(Refusal::BadName);
        const QString path = utf8(bytes);
        if (utf8.hasError() || !path.startsWith(QLatin1Char('/')))
            return refused(Refusal::BadName);
        out << path;
    }
    return out;
}

QString LaunchHandover::describe(Refusal why)
{
    switch (why) {
    case Refusal::TooMany:
        return QStringLiteral("more names than one launch may hand over");
    case Refusal::BadName:
        return QStringLiteral("a name it does not take");
    case Refusal::TooSlow:
        return QStringLiteral("they did not all arrive in time");
    case Refusal::Unreadable:
        break;
    }
    return QStringLiteral("it could not read what this launch sent");
}

LaunchHandover::LaunchHandover(QObject *parent) : QObject(parent) { }

LaunchHandover::~LaunchHandover()
{
    // The next start finds nobody and listens itself.
    stopListening();
}

LaunchHandover::Start LaunchHandover::handOver(const QString &socketPath,
                                               const QStringList &absolutePaths)
{
    // No file has a name this long; the running program would refuse the whole launch. Said
    // once, and only to a program that runs: one that starts here tries to open them itself.
    QStringList paths;
    QStringList tooLong;
    for (const QString &p : absolutePaths)
        (p.toUtf8().size() > MaxPathBytes ? tooLong : paths) << p;

    const QDeadlineTimer patience(patienceMs);
    for (;;) {
        // Two launches at the same moment: the second waits here until the first listens.
        StartLock lock(socketPath + QStringLiteral(".lock"));
        const bool locked = lock.tryLock(stepMs);
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(stepMs)) {
            lock.unlock();
            if (!sameUser(socket.socketDescriptor())) {
                qWarning("Flexigraph found a program of another user at %s and hands it nothing; "
                         "this one runs on its own.",
                         qPrintable(socketPath));
                return Start::RunHere;
            }
            for (const QString &p : std::exchange(tooLong, {}))
                qWarning("Flexigraph cannot open %s...: the name is too long.",
                         qPrintable(p.left(80)));
            if (paths.isEmpty() && !absolutePaths.isEmpty())
                return Start::NoneLeft;
            const QByteArray reply = transfer(socket, message(paths), patience);
            if (reply == answer)
                return Start::HandedOver;
            if (reply.startsWith(refusedAnswer)) {
                m_refusal = Refusal(reply.at(refusedAnswer.size()));
                return Start::Refused;
            }
        } else {
            const QLocalSocket::LocalSocketError e = socket.error();
            if (e == QLocalSocket::ServerNotFoundError
                || e == QLocalSocket::ConnectionRefusedError) {
                // Nobody listens, or a program that ended left its socket behind.
                if (!locked) {
                    qWarning("Flexigraph could not tell whether it runs already; this one runs "
                             "on its own.");
                    return Start::RunHere;
                }
                listen(socketPath);
                return Start::RunHere;
            }
        }
        // A program listens but did not take the launch: it may be busy, have too many
        // connections open, or be ending. Asked again until the patience runs out.
        if (patience.hasExpired())
            return Start::NotTaken;
        lock.unlock();
        QThread::msleep(100);
    }
}

bool LaunchHandover::listen(const QString &socketPath)
{
    QString error;
    if (listenAt(socketPath, &error))
        return true;
    qWarning("Flexigraph cannot take later launches at %s: %s", qPrintable(socketPath),
             qPrintable(error));
    return false;
}

bool LaunchHandover::listenAt(const QString &socketPath, QString *error)
{
    m_socketPath = socketPath;
    m_socketFile.reset();
    if (!m_server) {
        auto *server = new Listener(this);
        server->admit = [this](qintptr descriptor) { return admit(descriptor); };
        m_server = server;
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &LaunchHandover::accept);
    }
    m_server->close();
    // Qt removes the file it listens at when it closes, whoever's file it is by then. So it
    // listens at a name of this process's own, and the socket then takes its place in one step:
    // a socket file left behind is replaced without a moment with none, and closing never
    // removes a socket another program has put there since.
    const QString own = socketPath + QStringLiteral(".%1").arg(::getpid());
    QLocalServer::removeServer(own);
    if (!m_server->listen(own)) {
        *error = m_server->errorString();
        return false;
    }
    struct stat st
    {
    };
    const QByteArray from = QFile::encodeName(own);
    if (::lstat(from.constData(), &st) != 0
        || ::rename(from.constData(), QFile::encodeName(socketPath).constData()) != 0) {
        *error = QString::fromLocal8Bit(::strerror(errno));
        m_server->close();
        return false;
    }
    m_socketFile = FileId{st.st_dev, st.st_ino};
    if (!m_watch) {
        m_watch = new QTimer(this);
        m_watch->setInterval(1000);
        connect(m_watch, &QTimer::timeout, this, &LaunchHandover::listenAgain);
    }
    m_watch->start();
    return true;
}

bool LaunchHandover::isListening() const
{
    return m_server && m_server->isListening();
}

bool LaunchHandover::holdsPath() const
{
    struct stat st
    {
    };
    return m_socketFile && ::lstat(QFile::encodeName(m_socketPath).constData(), &st) == 0
        && S_ISSOCK(st.st_mode) && st.st_dev == m_socketFile->device
        && st.st_ino == m_socketFile->inode;
}

void LaunchHandover::stopListening()
{
    if (m_watch)
        m_watch->stop();
    if (!m_server)
        return;
    // Under the lock, so that no start puts its socket at the path between the look and the
    // removal; without it the file stays, and whoever starts next replaces it.
    StartLock lock(m_socketPath + QStringLiteral(".lock"));
    const bool locked = lock.tryLock(0);
    m_server->close();
    for (QLocalSocket *socket : m_server->findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly))
        drop(socket);
    if (locked && holdsPath())
        ::unlink(QFile::encodeName(m_socketPath).constData());
    m_socketFile.reset();
}

void LaunchHandover::resumeListening()
{
    if (!m_watch || m_socketPath.isEmpty())
        return;
    m_watch->start();
    listenAgain();
}

void LaunchHandover::listenAgain()
{
    if (!m_server || (m_server->isListening() && holdsPath()))
        return;
    // Not listening any more (Qt closes a server that cannot accept), or its socket file gone or
    // replaced. As at a start: under the lock, and only where nobody listens. A program started
    // while this one could not be reached has taken its place and keeps it while it runs; the
    // watch goes on, and once that program's socket is gone or dead this one listens again, or
    // the launches after it would each start a program of their own.
    StartLock lock(m_socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(0))
        return;
    QLocalSocket probe;
    probe.connectToServer(m_socketPath);
    if (probe.waitForConnected(100)) {
        probe.abort();
        m_server->close();
        m_socketFile.reset();
        return;
    }
    const QLocalSocket::LocalSocketError e = probe.error();
    if (e != QLocalSocket::ServerNotFoundError && e != QLocalSocket::ConnectionRefusedError)
        return;
    QString error;
    listenAt(m_socketPath, &error);
}

bool LaunchHandover::admit(qintptr descriptor) const
{
    // Connections that have closed count until they are gone, which is soon.
    const qsizetype open =
        m_server->findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly).size();
    return open < MaxConnections && sameUser(descriptor);
}

void LaunchHandover::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setReadBufferSize(headerSize + MaxBytes);
        auto state = std::make_shared<Incoming>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, state] { read(socket, *state); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A sender that never finishes its launch is not waited for: it is told so, and the
        // connection goes. So does one refused before that is still sending.
        auto *clock = new QTimer(socket);
        clock->setSingleShot(true);
        connect(clock, &QTimer::timeout, this, [this, socket, state] {
            if (!state->answered)
                refuse(socket, *state, Refusal::TooSlow);
            drop(socket);
        });
        clock->start(timeoutMs);
        read(socket, *state);
    }
}

void LaunchHandover::refuse(QLocalSocket *socket, Incoming &state, Refusal why)
{
    state.answered = true;
    state.paths.clear();
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(refusedAnswer + char(why));
    socket->flush();
    // The launch reads the answer once it has sent all it has: the rest is read and dropped, for
    // as long as the launch may take.
    connect(socket, &QLocalSocket::readyRead, socket,
            [socket] { socket->skip(socket->bytesAvailable()); });
    socket->skip(socket->bytesAvailable());
}

void LaunchHandover::read(QLocalSocket *socket, Incoming &state)
{
    for (;;) {
        if (socket->bytesAvailable() < headerSize)
            return;
        const QByteArray header = socket->peek(headerSize);
        const bool last = header.startsWith(lastMagic);
        const quint32 length = qFromBigEndian<quint32>(header.constData() + lastMagic.size());
        if ((!last && !header.startsWith(moreMagic)) || length > MaxBytes) {
            refuse(socket, state, Refusal::Unreadable);
            return;
        }
        if (socket->bytesAvailable() < headerSize + qint64(length))
            return;
        socket->skip(headerSize);
        Refusal why = Refusal::Unreadable;
        const std::optional<QStringList> part = paths(socket->read(length), &why);
        if (!part) {
            refuse(socket, state, why);
            return;
        }
        if (++state.parts > MaxParts) {
            refuse(socket, state, Refusal::TooMany);
            return;
        }
        state.paths += *part;
        if (!last)
            continue;

        // One launch per connection: anything after it is not read. The answer leaves before
        // anything opens, so the launch never waits for the files; a launch that is no longer
        // there to hear it has given up, and nothing of it opens.
        const QStringList taken = std::exchange(state.paths, {});
        state.answered = true;
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        socket->write(answer);
        socket->flush();
        if (socket->bytesToWrite() > 0 || socket->state() != QLocalSocket::ConnectedState) {
            drop(socket);
            return;
        }
        socket->disconnectFromServer();
        emit launched(taken);
        return;
    }
}
