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
// One case cannot be written that way: a file the user may change in a folder in which they may
// create nothing (no temporary file can be made there). Such a file is written in place; if that
// write fails, the old content is written back, so the file is only lost when even that fails.

#include <QByteArray>
#include <QString>

#include <optional>

namespace SafeWrite {

// Replaces the content of the file at `path` with `bytes` (creating the file when there is none).
// Nothing when every byte was written; otherwise the reason, in the system's words, and the file
// holds what it held before.
std::optional<QString> replaceFile(const QString &path, const QByteArray &bytes);

} // namespace SafeWrite
