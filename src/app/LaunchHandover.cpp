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

// Sends a whole launch on a connection and waits for the answer; true once it came.
bool transfer(QLocalSocket &socket, const QByteArray &bytes, const QDeadlineTimer &patience)
{
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(patience)))
            return false;
    }
    QByteArray reply;
    while (reply.size() < answer.size()) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(remainingMs(patience)))
            break;
        reply += socket.read(answer.size() - reply.size());
    }
    return reply == answer;
}

} // namespace

// What a connection has delivered of its launch so far.
struct LaunchHandover::Incoming
{
    QStringList paths;
    int parts = 0;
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

std::optional<QStringList> LaunchHandover::paths(const QByteArray &payload)
{
    if (payload.size() > MaxBytes)
        return std::nullopt;
    QStringList out;
    if (payload.isEmpty())
        return out;
    if (!payload.endsWith('\0'))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype start = 0;
    while (start < payload.size()) {
        const qsizetype end = payload.indexOf('\0', start);
        const QByteArray bytes = payload.mid(start, end - start);
        start = end + 1;
        if (bytes.isEmpty() || bytes.size() > MaxPathBytes || out.size() >= MaxFiles)
            return std::nullopt;
        const QString path = utf8(bytes);
        if (utf8.hasError() || !path.startsWith(QLatin1Char('/')))
            return std::nullopt;
        out << path;
    }
    return out;
}

LaunchHandover::LaunchHandover(QObject *parent) : QObject(parent) { }

LaunchHandover::~LaunchHandover()
{
    // Closing removes the socket file: the next start finds nobody and listens itself.
    if (m_server)
        m_server->close();
}

LaunchHandover::Start LaunchHandover::handOver(const QString &socketPath,
                                               const QStringList &absolutePaths)
{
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
            // No file has a name this long; the running program would refuse the whole launch.
            QStringList paths;
            for (const QString &p : absolutePaths) {
                if (p.toUtf8().size() > MaxPathBytes)
                    qWarning("Flexigraph cannot open %s...: the name is too long.",
                             qPrintable(p.left(80)));
                else
                    paths << p;
            }
            if (paths.isEmpty() && !absolutePaths.isEmpty())
                return Start::NotTaken;
            if (transfer(socket, message(paths), patience))
                return Start::HandedOver;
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
    m_socketPath = socketPath;
    if (!m_server) {
        auto *server = new Listener(this);
        server->admit = [this](qintptr descriptor) { return admit(descriptor); };
        m_server = server;
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &LaunchHandover::accept);
    }
    m_server->close();
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath)) {
        qWarning("Flexigraph cannot take later launches at %s: %s", qPrintable(socketPath),
                 qPrintable(m_server->errorString()));
        return false;
    }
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

void LaunchHandover::listenAgain()
{
    if (!m_server || m_server->isListening())
        return;
    // As at a start: under the lock, and only where nobody listens. A program started while this
    // one did not listen has taken its place and keeps it.
    StartLock lock(m_socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(0))
        return;
    QLocalSocket probe;
    probe.connectToServer(m_socketPath);
    if (probe.waitForConnected(100)) {
        probe.abort();
        m_watch->stop();
        return;
    }
    const QLocalSocket::LocalSocketError e = probe.error();
    if (e != QLocalSocket::ServerNotFoundError && e != QLocalSocket::ConnectionRefusedError)
        return;
    QLocalServer::removeServer(m_socketPath);
    m_server->listen(m_socketPath);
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
        // A sender that never finishes its launch is not waited for.
        QTimer::singleShot(timeoutMs, socket, [socket] { drop(socket); });
        read(socket, *state);
    }
}

void LaunchHandover::read(QLocalSocket *socket, Incoming &state)
{
    for (;;) {
        if (socket->bytesAvailable() < headerSize)
            return;
        const QByteArray header = socket->peek(headerSize);
        const bool last = header.startsWith(lastMagic);
        if (!last && !header.startsWith(moreMagic)) {
            drop(socket);
            return;
        }
        const quint32 length = qFromBigEndian<quint32>(header.constData() + lastMagic.size());
        if (length > MaxBytes) {
            drop(socket);
            return;
        }
        if (socket->bytesAvailable() < headerSize + qint64(length))
            return;
        socket->skip(headerSize);
        const std::optional<QStringList> part = paths(socket->read(length));
        if (!part || ++state.parts > MaxParts) {
            drop(socket);
            return;
        }
        state.paths += *part;
        if (!last)
            continue;

        // One launch per connection: anything after it is not read. The answer leaves before
        // anything opens, so the launch never waits for the files; a launch that is no longer
        // there to hear it has given up, and nothing of it opens.
        const QStringList taken = std::exchange(state.paths, {});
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
