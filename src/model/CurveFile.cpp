#include "model/CurveFile.h"

#include "model/Collection.h"
#include "model/cCurve.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

namespace CurveFile {

namespace {

CurveFileRead rejected(const QString &message)
{
    CurveFileRead r;
    r.kind = CurveFileRead::Kind::Rejected;
    r.message = message;
    return r;
}

CurveFileRead rejected(const char *message)
{
    return rejected(QString::fromUtf8(message));
}

} // namespace

QString ShownPath(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString NativePath(const QString &path)
{
    if (path.isEmpty())
        return {};
    // Qt gives back a name the system refused to resolve (one longer than a name may be) as it
    // stands, relative: only an absolute answer is the system's.
    const auto resolved = [](const QString &p) {
        const QString canonical = QFileInfo(p).canonicalFilePath();
        return QDir::isAbsolutePath(canonical) ? canonical : QString();
    };
    if (const QString canonical = resolved(path); !canonical.isEmpty())
        return canonical;
    // The folder as written, not as QFileInfo cleans it: "a/link/.." is the folder above the
    // link's target, not "a".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")) {
        const QString folder = slash < 0 ? QStringLiteral(".")
            : slash == 0                 ? QStringLiteral("/")
                                         : path.left(slash);
        if (const QString realFolder = resolved(folder); !realFolder.isEmpty())
            return QDir(realFolder).filePath(name);
    }
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

CurveVersion CheckCurveVersion(const QJsonObject &curve)
{
    const QJsonValue version = curve.value(QLatin1String("version"));
    if (!version.isDouble())
        return CurveVersion::Missing;
    return version.toDouble() > 1.0 ? CurveVersion::Newer : CurveVersion::Readable;
}

QString UnreadableMessage(qsizetype unreadable, qsizetype entries)
{
    return QStringLiteral("%1 of %2 curves in this file could not be read.")
        .arg(unreadable)
        .arg(entries);
}

QByteArray Digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

FileBytes readBytes(const QString &path)
{
    FileBytes r;
    const auto fail = [&r](FileBytes::Failure failure, const QString &reason) {
        r.failure = failure;
        r.reason = reason;
        r.bytes.clear();
        return r;
    };
    const QFileInfo info(path);
    // A directory, a pipe or a device is no file to read: a pipe would block the program until
    // someone writes to it, a device may never end.
    if (!info.exists())
        return fail(FileBytes::Failure::Unreadable, QStringLiteral("it does not exist"));
    if (!info.isFile() || info.isDir())
        return fail(FileBytes::Failure::Unreadable, QStringLiteral("it is not a regular file"));
    const QString tooLarge = QStringLiteral("it is larger than %1 MiB").arg(MaxFileBytes >> 20);
    if (info.size() > MaxFileBytes)
        return fail(FileBytes::Failure::TooLarge, tooLarge);

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(FileBytes::Failure::Unreadable, f.errorString());
    // The size can change between the look and the read; never read past the bound. Read in
    // pieces: asking for the whole bound at once would allocate it for every small file.
    r.bytes.reserve(qsizetype(info.size()));
    while (r.bytes.size() <= MaxFileBytes) {
        const QByteArray piece =
            f.read(std::min<qint64>(64 * 1024, MaxFileBytes + 1 - r.bytes.size()));
        if (piece.isEmpty())
            break;
        r.bytes += piece;
    }
    if (f.error() != QFileDevice::NoError)
        return fail(FileBytes::Failure::Unreadable, f.errorString());
    if (r.bytes.size() > MaxFileBytes)
        return fail(FileBytes::Failure::TooLarge, tooLarge);
    return r;
}

std::optional<QString> WriteRefusal(qint64 bytes)
{
    if (bytes <= MaxFileBytes)
        return std::nullopt;
    return QStringLiteral("It would be larger than %1 MiB, and Flexigraph cannot open or save "
                          "into a curve file that large.")
        .arg(MaxFileBytes >> 20);
}

CurveFileRead read(const QString &path)
{
    const FileBytes file = readBytes(path);
    switch (file.failure) {
    case FileBytes::Failure::None:
        break;
    case FileBytes::Failure::Unreadable: {
        CurveFileRead r = rejected(ReadError);
        r.detail = ShownPath(path);
        return r;
    }
    case FileBytes::Failure::TooLarge:
        return rejected(NotRecognized);
    }
    CurveFileRead r = parse(file.bytes);
    r.digest = Digest(file.bytes);
    return r;
}

CurveFileRead parse(const QByteArray &bytes)
{
    if (bytes.size() > MaxFileBytes)
        return rejected(NotRecognized);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return rejected(NotRecognized);
    const QJsonObject o = doc.object();

    const QJsonValue kind = o.value(QLatin1String("object"));
    if (!kind.isString())
        return rejected(NotRecognized);

    if (kind.toString() == QLatin1String("FlexigraphCurve")) {
        switch (CheckCurveVersion(o)) {
        case CurveVersion::Readable:
            break;
        case CurveVersion::Missing:
            return rejected(NotRecognized);
        case CurveVersion::Newer:
            return rejected(NewerCurve);
        }
        // Read into a curve of its own first: a file the reader refuses must not touch any window.
        auto curve = std::make_shared<cCurve>();
        if (!curve->CreateFromJSON(QJsonValue(o)))
            return rejected(NotRecognized);
        CurveFileRead r;
        r.kind = CurveFileRead::Kind::Curve;
        r.object = o;
        r.curve = std::move(curve);
        return r;
    }

    if (kind.toString() == QLatin1String("FlexigraphCollection")) {
        CollectionRead c = ReadCollection(o);
        switch (c.status) {
        case CollectionRead::Status::Ok:
            break;
        case CollectionRead::Status::NewerVersion:
        case CollectionRead::Status::Damaged:
            return rejected(CollectionMessage(c.status));
        case CollectionRead::Status::NotCollection:
        case CollectionRead::Status::Malformed:
            return rejected(NotRecognized);
        }
        if (c.unreadable > 0 && c.curves.isEmpty())
            return rejected(UnreadableMessage(c.unreadable, c.entries));
        CurveFileRead r;
        r.kind = CurveFileRead::Kind::Collection;
        r.curves = std::move(c.curves);
        r.positions = std::move(c.positions);
        r.entries = c.entries;
        r.unreadable = c.unreadable;
        if (r.unreadable > 0)
            r.message = UnreadableMessage(r.unreadable, r.entries);
        return r;
    }

    // JSON of some other program: not ours to open, and the user is told so.
    return rejected(NotRecognized);
}

} // namespace CurveFile
