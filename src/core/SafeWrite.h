#pragma once
// Writing a whole file so that a failure never leaves it damaged: every file the program writes
// (curve files, exports, the preference store) goes through here.
//
// The new content goes to a temporary file beside the target, which replaces the target only
// once every byte has reached it. Qt's QSaveFile alone does not promise that: on the Qt we build
// with, its commit() renames the temporary file over the target even when the last buffered
// bytes could not be written (a full disk, a file-size limit), so the target would end up cut
// short while the write reports success. Here every byte is written through at once and checked.
//
// Two cases cannot be written that way, though the user may change the file itself: a folder in
// which they may create nothing (no temporary file can be made there), and a folder that refuses
// to let the temporary file take the file's place (a shared folder with the sticky bit, where
// only a file's owner may replace it). Such a file is written in place, so that its old content
// is never cut before the new content has room: first the part of the new content that reaches
// beyond the old end is written there, behind the old content; only then is the old content
// overwritten, and the file shortened last. A write that fails on the way puts back what it
// changed. Only when even that fails is the file damaged, and the failure says so.
//
// A file-size limit (RLIMIT_FSIZE) makes a write fail like a full disk does, provided the
// program ignores SIGXFSZ, which it does from start-up on.

#include <QByteArray>
#include <QString>

#include <optional>

class QFileDevice;

namespace SafeWrite {

struct Failure
{
    QString reason;       // in the system's words
    bool damaged = false; // written in place, and the old content could not be put back
};

// Replaces the content of the file at `path` with `bytes` (creating the file when there is none).
// Nothing when every byte was written; otherwise why not, and the file holds what it held before
// unless the failure says it is damaged.
std::optional<Failure> write(const QString &path, const QByteArray &bytes);

// The same, the failure as one text: the reason, and on a line of its own damagedText() when the
// file is damaged.
std::optional<QString> replaceFile(const QString &path, const QByteArray &bytes);

// "The file "<path>" could not be restored and is now damaged."
QString damagedText(const QString &path);

// The write in place described above, over a file open for reading and writing (unbuffered, so
// that each refusal shows at once). The file's position is left anywhere.
std::optional<Failure> writeInPlace(QFileDevice &file, const QByteArray &bytes);

} // namespace SafeWrite
