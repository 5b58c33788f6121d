#pragma once
// LaunchHandover: one running Flexigraph per user and display. The program that runs listens on a
// local socket; a later launch (a file opened from the desktop while the program runs) connects,
// hands over the absolute paths of its files and ends, and the running program opens them as it
// opens any file the system hands it.
//
// The hand-over is private to its user. The socket and the lock that keeps two starts apart live
// only in the user's runtime folder, and only when that folder is a real folder of this user that
// nobody else may enter (privateFolder); without one there is no hand-over, and every launch runs
// on its own. Each side asks the system who the other is: a launch hands nothing to a listener of
// another user, and the listener takes nothing from one. The socket is named for the user and the
// display, so each desktop session has its own. A socket file left by a program that ended without
// closing it answers nobody; whoever starts next replaces it.
//
// What travels on one connection is one launch, in one or more parts. Each part is 8 bytes,
// "FLXMORE1" when more parts follow and "FLXOPEN1" for the last, the payload's length as a 32-bit
// big-endian number, then the payload, each path in UTF-8 followed by a NUL byte (a launch of no
// paths, one empty last part, wants a new window). A part holds at most MaxFiles paths and MaxBytes
// of payload; a launch has at most MaxParts parts. The listener answers "OK" and closes once it has
// the last part, and only then opens anything, so an answer never waits for files to open. It takes
// paths and nothing else: a part that breaks these rules, a path that is not absolute, longer than
// MaxPathBytes or not UTF-8, and a sender that has not finished its launch within timeoutMs are
// refused, and with them every part of that launch: the answer is "NO" and one letter that says
// why (Refusal), and the listener reads and drops whatever the sender still sends until it goes.
// At most MaxConnections connections are open at once; more are closed as they come, without a
// word, as a busy program's are: their launch asks again.
//
// The listener keeps its socket file in view. Should it go (a cleaner, a tidy user) or be replaced,
// the listener puts its own back within a second, unless another program listens there by then:
// that program takes the launches while it runs, and within a second of its socket going or
// dying the listener takes them again. It removes the file only while it is still its own.

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;
class QTimer;

class LaunchHandover : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 MaxBytes = 256 * 1024;
    static constexpr int MaxFiles = 1000;
    static constexpr qint64 MaxPathBytes = 4096;
    // Far more than a command line can hold.
    static constexpr int MaxParts = 256;
    static constexpr int MaxConnections = 16;

    // Why a listener refuses a launch: the letter after "NO" in its answer.
    enum class Refusal : char {
        Unreadable = 'U', // not a launch as this version writes one
        TooMany = 'M',    // more parts than a launch may have
        BadName = 'N',    // a path that is empty, not absolute, too long or not UTF-8
        TooSlow = 'S',    // not all of it came within timeoutMs
    };
    // The words a launch uses for a refusal.
    static QString describe(Refusal why);

    // The user's runtime folder as Qt finds it, when it is a folder (not a link) that belongs to
    // this user and that nobody else may read, write or enter; else empty.
    static QString privateFolder();
    // Where the program of this user on this display listens; empty without a private folder.
    static QString socketPath();

    // The parts the paths travel in, in order; one empty part for no paths.
    static QList<QStringList> parts(const QStringList &absolutePaths);
    // The bytes of a whole launch: each of its parts framed, all but the last marked "more".
    static QByteArray message(const QStringList &absolutePaths);
    // The paths of one part's payload (the bytes after the length); nothing for a payload that
    // breaks the rules above, and then, in `why`, which rule.
    static std::optional<QStringList> paths(const QByteArray &payload, Refusal *why = nullptr);

    explicit LaunchHandover(QObject *parent = nullptr);
    ~LaunchHandover() override;

    enum class Start {
        HandedOver, // the running program has the paths: this launch ends
        RunHere,    // this process runs and opens the paths itself
        NotTaken,   // a program of this user listens but did not take them in time
        Refused,    // the running program refused them; refusal() says why
        NoneLeft,   // every path was too long to hand over (each was named on stderr)
    };
    // A launch: hands the paths (absolute) to the program listening at socketPath. When nobody
    // listens there, this object listens instead (RunHere), unless another start holds the lock
    // for longer than the wait; a listener of another user is never handed anything (RunHere,
    // without listening). A program that answers slowly is waited for as long as `patienceMs`,
    // and one that closes without an answer is asked again: it may be busy, or ending. A refusal
    // is final (Refused). Paths longer than any file's name are not handed over: each is named
    // on stderr, and with none left the launch hands over nothing (NoneLeft).
    Start handOver(const QString &socketPath, const QStringList &absolutePaths);
    // Why the running program refused the last launch handOver made.
    Refusal refusal() const { return m_refusal; }

    // Listens at socketPath, replacing a socket file that is there (call it only when nobody
    // listens there, while holding the lock that keeps two starts apart). Should the listening
    // stop (Qt closes a server that cannot accept, when the process runs out of file
    // descriptors), or the socket file go, it starts again once it can.
    bool listen(const QString &socketPath);
    bool isListening() const;
    // Takes no more launches: the socket goes (its file too, while it is still this listener's
    // own), and so does every connection whose launch has not been answered yet; each of those
    // launches asks again, finds nobody, and starts a program of its own. Nothing is answered
    // after this call.
    void stopListening();
    // Listens again after stopListening, as soon as it can and as long as nobody else has taken
    // the place meanwhile.
    void resumeListening();

    // How long a later launch may take to say what it wants.
    int timeoutMs = 5000;
    // How long a launch waits for the running program's answer, in all.
    int patienceMs = 60000;

signals:
    // A later launch handed over these absolute paths; none when it wants a new window.
    void launched(const QStringList &absolutePaths);

private:
    struct Incoming;
    bool admit(qintptr descriptor) const;
    void accept();
    void read(QLocalSocket *socket, Incoming &state);
    void refuse(QLocalSocket *socket, Incoming &state, Refusal why);
    bool listenAt(const QString &socketPath, QString *error);
    // Whether the file at the socket's path is still the one this listener made.
    bool holdsPath() const;
    void listenAgain();

    QLocalServer *m_server = nullptr;
    QString m_socketPath;
    QTimer *m_watch = nullptr;
    struct FileId
    {
        dev_t device;
        ino_t inode;
    };
    std::optional<FileId> m_socketFile; // the socket file this listener made, while it listens
    Refusal m_refusal = Refusal::Unreadable;
};
