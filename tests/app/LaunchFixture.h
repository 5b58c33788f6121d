#pragma once
// What the tests of the second-launch hand-over share: the environment a launch of the built
// program runs in, where a program started with a given runtime folder listens, and ways to look
// at a socket from outside.

#include "app/LaunchHandover.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The environment of a launch of the built program: this display, the runtime folder given (none:
// XDG_RUNTIME_DIR unset), a home and preferences of its own, no update check, and the splash only
// when asked for.
inline QProcessEnvironment launchEnvironment(const QString &runtimeDir, const QString &home,
                                             bool splash = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    if (runtimeDir.isEmpty())
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    if (splash)
        env.remove(QStringLiteral("FLEXIGRAPH_NO_SPLASH"));
    else
        env.insert(QStringLiteral("FLEXIGRAPH_NO_SPLASH"), QStringLiteral("1"));
    env.insert(QStringLiteral("FLEXIGRAPH_NO_UPDATE_CHECK"), QStringLiteral("1"));
    return env;
}

// The preference file a launch with this home writes as it starts: its sign of having started.
inline QString preferencesOf(const QString &home)
{
    return home + QStringLiteral("/config/Flexigraph/Flexigraph.ini");
}

// The socket a program started with this runtime folder listens on.
inline QString socketPathFor(const QString &runtimeDir)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtimeDir.toLocal8Bit());
    const QString path = LaunchHandover::socketPath();
    qputenv("XDG_RUNTIME_DIR", saved);
    return path;
}

// The address of the local socket at path (a path too long for it is cut).
inline sockaddr_un socketAddress(const QString &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    memcpy(addr.sun_path, name.constData(),
           std::min(size_t(name.size()), sizeof(addr.sun_path) - 1));
    return addr;
}

// A socket bound at addr, or -1. With `backlog` it listens (and nobody ever accepts); without, it
// is a socket file with nobody behind it, as a program that was killed leaves it. System calls
// only: a forked child may call it.
inline int bindTo(const sockaddr_un &addr, int backlog = -1)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) != 0
        || (backlog >= 0 && ::listen(fd, backlog) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline int bindSocket(const QString &path, int backlog = -1)
{
    return bindTo(socketAddress(path), backlog);
}

// A connection to the socket at addr, or -1. System calls only: a forked child may call it.
inline int connectTo(const sockaddr_un &addr)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool leaveStaleSocket(const QString &path)
{
    const int fd = bindSocket(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return QFile::exists(path);
}

// Whether something accepts connections at path.
inline bool listening(const QString &path)
{
    QLocalSocket s;
    s.connectToServer(path);
    const bool up = s.waitForConnected(500);
    s.abort();
    return up;
}

// A part's header as a sender may write it, right or wrong.
inline QByteArray header(const QByteArray &magic, quint32 length)
{
    QByteArray out = magic;
    out.resize(12);
    qToBigEndian(length, out.data() + 8);
    return out;
}

inline const char curveFileText[] =
    R"({"object":"FlexigraphCurve","version":1.0,"id":%1,"label":"Curve %1","data":{"mode":"bezier","controlPoints":[{"x":0.3,"y":0.6}]}})";
