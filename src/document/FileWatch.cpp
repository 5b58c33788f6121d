#include "document/FileWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

// How long a file must stay unchanged before its change is reported.
constexpr int SettleMs = 100;

} // namespace

FileWatch::FileWatch(std::function<void(const QString &path)> changed, QObject *parent)
    : QObject(parent), m_changed(std::move(changed)), m_watcher(new QFileSystemWatcher(this))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
        m_pending.insert(path);
        m_settle.start();
    });
    connect(&m_settle, &QTimer::timeout, this, [this] {
        const QSet<QString> changed = std::exchange(m_pending, {});
        // Watched anew at the next follow(): a file replaced by another (renamed over it) would
        // otherwise stay watched under its old identity, and its next change go unheard.
        const QStringList watched = m_watcher->files();
        for (const QString &path : changed) {
            if (watched.contains(path))
                m_watcher->removePath(path);
        }
        for (const QString &path : changed)
            m_changed(path);
    });
}

void FileWatch::follow(const QStringList &files)
{
    QSet<QString> wanted;
    for (const QString &f : files) {
        if (!f.isEmpty() && QFileInfo(f).isFile())
            wanted.insert(f);
    }
    const QStringList watched = m_watcher->files();
    QStringList gone;
    for (const QString &f : watched) {
        if (!wanted.remove(f))
            gone << f;
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    if (!wanted.isEmpty())
        m_watcher->addPaths(wanted.values());
}
