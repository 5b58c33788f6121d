#pragma once
// Reading a curve file as the opener does, before any window is touched: what the file holds and
// what, if anything, the user must be told. A file is outside input: whatever its bytes, reading
// gives a result and a message, never a failure that escapes, and takes time bounded by the file
// size, which is itself bounded.
//
// A file is recognised by its content, the "object" member, never by its extension.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class cCurve;

struct CurveFileRead
{
    enum class Kind {
        Rejected,   // nothing to open; `message` says why
        Curve,      // a single-curve object: `object`, read into `curve`
        Collection, // a collection: `curves` (possibly empty), with `message` when some entries
                    // could not be read
    };
    Kind kind = Kind::Rejected;
    QString message;
    QString detail; // shown under the message: the file's path when it could not be read

    QJsonObject object;            // Curve: the file's object as parsed
    std::shared_ptr<cCurve> curve; // Curve: a new curve read from it

    QList<std::shared_ptr<cCurve>> curves; // Collection: in file order
    QList<qsizetype> positions;            // Collection: each curve's place in the array
    qsizetype entries = 0;                 // Collection: entries of its array
    qsizetype unreadable = 0;              // Collection: entries that did not read as curves

    QByteArray digest; // of the bytes read (CurveFile::Digest), whatever they held; empty when
                       // the file could not be read
};

namespace CurveFile {

// Files larger than this are not curve files: a collection of ten thousand curves is far below.
inline constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;

inline const char *const ReadError = "File read error.";
inline const char *const NotRecognized = "This is not a file that Flexigraph recognizes.";
inline const char *const NewerCurve = "This curve was made with a newer version of flexigraph.";

// A file's path as the user is shown it: absolute and clean, links left as named.
QString ShownPath(const QString &path);

// The file a name reaches, as the system resolves the name: the canonical path of a file that
// exists; for a new file, its folder's canonical path and its name; the cleaned absolute path
// only when not even the folder exists. A window keeps this path as its file, and a launch hands
// it over, so that the file written is the file that was read: cleaning "w/link/../f.curv" as
// text would give "w/f.curv", while the system reads the "f.curv" beside the folder the link
// points to. Two names of one file give the same path (case-sensitive, as Linux names are).
// Empty for an empty name.
QString NativePath(const QString &path);

// The "version" of a single-curve object: this program reads versions up to 1.0.
enum class CurveVersion {
    Readable,
    Missing, // absent or not a number
    Newer,
};
CurveVersion CheckCurveVersion(const QJsonObject &curve);

// The note for a collection some of whose entries did not read as curves.
QString UnreadableMessage(qsizetype unreadable, qsizetype entries);

// A digest of a file's bytes: whoever remembers it for a file can tell later whether the file
// still holds what it held, whatever it holds.
QByteArray Digest(const QByteArray &bytes);

// A file's bytes, read as every curve file is read: only a regular file (never a device or a pipe,
// which could block or never end), at most MaxFileBytes of it.
struct FileBytes
{
    enum class Failure {
        None,
        Unreadable, // missing, no regular file, or the read failed
        TooLarge,   // more than MaxFileBytes
    };
    Failure failure = Failure::None;
    QString reason; // why, when it failed, as a short phrase
    QByteArray bytes;
};
FileBytes readBytes(const QString &path);

// Why a curve file of `bytes` bytes may not be written, as a sentence to show the user: one larger
// than MaxFileBytes could be neither opened again nor saved into, and every curve in it would be
// out of reach. Nothing when it may be written.
std::optional<QString> WriteRefusal(qint64 bytes);

// Reads the file at `path`: only a regular file (never a device or a pipe, which could block or
// never end), at most MaxFileBytes of it.
CurveFileRead read(const QString &path);
// The same for bytes already in memory.
CurveFileRead parse(const QByteArray &bytes);

} // namespace CurveFile
