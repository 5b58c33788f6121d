// The document window's file commands: Save and Save As, the Eos ASCII and JSON exports, Save
// Curve Into and the guide import. Every file they write is written all or nothing
// (core/SafeWrite.h): a write that fails says so and leaves an existing file as it was.
//
// Several windows can show one file: curves of one collection, or windows that saved to the same
// name. After any window writes a file, each of the others checks that the file still holds its
// curve, and takes the modified mark when it does not; a change by another program is noticed
// the same way, through the file watch. So a window never shows as saved while its curve is in
// no file, and closing or quitting asks for it; once the file holds its curve again (and the
// window's curve has not changed meanwhile), it shows as saved again.

#include "document/winCurveEditor.h"

#include "core/AppCore.h"
#include "core/FileTypes.h"
#include "core/SafeWrite.h"
#include "document/CollectionContent.h"
#include "document/EosAscii.h"
#include "document/FileWatch.h"
#include "editor/ctlCurveEditor.h"
#include "model/Collection.h"
#include "model/CurveFile.h"
#include "model/JsonSource.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

#include <algorithm>

#include <functional>

namespace {

// The whole file, read within the bounds every curve file is read in, or nothing; then reason,
// when given, says why.
std::optional<QByteArray> readWholeFile(const QString &path, QString *reason = nullptr)
{
    CurveFile::FileBytes file = CurveFile::readBytes(path);
    if (file.failure == CurveFile::FileBytes::Failure::None)
        return std::move(file.bytes);
    if (reason)
        *reason = file.reason;
    return std::nullopt;
}

// The JSON object the text holds; blank text is an empty object. Nothing for text that is not
// JSON or holds something other than an object.
std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Writes bytes over path all or nothing; the reason when it failed.
std::optional<QString> writeAllOrNothing(const QString &path, const QByteArray &bytes)
{
    return SafeWrite::replaceFile(path, bytes);
}

// The window's curve as the file holds it, from the window's saved text: the text its entry is
// known by (empty when the saved text is no curve).
QString savedEntryText(const QString &lastSaveData)
{
    const QJsonDocument saved = QJsonDocument::fromJson(lastSaveData.toUtf8());
    return saved.isObject() ? CollectionContent::entryText(QJsonValue(saved.object())) : QString();
}

// What Save Into and the guide import read of a chosen file: its top object and the kind that
// object names, or the message that refuses the file (it cannot be read, holds no JSON object
// naming a kind, or is a single curve of no version or a newer one).
struct CurveFileTop
{
    QByteArray bytes;
    QJsonObject root;
    QString kind;
    QString refusal;
    QString detail; // under the refusal: the path of a file that could not be read
};

CurveFileTop readCurveFileTop(const QString &path)
{
    CurveFileTop top;
    const CurveFile::FileBytes file = CurveFile::readBytes(path);
    switch (file.failure) {
    case CurveFile::FileBytes::Failure::None:
        break;
    case CurveFile::FileBytes::Failure::Unreadable:
        top.refusal = QLatin1String(CurveFile::ReadError);
        top.detail = CurveFile::ShownPath(path);
        return top;
    case CurveFile::FileBytes::Failure::TooLarge:
        top.refusal = QLatin1String(CurveFile::NotRecognized);
        return top;
    }
    const std::optional<QJsonObject> root = parseObject(file.bytes);
    const QJsonValue object = root ? root->value(QLatin1String("object")) : QJsonValue();
    if (!object.isString()) {
        top.refusal = QLatin1String(CurveFile::NotRecognized);
        return top;
    }
    top.bytes = file.bytes;
    top.root = *root;
    top.kind = object.toString();
    if (top.kind == QLatin1String("FlexigraphCurve")) {
        switch (CurveFile::CheckCurveVersion(top.root)) {
        case CurveFile::CurveVersion::Readable:
            break;
        case CurveFile::CurveVersion::Missing:
            top.refusal = QLatin1String(CurveFile::NotRecognized);
            break;
        case CurveFile::CurveVersion::Newer:
            top.refusal = QLatin1String(CurveFile::NewerCurve);
            break;
        }
    }
    return top;
}

bool sameFile(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && CurveFile::NativePath(a) == CurveFile::NativePath(b);
}

QString saveFailedText(const QString &path, const QString &reason)
{
    return QStringLiteral("The curve could not be saved to \"%1\".\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// The label as a plain file name for the save dialog. Qt's file dialog reads a name in double
// quotes as a list of names (`Fade "q"` would be saved as q.curv) and a "/" as a folder
// (`Fade up/down` names a folder that is not there, `../x` saves one folder up): the label is
// offered with single quotes and dashes in their place. "." and ".." alone name folders too.
QString suggestedFileName(const QString &label)
{
    QString name = label;
    name.replace(QLatin1Char('"'), QLatin1Char('\''));
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return name;
}

// The open windows that show the file at `path`, but `except`.
QList<QPointer<winCurveEditor>> windowsShowing(const QString &path, const winCurveEditor *except)
{
    QList<QPointer<winCurveEditor>> showing;
    if (AppCore *app = App()) {
        for (const QPointer<winCurveEditor> &w : app->windows) {
            if (w && w != except && !w->Closing && sameFile(w->File, path))
                showing << w;
        }
    }
    return showing;
}

bool sameTag(const QString &tag, const char *name)
{
    return tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The replacements the user agreed to in one save into a collection, each curve known by its
// text. A question waits for the user, and another program may write the file meanwhile: after
// an answer the save reads the file again and merges into what it holds then, asking only about
// curves it has not asked about (a curve changed meanwhile is asked about anew). The save writes
// once a look at the file has asked nothing.
class AgreedReplacements
{
public:
    // Before each look at the file: every agreement may be used once more.
    void newLook()
    {
        m_left = m_agreed;
        m_asked = false;
    }

    // Whether `old` may be replaced: by an agreement not yet used in this look, else by asking.
    bool mayReplace(const cCurve &old, const std::function<bool(const cCurve &)> &ask)
    {
        const QString text = Json::text(old.AsJSON()).value_or(QString());
        if (int &left = m_left[text]; left > 0) {
            --left;
            return true;
        }
        m_asked = true;
        if (!ask(old))
            return false;
        ++m_agreed[text];
        return true;
    }

    // Whether this look asked: the file may have changed while it did.
    bool asked() const { return m_asked; }

private:
    QHash<QString, int> m_agreed;
    QHash<QString, int> m_left;
    bool m_asked = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Exports

bool winCurveEditor::exportToFile(const QString &title, const QString &suggestedName,
                                  const QString &filter, const QString &suffix,
                                  const QByteArray &bytes)
{
    Dialogs::FileRequest request;
    request.directory = Dialogs::documentsFolder();
    request.prompt = QStringLiteral("Save your curve homie.");
    request.suggestedName = suggestedName;
    request.actionCaption = QStringLiteral("Export");
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = suffix;
    const QString chosen = Dialogs::saveFile(this, request);
    if (chosen.isEmpty())
        return true;
    if (const std::optional<QString> reason = writeAllOrNothing(chosen, bytes)) {
        Dialogs::message(this,
                         QStringLiteral("The curve could not be exported to \"%1\".\n%2")
                             .arg(QDir::toNativeSeparators(chosen), *reason));
        return false;
    }
    // An export over a file that windows show (this one's own, too) may have taken their curves.
    if (sameFile(File, chosen))
        FileDigest = CurveFile::Digest(bytes);
    fileWritten(chosen, bytes, nullptr);
    return true;
}

bool winCurveEditor::_FileExportCurveViaASCII_Action()
{
    const FileType *ascii = FileTypes::ascii();
    return exportToFile(QStringLiteral("ASCII Curve Export"), QStringLiteral("CurveExport.asc"),
                        ascii ? FileTypes::filter(*ascii) : QString(),
                        ascii ? ascii->Extensions : QString(),
                        EosAscii::curveFile(*m_editor->curve));
}

bool winCurveEditor::_FileExportCurveJSON_Action()
{
    const std::optional<QByteArray> text = Json::write(m_editor->curve->AsJSON());
    if (!text) {
        Dialogs::message(this, QStringLiteral("The curve holds a number that cannot be written."));
        return false;
    }
    if (const std::optional<QString> refusal = CurveFile::WriteRefusal(text->size())) {
        Dialogs::message(this,
                         QStringLiteral("The curve could not be exported.\n%1").arg(*refusal));
        return false;
    }
    const FileType *json = FileTypes::json();
    return exportToFile(QStringLiteral("JSON Curve Export"), QStringLiteral("CurveExport.json"),
                        json ? FileTypes::filter(*json) : QString(),
                        json ? json->Extensions : QString(), *text);
}

// ---------------------------------------------------------------------------------------------
// Save

bool winCurveEditor::SaveCurve()
{
    if (File.isEmpty())
        return false;
    const cCurve &c = *m_editor->curve;
    const auto fail = [this](const QString &reason) {
        Dialogs::message(this, saveFailedText(File, reason));
        return false;
    };

    Json::Object document;
    std::optional<CollectionEntry> entry; // where a group save puts the curve
    if (sameTag(FileFormat, "flxgph")) {
        document = CreateFileStructure(QList<const cCurve *>{&c});
    } else if (sameTag(FileFormat, "json")) {
        document = c.AsJSON();
    } else if (sameTag(FileFormat, "group")) {
        AgreedReplacements agreed;
        do {
            agreed.newLook();
            // The collection is read back whole and the curve merged into its entry. Whatever
            // keeps the file from being read completely stops the save: writing would lose the
            // file's other curves.
            QString reason;
            const std::optional<QByteArray> bytes = readWholeFile(File, &reason);
            if (!bytes)
                return fail(QStringLiteral("It could not be read: %1.").arg(reason));
            QJsonObject object;
            if (!bytes->trimmed().isEmpty()) {
                QJsonParseError error{};
                const QJsonDocument parsed = QJsonDocument::fromJson(*bytes, &error);
                if (error.error != QJsonParseError::NoError)
                    return fail(QStringLiteral("It does not hold JSON text (%1).")
                                    .arg(error.errorString()));
                object = parsed.object();
                if (!parsed.isObject())
                    return fail(QStringLiteral("It is not a Flexigraph collection file, so the "
                                               "curve cannot be saved into it."));
            }
            // Entries that do not read as curves go back as they stood: no curve of the file is
            // lost.
            const CollectionContent read = ReadCollectionContent(object, *bytes);
            switch (read.status) {
            case CollectionRead::Status::Ok:
                break;
            case CollectionRead::Status::NewerVersion:
            case CollectionRead::Status::Damaged:
                return fail(CollectionMessage(read.status));
            case CollectionRead::Status::NotCollection:
            case CollectionRead::Status::Malformed:
                return fail(QStringLiteral("It is not a Flexigraph collection file, so the curve "
                                           "cannot be saved into it."));
            }
            // Only this window's own entry is replaced; a number that another entry holds is the
            // user's to give away. Cancel writes nothing and leaves the window as it was.
            const std::optional<CollectionContent::Merged> merged = read.withCurveAt(
                read.find(GroupEntry.index, GroupEntry.text), c, [&](const cCurve &old) {
                    return agreed.mayReplace(old,
                                             [this](const cCurve &o) { return askToReplace(o); });
                });
            if (!merged)
                return false;
            document = merged->collection;
            entry = CollectionEntry{merged->index, CollectionContent::entryText(c.AsJSON())};
        } while (agreed.asked());
    } else {
        return false;
    }

    const std::optional<QByteArray> bytes = Json::write(document);
    const std::optional<QString> saved = Json::text(c.AsJSON());
    if (!bytes || !saved)
        return fail(QStringLiteral("The curve holds a number that cannot be written."));
    if (const std::optional<QString> refusal = CurveFile::WriteRefusal(bytes->size()))
        return fail(*refusal);

    // A group save has merged into what the file holds now; a whole-file save would drop it.
    if (!entry && !mayReplaceFile())
        return false;

    if (const std::optional<QString> reason = writeAllOrNothing(File, *bytes))
        return fail(*reason);

    LastSaveData = *saved;
    FileDigest = CurveFile::Digest(*bytes);
    if (entry)
        GroupEntry = *entry;
    setTitle(QFileInfo(File).fileName());
    setContentsChanged(false);
    m_editor->ClearUndoRedo();
    fileWritten(File, *bytes, this);
    watchShownFiles();
    refreshMenus();
    return true;
}

bool winCurveEditor::mayReplaceFile()
{
    if (FileDigest.isEmpty())
        return true;
    // The question waits for the user, and another program may write the file meanwhile: what it
    // wrote then is asked about anew, never overwritten unseen. `agreed` is the digest of what the
    // user last agreed to overwrite.
    QByteArray agreed;
    for (;;) {
        const CurveFile::FileBytes now = CurveFile::readBytes(File);
        QByteArray digest;
        if (now.failure == CurveFile::FileBytes::Failure::None) {
            digest = CurveFile::Digest(now.bytes);
            if (digest == FileDigest || digest == agreed)
                return true;
        } else if (!QFileInfo::exists(File)) {
            return true; // nothing there to lose
        }
        if (!askToOverwriteChangedFile())
            return false;
        // What cannot be read (no longer the user's to read, too large) cannot be compared with a
        // later look: the answer stands.
        if (digest.isEmpty())
            return true;
        agreed = digest;
    }
}

bool winCurveEditor::askToOverwriteChangedFile()
{
    Dialogs::Alert alert;
    alert.icon = Dialogs::Icon::Caution;
    alert.message =
        QStringLiteral(
            "The file \"%1\" has been changed since this window last opened or saved it.")
            .arg(QDir::toNativeSeparators(File));
    alert.explanation = QStringLiteral("If you overwrite it, what was changed there will be lost.");
    alert.actionCaption = QStringLiteral("Overwrite");
    alert.alternateCaption.clear();
    alert.cancelVisible = true;
    return Dialogs::alert(this, alert) == Dialogs::Answer::Action;
}

bool winCurveEditor::SaveCurveAs(const QString &initialFolder)
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("Save Curve As...");
    request.prompt = QStringLiteral("Please choose a location and name for your curve file.");
    request.actionCaption = QStringLiteral("Save");
    request.suggestedName = suggestedFileName(m_editor->curve->label);
    request.directory = initialFolder;
    if (const FileType *curv = FileTypes::curv()) {
        request.filter = FileTypes::filter(*curv);
        request.defaultSuffix = curv->Extensions;
    }
    const QString chosen = Dialogs::saveFile(this, request);
    if (chosen.isEmpty())
        return false;

    const QString previousFile = File;
    const QString previousFormat = FileFormat;
    const QByteArray previousDigest = FileDigest;
    File = CurveFile::NativePath(chosen);
    FileFormat = QStringLiteral("flxgph");
    // The user chose to replace whatever the chosen file holds.
    FileDigest.clear();
    if (SaveCurve())
        return true;
    // A save that did not happen leaves the document where it was.
    File = previousFile;
    FileFormat = previousFormat;
    FileDigest = previousDigest;
    return false;
}

bool winCurveEditor::_FileSave_Action()
{
    if (!File.isEmpty())
        return SaveCurve();
    return SaveCurveAs();
}

bool winCurveEditor::_FileSaveAs_Action()
{
    return SaveCurveAs();
}

// ---------------------------------------------------------------------------------------------
// Save Curve Into

bool winCurveEditor::_FileSaveInto_Action()
{
    Dialogs::FileRequest request;
    request.prompt = QStringLiteral("Select a curve file to save this curve into.");
    request.actionCaption = QStringLiteral("Select");
    request.title = QStringLiteral("Save Curve Into");
    request.filter = FileTypes::filter(FileTypes::curveDialogType());
    const QString chosen = Dialogs::openFile(nullptr, request);
    if (chosen.isEmpty())
        return false;
    const QString file = CurveFile::NativePath(chosen);

    const auto refuse = [this](const QString &text, const QString &detail = QString()) {
        Dialogs::message(this, text, detail);
        return false;
    };

    // The dialog lists only curve files, but a name typed into it can name any file; only a curve
    // file, by the same extension as the list (letter case counts), is written into.
    const QString curveExtension = QLatin1Char('.') + FileTypes::curveDialogType().Extensions;
    if (!QFileInfo(file).fileName().endsWith(curveExtension))
        return refuse(QStringLiteral("%1 is not a Flexigraph curve file (its name does not "
                                     "end in %2), so nothing was saved into it.")
                          .arg(Dialogs::quoted(QFileInfo(file).fileName()), curveExtension));

    const cCurve &mine = *m_editor->curve;
    AgreedReplacements agreed;
    std::optional<CollectionContent::Merged> merged;
    do {
        agreed.newLook();
        const CurveFileTop top = readCurveFileTop(file);
        if (!top.refusal.isEmpty())
            return refuse(top.refusal, top.detail);
        const QJsonObject &root = top.root;

        // The file's entries in order; those that are no readable curve are written back as they
        // stand.
        CollectionContent content;
        if (top.kind == QLatin1String("FlexigraphCurve")) {
            CollectionContent::Entry only =
                CollectionContent::entryOf(QJsonValue(root), Json::valueSource(top.bytes));
            // Written back, a curve that read only in part would lose what was not read.
            if (!only.curve)
                return refuse(
                    QStringLiteral("The curve in this file could not be read completely, so "
                                   "nothing was saved into it."));
            content.entries.append(std::move(only));
        } else if (top.kind == QLatin1String("FlexigraphCollection")) {
            content = ReadCollectionContent(root, top.bytes);
            switch (content.status) {
            case CollectionRead::Status::Ok:
                break;
            case CollectionRead::Status::NewerVersion:
            case CollectionRead::Status::Damaged:
                Dialogs::message(this, CollectionMessage(content.status));
                break;
            case CollectionRead::Status::NotCollection:
            case CollectionRead::Status::Malformed:
                return refuse(QLatin1String(CurveFile::NotRecognized));
            }
        }
        if (content.curveCount() == 0)
            return refuse(QStringLiteral("No curves were loaded or saved."));

        merged = content.withCurve(mine, [&](const cCurve &old) {
            return agreed.mayReplace(old, [this](const cCurve &o) { return askToReplace(o); });
        });
        if (!merged)
            return false;
    } while (agreed.asked());

    const std::optional<QByteArray> text = Json::write(merged->collection, Json::Format::Compact);
    const std::optional<QString> saved = Json::text(mine.AsJSON());
    if (!text || !saved)
        return refuse(QStringLiteral("File building error."));
    if (const std::optional<QString> refusal = CurveFile::WriteRefusal(text->size()))
        return refuse(saveFailedText(file, *refusal));
    if (const std::optional<SafeWrite::Failure> failure = SafeWrite::write(file, *text)) {
        QString message = QStringLiteral("File save error.");
        if (failure->damaged)
            message += QLatin1Char('\n') + SafeWrite::damagedText(file);
        return refuse(message);
    }

    // The window now belongs to that file, saved as it stands, as the entry it has just written.
    LastSaveData = *saved;
    FileDigest = CurveFile::Digest(*text);
    m_editor->ClearUndoRedo();
    File = file;
    FileFormat = QStringLiteral("group");
    GroupEntry = CollectionEntry{merged->index, CollectionContent::entryText(mine.AsJSON())};
    // A window that saved this file whole would now overwrite the others' curves: it saves
    // into the collection from now on, into the entry that holds the curve it last saved or
    // opened, if one still does.
    for (const QPointer<winCurveEditor> &w : windowsShowing(file, this)) {
        if (!sameTag(w->FileFormat, "group"))
            w->GroupEntry = CollectionEntry{-1, savedEntryText(w->LastSaveData)};
        w->FileFormat = QStringLiteral("group");
    }
    fileWritten(file, *text, this);
    UpdateContentIndicator();
    return true;
}

bool winCurveEditor::askToReplace(const cCurve &old)
{
    Dialogs::Alert alert;
    alert.icon = Dialogs::Icon::Caution;
    alert.message = QStringLiteral("There is already a curve with the number %1 named %2 "
                                   "do you wish to replace it with this curve?")
                        .arg(QString::number(old.id), Dialogs::quoted(old.label));
    alert.explanation =
        QStringLiteral("If you cancel, you can choose a different curve number and try again.");
    alert.actionCaption = QStringLiteral("Overwrite");
    alert.alternateCaption.clear();
    alert.cancelVisible = true;
    return Dialogs::alert(this, alert) == Dialogs::Answer::Action;
}

// ---------------------------------------------------------------------------------------------
// Windows that show one file

void winCurveEditor::followFile(const CollectionContent &content)
{
    const bool lost = LastSaveData.isEmpty();
    const QString &saved = lost ? m_lostCurve.saved : LastSaveData;
    // Shows that its curve is in no file, and knows of no curve it had in this one.
    if (saved.isEmpty() || (lost && m_lostCurve.file != File))
        return;

    bool holds = false;
    if (sameTag(FileFormat, "group")) {
        const qsizetype at = content.find(GroupEntry.index, GroupEntry.text);
        if (at >= 0) {
            // Entries before it may have been taken out: its next Save goes to its new place.
            GroupEntry.index = at;
            holds = true;
        }
    } else if (const QString mine = savedEntryText(saved); !mine.isEmpty()) {
        holds = std::any_of(content.entries.cbegin(), content.entries.cend(),
                            [&mine](const CollectionContent::Entry &e) { return e.text == mine; });
    }

    if (!lost && !holds) {
        // Kept, so that the window knows its curve when the file holds it again: a program that
        // cuts a file and fills it again, or deletes and makes it anew, takes it out for a moment.
        m_lostCurve = LostCurve{File, std::exchange(LastSaveData, QString())};
        UpdateContentIndicator();
    } else if (lost && holds) {
        // Saved again, unless the window's curve has changed since it was in the file.
        const std::optional<QString> text = Json::text(m_editor->curve->AsJSON());
        if (text && *text == saved) {
            LastSaveData = std::exchange(m_lostCurve, LostCurve()).saved;
            UpdateContentIndicator();
        }
    }
}

void winCurveEditor::followFileBytes(const QString &path, const QByteArray &bytes,
                                     const winCurveEditor *except)
{
    const QList<QPointer<winCurveEditor>> showing = windowsShowing(path, except);
    if (showing.isEmpty())
        return;
    const CollectionContent content = CollectionContent::ofFile(bytes);
    for (const QPointer<winCurveEditor> &w : showing) {
        if (w)
            w->followFile(content);
    }
}

void winCurveEditor::fileWritten(const QString &path, const QByteArray &bytes,
                                 const winCurveEditor *writer)
{
    // Under every name a window follows it by: the watch knows what the file holds now, and
    // reads nothing when it hears of this write.
    if (FileWatch *watch = fileWatch(false)) {
        QSet<QString> names;
        for (const QPointer<winCurveEditor> &w : windowsShowing(path, nullptr))
            names.insert(w->File);
        for (const QString &name : std::as_const(names))
            watch->written(name, bytes.size());
    }
    followFileBytes(path, bytes, writer);
}

void winCurveEditor::fileChangedOnDisk(const QString &path)
{
    if (!windowsShowing(path, nullptr).isEmpty()) {
        // A file that cannot be read (gone, or no longer the user's to read) holds no curve
        // the user could get back.
        const CurveFile::FileBytes now = CurveFile::readBytes(path);
        followFileBytes(
            path, now.failure == CurveFile::FileBytes::Failure::None ? now.bytes : QByteArray(),
            nullptr);
    }
    watchShownFiles();
}

FileWatch *winCurveEditor::fileWatch(bool make)
{
    static QPointer<FileWatch> watch;
    if (!watch && make && App() && QCoreApplication::instance()) {
        watch = new FileWatch([](const QString &path) { fileChangedOnDisk(path); },
                              QCoreApplication::instance());
    }
    return watch;
}

void winCurveEditor::watchShownFiles()
{
    AppCore *app = App();
    FileWatch *watch = fileWatch(true);
    if (!app || !watch)
        return;
    QStringList files;
    for (const QPointer<winCurveEditor> &w : app->windows) {
        if (w && !w->Closing && !w->File.isEmpty())
            files << w->File;
    }
    watch->follow(files);
}

// ---------------------------------------------------------------------------------------------
// Guide import

bool winCurveEditor::_FileImport_Action()
{
    Dialogs::FileRequest request;
    request.prompt = QStringLiteral("Select a curve to import as a guide.");
    request.actionCaption = QStringLiteral("Import");
    request.title = QStringLiteral("Import Guide Curve");
    if (const FileType *json = FileTypes::json())
        request.filter = FileTypes::filter(*json, FileTypes::curveDialogType());
    const QString chosen = Dialogs::openFile(this, request);
    if (chosen.isEmpty())
        return false;

    const auto refuse = [this](const QString &text, const QString &detail = QString()) {
        Dialogs::message(this, text, detail);
        return false;
    };
    const auto take = [this](std::shared_ptr<cCurve> guide) {
        m_editor->guideCurve = std::move(guide);
        UpdateUIFromCurve();
        return true;
    };

    const CurveFileTop top = readCurveFileTop(chosen);
    if (!top.refusal.isEmpty())
        return refuse(top.refusal, top.detail);
    const QJsonObject &root = top.root;

    if (top.kind == QLatin1String("FlexigraphCurve")) {
        auto guide = std::make_shared<cCurve>();
        if (!guide->CreateFromJSON(QJsonValue(root))) {
            Dialogs::message(this,
                             QStringLiteral("The guide curve could not be opened.  Try "
                                            "opening the file directly."));
            return true;
        }
        return take(std::move(guide));
    }

    if (top.kind == QLatin1String("FlexigraphCollection")) {
        CollectionRead read = ReadCollection(root);
        switch (read.status) {
        case CollectionRead::Status::Ok:
            break;
        case CollectionRead::Status::NewerVersion:
        case CollectionRead::Status::Damaged:
            Dialogs::message(this, CollectionMessage(read.status));
            return true;
        case CollectionRead::Status::NotCollection:
        case CollectionRead::Status::Malformed:
            return refuse(QLatin1String(CurveFile::NotRecognized));
        }
        if (read.curves.size() == 1)
            return take(read.curves.first());
        Dialogs::message(this,
                         QStringLiteral("No guide curve was loaded: the file holds %1 "
                                        "curves, and a guide curve comes from a file that "
                                        "holds exactly one.")
                             .arg(read.curves.size()));
        return true;
    }

    // Some other JSON object: not a curve, nothing to say about it.
    return false;
}
