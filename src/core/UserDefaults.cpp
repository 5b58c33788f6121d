#include "core/UserDefaults.h"

#include "core/IniText.h"
#include "core/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

namespace {

// How long a write waits for another program that is writing the same file.
constexpr int LockWaitMs = 5000;

// The file's content; empty for a file that is not there. Nothing, and the reason, when a file
// that is there cannot be read.
std::optional<QByteArray> readText(const QString &path, QString *reason = nullptr)
{
    QFile in(path);
    if (!in.exists())
        return QByteArray();
    if (!in.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = in.errorString();
        return std::nullopt;
    }
    QByteArray text = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        if (reason)
            *reason = in.errorString();
        return std::nullopt;
    }
    return text;
}

} // namespace

UserDefaults::UserDefaults(const QString &iniFile) : m_file(QFileInfo(iniFile).absoluteFilePath())
{
    // A file that cannot be read now is read again by the first write, which never replaces it
    // unread.
    if (const std::optional<QByteArray> text = readText(m_file)) {
        m_fileText = *text;
        m_values = IniText::read(m_fileText);
    }
}

UserDefaults::~UserDefaults()
{
    writeOut();
}

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults()
{
    // The file QSettings keeps for this organisation and application, as earlier versions did.
    const QString file = QSettings(QSettings::IniFormat, QSettings::UserScope,
                                   QStringLiteral("Flexigraph"), QStringLiteral("Flexigraph"))
                             .fileName();
    return std::make_shared<UserDefaults>(file);
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    return m_values;
}

QString UserDefaults::stringForKey(const QString &key) const
{
    return m_values.value(key).toString();
}

void UserDefaults::setStringValue(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    m_changed.insert(key);
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    // Text that is no whole number reads as 0, like an absent key.
    return m_values.value(key).toLongLong();
}

void UserDefaults::setIntegerValue(const QString &key, qint64 value)
{
    m_values.insert(key, value);
    m_changed.insert(key);
}

bool UserDefaults::synchronize()
{
    if (m_changed.isEmpty()) {
        // Nothing to write: what another run of the program wrote meanwhile is read.
        const std::optional<QByteArray> onDisk = readText(m_file);
        if (onDisk && *onDisk != m_fileText) {
            m_fileText = *onDisk;
            m_values = IniText::read(m_fileText);
        }
        m_failing = false;
        return true;
    }
    const std::optional<QString> failure = writeOut();
    if (!failure) {
        m_failing = false;
        return true;
    }
    if (!m_failing) {
        m_failing = true;
        emit synchronizeFailed(QStringLiteral("The preferences could not be saved to \"%1\".\n%2")
                                   .arg(QDir::toNativeSeparators(m_file), *failure));
    }
    return false;
}

std::optional<QString> UserDefaults::writeOut()
{
    if (m_changed.isEmpty())
        return std::nullopt;
    const QString folder = QFileInfo(m_file).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder \"%1\" could not be made.")
            .arg(QDir::toNativeSeparators(folder));

    // QSettings' lock file: a run of an earlier version that writes the file waits, and so do we.
    QLockFile lock(m_file + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs)) {
        return lock.error() == QLockFile::LockFailedError
            ? QStringLiteral("Another program is writing it.")
            : QStringLiteral("Its lock file could not be made.");
    }

    QString reason;
    const std::optional<QByteArray> onDisk = readText(m_file, &reason);
    if (!onDisk)
        return reason;
    if (*onDisk != m_fileText) {
        // Written by another run meanwhile: its values stay, but for the keys changed here.
        QVariantMap merged = IniText::read(*onDisk);
        for (const QString &key : std::as_const(m_changed))
            merged.insert(key, m_values.value(key));
        m_values = merged;
        m_fileText = *onDisk;
    }

    const QByteArray text = IniText::write(m_values);
    if (std::optional<QString> failure = SafeWrite::replaceFile(m_file, text))
        return failure;
    m_fileText = text;
    m_changed.clear();
    return std::nullopt;
}
