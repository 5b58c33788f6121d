#include "app/LaunchHandover.h"

#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace {

const QByteArray magic = QByteArrayLiteral("FLXOPEN1");
constexpr qsizetype headerSize = 8 + 4;
const QByteArray answer = QByteArrayLiteral("OK");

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

} // namespace

QString LaunchHandover::socketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();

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

QByteArray LaunchHandover::message(const QStringList &absolutePaths)
{
    QByteArray payload;
    for (const QString &p : absolutePaths) {
        payload += p.toUtf8();
        payload += '\0';
    }
    QByteArray out = magic;
    out.resize(headerSize);
    qToBigEndian(quint32(payload.size()), out.data() + magic.size());
    return out + payload;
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

LaunchHandover::Result LaunchHandover::send(const QString &socketPath,
                                            const QStringList &absolutePaths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        const QLocalSocket::LocalSocketError e = socket.error();
        if (e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError)
            return Result::NobodyListens;
        return Result::NoAnswer;
    }
    socket.write(message(absolutePaths));
    if (!socket.waitForBytesWritten(timeoutMs))
        return Result::NoAnswer;
    QByteArray reply;
    while (reply.size() < answer.size()) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(timeoutMs))
            break;
        reply += socket.read(answer.size() - reply.size());
    }
    return reply == answer ? Result::Taken : Result::NoAnswer;
}

LaunchHandover::LaunchHandover(QObject *parent) : QObject(parent) { }

LaunchHandover::~LaunchHandover()
{
    // Closing removes the socket file: the next start finds nobody and listens itself.
    if (m_server)
        m_server->close();
}

bool LaunchHandover::listen(const QString &socketPath)
{
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath)) {
        qWarning("Flexigraph cannot take later launches at %s: %s", qPrintable(socketPath),
                 qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &LaunchHandover::accept);
    return true;
}

bool LaunchHandover::isListening() const
{
    return m_server && m_server->isListening();
}

namespace {

void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace

void LaunchHandover::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setReadBufferSize(headerSize + MaxBytes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A sender that never finishes its message is not waited for.
        QTimer::singleShot(timeoutMs, socket, [socket] { drop(socket); });
        read(socket);
    }
}

void LaunchHandover::read(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < headerSize)
        return;
    const QByteArray header = socket->peek(headerSize);
    if (!header.startsWith(magic)) {
        drop(socket);
        return;
    }
    const quint32 length = qFromBigEndian<quint32>(header.constData() + magic.size());
    if (length > MaxBytes) {
        drop(socket);
        return;
    }
    if (socket->bytesAvailable() < headerSize + qint64(length))
        return;
    socket->skip(headerSize);
    const std::optional<QStringList> taken = paths(socket->read(length));
    if (!taken) {
        drop(socket);
        return;
    }
    // One message per connection: anything after it is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(answer);
    socket->disconnectFromServer();
    emit launched(*taken);
}
