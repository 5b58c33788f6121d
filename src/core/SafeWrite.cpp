#include "core/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The largest old content kept in memory to be written back after a failed write in place.
constexpr qint64 MaxRestoredBytes = 64 * 1024 * 1024;

QString reasonOf(const QFileDevice &file)
{
    const QString reason = file.errorString();
    return reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}

// Writes every byte to a file opened unbuffered, so each refusal shows at once. One write may
// take only part of the bytes (the part that still fits); the next one then names the reason.
std::optional<QString> writeAll(QFileDevice &out, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return reasonOf(out);
        done += n;
    }
    if (!out.flush() || out.error() != QFileDevice::NoError)
        return reasonOf(out);
    return std::nullopt;
}

std::optional<QByteArray> oldContent(const QString &path)
{
    QFile in(path);
    if (in.size() > MaxRestoredBytes || !in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Writes the content back after a failed write in place. Truncating the file has given back
// the room the old content needed, so this succeeds unless something else took it meanwhile.
void writeBack(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        writeAll(file, bytes);
}

} // namespace

namespace SafeWrite {

std::optional<QString> replaceFile(const QString &path, const QByteArray &bytes)
{
    QString reason;
    {
        QSaveFile out(path);
        out.setDirectWriteFallback(false);
        if (out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            if (std::optional<QString> failure = writeAll(out, bytes)) {
                out.cancelWriting();
                return failure;
            }
            if (!out.commit())
                return reasonOf(out);
            return std::nullopt;
        }
        reason = reasonOf(out);
    }

    // No temporary file could be made beside the target. Only an existing file may then be
    // written in place (QSaveFile does so only when the temporary file was refused for want of
    // permission); a new one is not made in a folder the user may not write.
    if (!QFileInfo(path).isFile())
        return reason;
    const std::optional<QByteArray> old = oldContent(path);
    QSaveFile out(path);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return reasonOf(out);
    const std::optional<QString> failure = writeAll(out, bytes);
    // Written in place, commit() only closes the file.
    out.commit();
    if (failure && old)
        writeBack(path, *old);
    return failure;
}

} // namespace SafeWrite
