#pragma once
// Tells when files change on disk, whoever changed them: the document windows use it to notice
// that the file they show no longer holds their curve, or holds it again. One object watches every
// file; a change is reported once the file has been still for a moment, so that a program that
// writes a file in several steps (cut it, then fill it) is heard once, at the end.
//
// No change goes unheard:
// - A file stays watched while its change is reported (and read): a change made meanwhile is
//   reported in its turn. A file replaced by another (renamed over it) is watched anew, under its
//   new identity, before its change is reported.
// - A file that cannot be watched (the system's limit of watches is reached) or that is not there
//   (deleted, not yet re-created) is looked at every few seconds instead: a change of its size,
//   times or identity is reported the same way. It is watched again as soon as it can be.
// A change that this program made itself (written()) is not reported.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QFileSystemWatcher;

class FileWatch : public QObject
{
public:
    // `changed` is called with the path, as it was given to follow(), of each file that changed.
    FileWatch(std::function<void(const QString &path)> changed, QObject *parent);

    // Follows these files from now on, and no others; those that do not exist (yet) as well.
    void follow(const QStringList &files);

    // This program has just written `size` bytes over the followed file at `path`: the reports
    // of that write are no change. Anything else the file shows by then is.
    void written(const QString &path, qint64 size);

private:
    // What the system tells of a file, enough to tell that it changed without reading it: which
    // file the path names (device and inode), its kind, size and times of change.
    struct Stamp
    {
        bool exists = false;
        bool regular = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;

        static Stamp of(const QString &path);
        bool operator==(const Stamp &) const = default;
    };

    struct Followed
    {
        Stamp seen;            // the file when it was last reported, written or first followed
        bool watched = false;  // by the system's watcher; else looked at by the poll
        bool ownWrite = false; // `seen` is what this program wrote there
    };

    // Watches the file anew under the identity it has now; false when it cannot be watched.
    bool watchAgain(const QString &path);
    void reportSettled();
    void poll();
    void updatePolling();

    std::function<void(const QString &)> m_changed;
    QFileSystemWatcher *m_watcher;
    QTimer m_settle;
    QTimer m_poll;
    int m_polls = 0;
    QSet<QString> m_pending;
    QHash<QString, Followed> m_files;
};
