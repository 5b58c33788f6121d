#pragma once
// Tells when files change on disk, whoever changed them: the document windows use it to notice
// that the file they show no longer holds their curve. One object watches every file; a change is
// reported once the file has been still for a moment, so that a program that writes a file in
// several steps (cut it, then fill it) is heard once, at the end.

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
    // `changed` is called with the path, as it was given to follow(), of each file that changed;
    // that file is no longer watched until the next follow().
    FileWatch(std::function<void(const QString &path)> changed, QObject *parent);

    // Watches these files from now on, and no others. A file that does not exist (yet) is not
    // watched; a file that another program replaced is watched again at the next call.
    void follow(const QStringList &files);

private:
    std::function<void(const QString &)> m_changed;
    QFileSystemWatcher *m_watcher;
    QTimer m_settle;
    QSet<QString> m_pending;
};
