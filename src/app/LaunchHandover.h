#pragma once
// LaunchHandover: one running Flexigraph per user and display. The program that runs listens on a
// local socket; a later launch (a file opened from the desktop while the program runs) connects,
// hands over the absolute paths of its files and ends, and the running program opens them as it
// opens any file the system hands it.
//
// The socket lives in the user's runtime folder (XDG_RUNTIME_DIR, readable by that user alone),
// is itself reachable by its owner only, and is named for the user and the display, so each
// desktop session has its own. A socket file left by a program that ended without closing it
// answers nobody; whoever starts next replaces it.
//
// What travels is one message per launch: the 8 bytes "FLXOPEN1", the payload's length as a
// 32-bit big-endian number, then the payload, each path in UTF-8 followed by a NUL byte (no paths:
// the launch wants a new window). The listener answers "OK" and closes once it has taken a
// message. It takes paths and nothing else: a message longer than MaxBytes or holding more than
// MaxFiles paths, a path that is not absolute, longer than MaxPathBytes or not UTF-8, and a sender
// that has not finished its message within timeoutMs, are dropped without an answer.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

class LaunchHandover : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 MaxBytes = 256 * 1024;
    static constexpr int MaxFiles = 1000;
    static constexpr qint64 MaxPathBytes = 4096;

    // Where the program of this user on this display listens.
    static QString socketPath();

    enum class Result {
        Taken,         // the running program has the paths
        NobodyListens, // no program runs (no socket, or one left behind by a program that ended)
        NoAnswer,      // a program listens but did not take them
    };
    // Hands the paths (absolute) to the program listening at socketPath, waiting at most
    // timeoutMs for each step.
    static Result send(const QString &socketPath, const QStringList &absolutePaths,
                       int timeoutMs = 5000);

    // The message for the paths, and the paths of a payload (the bytes after the length); nothing
    // for a payload that breaks the rules above.
    static QByteArray message(const QStringList &absolutePaths);
    static std::optional<QStringList> paths(const QByteArray &payload);

    explicit LaunchHandover(QObject *parent = nullptr);
    ~LaunchHandover() override;

    // Listens at socketPath, first removing a socket file that is there (call it only when send()
    // found nobody listening, and while holding the lock that keeps two starts apart).
    bool listen(const QString &socketPath);
    bool isListening() const;

    // How long a later launch may take to say what it wants.
    int timeoutMs = 5000;

signals:
    // A later launch handed over these absolute paths; none when it wants a new window.
    void launched(const QStringList &absolutePaths);

private:
    void accept();
    void read(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
};
