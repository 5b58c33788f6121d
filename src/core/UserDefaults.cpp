#include "core/UserDefaults.h"

#include "core/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>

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

// The keys and values of the INI file at `path`, as QSettings reads them.
QVariantMap readIni(const QString &path)
{
    QVariantMap values;
    const QSettings settings(path, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        values.insert(key, settings.value(key));
    return values;
}

// A value as it reads back from an INI file, where a number comes back as its text.
QVariant asRead(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value;
    if (value.canConvert<QString>())
        return value.toString();
    return value;
}

// The INI text of the values, written by QSettings itself so the file stays the form every
// version of the program reads. QSettings writes into a scratch file in a folder made for the
// purpose inside `folder`, and its text is only taken once it reads back whole: on a full disk
// QSettings reports success for a file it cut short.
std::optional<QByteArray> iniText(const QVariantMap &values, const QString &folder,
                                  QString *reason)
{
    // Hidden, so the user's configuration folder shows nothing new while it lives.
    QTemporaryDir scratch(folder + QStringLiteral("/.Flexigraph-scratch-XXXXXX"));
    if (!scratch.isValid()) {
        *reason = scratch.errorString();
        return std::nullopt;
    }
    const QString path = scratch.filePath(QStringLiteral("preferences.ini"));
    {
        QSettings out(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        if (out.status() != QSettings::NoError) {
            *reason = QStringLiteral("The preferences could not be written out.");
            return std::nullopt;
        }
    }
    std::optional<QByteArray> text = readText(path, reason);
    if (!text)
        return std::nullopt;
    // Read back from a copy: QSettings answers for the file it has just written from what it
    // meant to write, not from what the file holds.
    const QString copy = scratch.filePath(QStringLiteral("written.ini"));
    QFile check(copy);
    bool whole =
        check.open(QIODevice::WriteOnly) && check.write(*text) == text->size() && check.flush();
    check.close();
    const QVariantMap back = whole ? readIni(copy) : QVariantMap();
    whole = whole && back.size() == values.size();
    for (auto it = values.cbegin(); whole && it != values.cend(); ++it)
        whole = back.value(it.key()) == asRead(it.value());
    if (!whole) {
        *reason = QStringLiteral("The preferences could not be written out completely.");
        return std::nullopt;
    }
    return text;
}

} // namespace

UserDefaults::UserDefaults(const QString &iniFile) : m_file(QFileInfo(iniFile).absoluteFilePath())
{
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(WriteDelayMs);
    // A failure is reported through synchronizeFailed as for any other synchronisation.
    connect(&m_writeTimer, &QTimer::timeout, this, &UserDefaults::synchronize);
    // A file that cannot be read now is read again by the first write, which never replaces it
    // unread.
    if (const std::optional<QByteArray> text = readText(m_file)) {
        m_fileText = *text;
        m_values = readIni(m_file);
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
    changed(key);
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    // Text that is no whole number reads as 0, like an absent key.
    return m_values.value(key).toLongLong();
}

void UserDefaults::setIntegerValue(const QString &key, qint64 value)
{
    m_values.insert(key, value);
    changed(key);
}

void UserDefaults::changed(const QString &key)
{
    m_changed.insert(key);
    if (!m_writeTimer.isActive())
        m_writeTimer.start();
}

bool UserDefaults::synchronize()
{
    // Whatever is pending is written now; a change after this starts a new wait.
    m_writeTimer.stop();
    if (m_changed.isEmpty()) {
        // Nothing to write: what another run of the program wrote meanwhile is read.
        const std::optional<QByteArray> onDisk = readText(m_file);
        if (onDisk && *onDisk != m_fileText) {
            m_fileText = *onDisk;
            m_values = readIni(m_file);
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
        QVariantMap merged = readIni(m_file);
        for (const QString &key : std::as_const(m_changed))
            merged.insert(key, m_values.value(key));
        m_values = merged;
        m_fileText = *onDisk;
    }

    const std::optional<QByteArray> text = iniText(m_values, folder, &reason);
    if (!text)
        return reason;
    // Values set again as they stood (the preferences window sets every row as it opens) leave
    // the file untouched.
    if (*text != *onDisk) {
        if (std::optional<QString> failure = SafeWrite::replaceFile(m_file, *text))
            return failure;
    }
    m_fileText = *text;
    m_changed.clear();
    return std::nullopt;
}
