#include "document/FileWatch.h"

#include <QFile>
#include <QFileSystemWatcher>

#include <sys/stat.h>

namespace {

// How long a file must stay unchanged before its change is reported.
constexpr int SettleMs = 100;
// How often a file that is not watched is looked at, and at every how many looks an unchanged one
// is tried again.
constexpr int PollMs = 2000;
constexpr int PollsPerTry = 5;

} // namespace

FileWatch::Stamp FileWatch::Stamp::of(const QString &path)
{
    Stamp s;
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.regular = S_ISREG(st.st_mode);
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

FileWatch::FileWatch(std::function<void(const QString &path)> changed, QObject *parent)
    : QObject(parent), m_changed(std::move(changed)), m_watcher(new QFileSystemWatcher(this))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    m_poll.setInterval(PollMs);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
        m_pending.insert(path);
        m_settle.start();
    });
    connect(&m_settle, &QTimer::timeout, this, &FileWatch::reportSettled);
    connect(&m_poll, &QTimer::timeout, this, &FileWatch::poll);
}

bool FileWatch::watchAgain(const QString &path)
{
    // The watcher watches the file the path named when it was added: after another file took its
    // place, the old one would go on being watched and the new one's changes go unheard. Watched
    // again at once, before anything is read, so that a change from now on is heard.
    if (m_watcher->files().contains(path))
        m_watcher->removePath(path);
    return Stamp::of(path).regular && m_watcher->addPath(path);
}

void FileWatch::reportSettled()
{
    const QSet<QString> changed = std::exchange(m_pending, {});
    for (const QString &path : changed) {
        auto it = m_files.find(path);
        if (it == m_files.end())
            continue; // no longer followed
        it->watched = watchAgain(path);
        const Stamp now = Stamp::of(path);
        if (std::exchange(it->ownWrite, false) && now == it->seen)
            continue; // what this program wrote: the windows know it already
        it->seen = now;
        // The file stays watched while it is read: a change meanwhile is heard as any other.
        // One that the watcher cannot tell (the file is not watched) shows in the stamp.
        m_changed(path);
        if (m_files.contains(path) && Stamp::of(path) != now)
            m_pending.insert(path);
    }
    updatePolling();
    if (!m_pending.isEmpty() && !m_settle.isActive())
        m_settle.start();
}

void FileWatch::poll()
{
    // Past the system's limit every try to watch a file fails the same way, and the watcher says
    // so on the standard error each time: an unchanged file is tried again only every few looks,
    // and only until the first refusal. A changed one is tried when its change is reported.
    bool mayWatch = ++m_polls % PollsPerTry == 0;
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (it->watched)
            continue;
        if (Stamp::of(it.key()) != it->seen) {
            m_pending.insert(it.key());
            if (!m_settle.isActive())
                m_settle.start();
        } else if (mayWatch && it->seen.regular) {
            it->watched = m_watcher->addPath(it.key());
            mayWatch = it->watched;
        }
    }
    updatePolling();
}

void FileWatch::updatePolling()
{
    const bool anyUnwatched =
        std::any_of(m_files.cbegin(), m_files.cend(), [](const Followed &f) { return !f.watched; });
    if (!anyUnwatched)
        m_poll.stop();
    else if (!m_poll.isActive())
        m_poll.start();
}

void FileWatch::follow(const QStringList &files)
{
    QSet<QString> wanted;
    for (const QString &f : files) {
        if (!f.isEmpty())
            wanted.insert(f);
    }
    const QStringList watched = m_watcher->files();
    QStringList gone;
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (wanted.remove(it.key())) {
            ++it;
            continue;
        }
        if (watched.contains(it.key()))
            gone << it.key();
        m_pending.remove(it.key());
        it = m_files.erase(it);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    for (const QString &path : std::as_const(wanted)) {
        Followed f;
        f.watched = Stamp::of(path).regular && m_watcher->addPath(path);
        // Taken once it is watched: a change from then on is either heard or shows in it.
        f.seen = Stamp::of(path);
        m_files.insert(path, f);
    }
    updatePolling();
}

void FileWatch::written(const QString &path, qint64 size)
{
    const auto it = m_files.find(path);
    if (it == m_files.end())
        return;
    const Stamp now = Stamp::of(path);
    // Something else already stands there (another program wrote after this one): that is a
    // change to report.
    if (!now.regular || now.size != size)
        return;
    it->seen = now;
    it->ownWrite = true;
}
