#pragma once
// The user's preference store: an INI file ("Flexigraph/Flexigraph.ini" in the user's
// configuration folder, $XDG_CONFIG_HOME or ~/.config), read and written by Qt's QSettings, so
// files of earlier versions read as they were.
//
// A value written is returned by every later read in the same run, synchronised or not. Each
// change reaches the file by itself within WriteDelayMs, the changes made meanwhile with it, so a
// logout or a kill loses at most that last half second; this needs the event loop to run.
// synchronize() writes pending changes out at once, and so does the store when it ends. Reading an
// absent key gives an empty text or 0. The only test for an absent key is
// dictionaryRepresentation() (a snapshot: writes after it do not change it).
//
// The store replaces its file whole or not at all (core/SafeWrite.h): QSettings' own writing, on
// the Qt we build with, could leave the file cut short on a full disk while reporting success, and
// the user's preferences would be gone at the next start. So QSettings writes the text into a
// scratch file, and the text replaces the preference file only once it reads back whole. The
// scratch file lies in a hidden folder beside the preference file, which must be writable for the
// lock and the replacement anyway, never in the shared temporary folder: that one may be full or
// gone while the user's own disk has room. A write that fails leaves the file as it was and keeps
// the changes for the next synchronize(); it is reported once, by synchronizeFailed, and again
// only after a write has succeeded in between. What another run of the program wrote to the file
// in the meantime is kept, except where this store changed a key.

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <optional>

class UserDefaults : public QObject
{
    Q_OBJECT

public:
    // The longest a change waits before the store writes it out by itself.
    static constexpr int WriteDelayMs = 500;

    // The store of the current user.
    static std::shared_ptr<UserDefaults> standardUserDefaults();
    // A store kept in the given INI file (tests, tools).
    explicit UserDefaults(const QString &iniFile);
    ~UserDefaults() override;

    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // Every key the store holds now, with its value.
    QVariantMap dictionaryRepresentation() const;
    QString stringForKey(const QString &key) const;
    void setStringValue(const QString &key, const QString &value);
    qint64 integerForKey(const QString &key) const;
    void setIntegerValue(const QString &key, qint64 value);
    // True when the file holds every change (nothing needed writing, or the write succeeded).
    bool synchronize();

    QString fileName() const { return m_file; }

signals:
    // A synchronize() could not write the file: `message` says which file and why, for the user.
    void synchronizeFailed(const QString &message);

private:
    // Nothing when the file holds every change; else why not.
    std::optional<QString> writeOut();
    // Notes a key set now and makes sure a write follows within WriteDelayMs.
    void changed(const QString &key);

    QString m_file;
    QVariantMap m_values;    // what the store holds now
    QSet<QString> m_changed; // keys set since the file last took them
    QByteArray m_fileText;   // the file's content as this store last read or wrote it
    bool m_failing = false;  // the last synchronize() failed and was reported
    // Runs from the first change after a write; later changes join it rather than restart it,
    // so a slider dragged without a pause is still written every half second.
    QTimer m_writeTimer;
};
