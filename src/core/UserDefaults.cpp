#include "core/UserDefaults.h"

UserDefaults::UserDefaults()
    : settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           QStringLiteral("Flexigraph"),
                                           QStringLiteral("Flexigraph")))
{ }

UserDefaults::UserDefaults(const QString &iniFile)
    : settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{ }

UserDefaults::~UserDefaults() = default;

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults()
{
    return std::shared_ptr<UserDefaults>(new UserDefaults());
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QVariantMap all;
    const QStringList keys = settings->allKeys();
    for (const QString &key : keys)
        all.insert(key, settings->value(key));
    return all;
}

QString UserDefaults::stringForKey(const QString &key) const
{
    return settings->value(key).toString();
}

void UserDefaults::setStringValue(const QString &key, const QString &value)
{
    settings->setValue(key, value);
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    // Text that is no whole number reads as 0, like an absent key.
    return settings->value(key).toLongLong();
}

void UserDefaults::setIntegerValue(const QString &key, qint64 value)
{
    settings->setValue(key, value);
}

bool UserDefaults::synchronize()
{
    settings->sync();
    return settings->status() == QSettings::NoError;
}
