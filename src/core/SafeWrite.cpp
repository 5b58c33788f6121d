#include "core/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

using SafeWrite::Failure;

QString reasonOf(const QFileDevice &file)
{
    const QString reason = file.errorString();
    return reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}

// Writes every byte at the file's position. One write may take only part of the bytes (the part
// that still fits); the next one then names the reason. `done` counts the bytes written.
std::optional<QString> writeAll(QFileDevice &out, const char *data, qint64 size,
                                qint64 *done = nullptr)
{
    qint64 written = 0;
    const auto count = qScopeGuard([&] {
        if (done)
            *done = written;
    });
    while (written < size) {
        const qint64 n = out.write(data + written, size - written);
        if (n <= 0)
            return reasonOf(out);
        written += n;
    }
    if (!out.flush() || out.error() != QFileDevice::NoError)
        return reasonOf(out);
    return std::nullopt;
}

std::optional<QString> writeAll(QFileDevice &out, const QByteArray &bytes)
{
    return writeAll(out, bytes.constData(), bytes.size());
}

bool writeAt(QFileDevice &file, qint64 at, const QByteArray &bytes)
{
    return file.seek(at) && !writeAll(file, bytes);
}

} // namespace

namespace SafeWrite {

QString damagedText(const QString &path)
{
    return QStringLiteral("The file \"%1\" could not be restored and is now damaged.")
        .arg(QDir::toNativeSeparators(path));
}

std::optional<Failure> writeInPlace(QFileDevice &file, const QByteArray &bytes)
{
    const qint64 oldSize = file.size();
    const qint64 newSize = bytes.size();
    const qint64 overlap = std::min(oldSize, newSize);

    // What the new content overwrites, to be put back should the write fail. Without it nothing
    // is written.
    if (!file.seek(0))
        return Failure{reasonOf(file)};
    const QByteArray old = file.read(overlap);
    if (old.size() != overlap)
        return Failure{reasonOf(file)};

    // The room first: the part beyond the old end. Until it is there, the old content is whole.
    if (newSize > oldSize) {
        if (!file.seek(oldSize))
            return Failure{reasonOf(file)};
        if (std::optional<QString> reason =
                writeAll(file, bytes.constData() + oldSize, newSize - oldSize)) {
            // Shortening never needs room, so only an error of the disk itself keeps the file
            // from ending where it ended.
            return Failure{*reason, !file.resize(oldSize)};
        }
    }

    // Puts back the first `changed` bytes of the old content and its length.
    const auto restore = [&](const QString &reason, qint64 changed) {
        const bool restored =
            writeAt(file, 0, old.left(changed)) && (file.size() == oldSize || file.resize(oldSize));
        return Failure{reason, !restored};
    };

    if (!file.seek(0))
        return restore(reasonOf(file), 0);
    qint64 changed = 0;
    if (std::optional<QString> reason = writeAll(file, bytes.constData(), overlap, &changed))
        return restore(*reason, changed);
    if (newSize < oldSize && !file.resize(newSize))
        return restore(reasonOf(file), overlap);
    if (file.handle() >= 0 && ::fsync(file.handle()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return restore(reason, overlap);
    }
    return std::nullopt;
}

std::optional<Failure> write(const QString &path, const QByteArray &bytes)
{
    {
        QSaveFile out(path);
        out.setDirectWriteFallback(false);
        if (out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            if (std::optional<QString> reason = writeAll(out, bytes)) {
                out.cancelWriting();
                return Failure{*reason};
            }
            if (out.commit())
                return std::nullopt;
            // The temporary file could not take the file's place: the folder lets the user write
            // the file, not replace it.
            if (out.error() != QFileDevice::RenameError || !QFileInfo(path).isFile())
                return Failure{reasonOf(out)};
        } else if (!QFileInfo(path).isFile()) {
            // No temporary file could be made beside the target. A new file is not made in a
            // folder the user may not write.
            return Failure{reasonOf(out)};
        }
    }

    // Never created here (the file exists; a file that only this user may not create anew, in
    // a shared folder, is opened all the same).
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return Failure{reasonOf(file)};
    return writeInPlace(file, bytes);
}

std::optional<QString> replaceFile(const QString &path, const QByteArray &bytes)
{
    const std::optional<Failure> failure = write(path, bytes);
    if (!failure)
        return std::nullopt;
    if (failure->damaged)
        return failure->reason + QLatin1Char('\n') + damagedText(path);
    return failure->reason;
}

} // namespace SafeWrite
