#pragma once
// The user's preference store, over QSettings (organisation and application "Flexigraph"; on Linux
// an INI file under $XDG_CONFIG_HOME/Flexigraph/).
//
// A value written is returned by every later read in the same run, synchronised or not;
// synchronize() writes pending changes out so they are there at the next start. Reading an absent
// key gives an empty text or 0. The only test for an absent key is dictionaryRepresentation()
// (a snapshot: writes after it do not change it).

#include <QSettings>
#include <QString>
#include <QVariantMap>

#include <memory>

class UserDefaults
{
public:
    // The store of the current user.
    static std::shared_ptr<UserDefaults> standardUserDefaults();
    // A store kept in the given INI file (tests, tools).
    explicit UserDefaults(const QString &iniFile);
    ~UserDefaults();

    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // Every key the store holds now, with its value.
    QVariantMap dictionaryRepresentation() const;
    QString stringForKey(const QString &key) const;
    void setStringValue(const QString &key, const QString &value);
    qint64 integerForKey(const QString &key) const;
    void setIntegerValue(const QString &key, qint64 value);
    // True when the store reached its backing file without error.
    bool synchronize();

private:
    UserDefaults();
    std::unique_ptr<QSettings> m_settings;
};
