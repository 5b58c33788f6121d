#include "core/UserDefaults.h"

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Flexigraph"),
                                             QStringLiteral("Flexigraph")))
{ }

UserDefaults::UserDefaults(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{ }

UserDefaults::~UserDefaults() = default;

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults()
{
    return std::shared_ptr<UserDefaults>(new UserDefaults());
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QVariantMap all;
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys)
        all.insert(key, m_settings->value(key));
    return all;
}

QString UserDefaults::stringForKey(const QString &key) const
{
    return m_settings->value(key).toString();
}

void UserDefaults::setStringValue(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    // Text that is no whole number reads as 0, like an absent key.
    return m_settings->value(key).toLongLong();
}

void UserDefaults::setIntegerValue(const QString &key, qint64 value)
{
    m_settings->setValue(key, value);
}

bool UserDefaults::synchronize()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
