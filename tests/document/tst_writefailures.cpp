// Writes that fail after the file was opened, and writes into a folder in which nothing may be
// created. Every command that writes a file, stopped by a file-size limit below the size of what
// it writes, says so with its own message and leaves the old file byte for byte and the window as
// it was: modified mark, undo history, file and format. A file the user may change in a locked
// folder, or in a shared folder that lets only its owner replace it, is still saved, written in
// place, and a limit never cuts it there; elsewhere a save replaces the file whole. A curve file
// larger than the program opens is never written: the save or export says why. The label is
// offered as a plain file name, without the double quotes Qt's file dialog would read as a list
// or the "/" it would read as a folder.

#include "FileCaseTest.h"
#include "FileSizeLimit.h"
#include "UnprivilegedFiles.h"

#include "editor/ctlCurveEditor.h"
#include "model/CurveFile.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Command { SaveFlxgph, SaveJson, SaveGroup, SaveAs, SaveInto, ExportAscii, ExportJson };

// Curve 7 "Seven" as a collection of one, compact.
QByteArray collectionOfSeven()
{
    return R"({"object":"FlexigraphCollection","version":1.0,"collection":[)"
           R"({"object":"FlexigraphCurve","version":1.0,"id":7,"label":"Seven",)"
           R"("data":{"mode":"bezier","controlPoints":[{"x":0.5,"y":0.5}]}}]})";
}

struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

Q_DECLARE_METATYPE(Command)

class TestWriteFailures : public FileCaseTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writeFailsAfterTheOpen_data();
    void writeFailsAfterTheOpen();
    void writableFileInALockedFolder_data();
    void writableFileInALockedFolder();
    void inPlaceNeverCutsTheFile_data();
    void inPlaceNeverCutsTheFile();
    void anotherUsersFileInASharedFolder_data();
    void anotherUsersFileInASharedFolder();
    void neverLargerThanAFileThatOpens_data();
    void neverLargerThanAFileThatOpens();
    void labelOfferedWithoutDoubleQuotes_data();
    void labelOfferedWithoutDoubleQuotes();
    void labelSavesUnderItsOwnName_data();
    void labelSavesUnderItsOwnName();

private:
    // A shown window (curve 42) on the file doc.curv in `format`, whose label the user has just
    // typed ("Mine"): modified, one undo step, the editor holding the focus.
    winCurveEditor *editedWindow(const QString &format);
    // Runs a command as the user does: its shortcut pressed in the window.
    void press(winCurveEditor *w, Command command);
    // Anyone may change the file, but nobody may create anything in the case's folder: the file
    // can only be written in place.
    void onlyWritableInPlace(const QString &file);
    static QString docName() { return QStringLiteral("doc.curv"); }
};

void TestWriteFailures::initTestCase()
{
    setUpFolders();
}

void TestWriteFailures::init()
{
    startCase();
}

void TestWriteFailures::cleanup()
{
    endCase();
}

winCurveEditor *TestWriteFailures::editedWindow(const QString &format)
{
    winCurveEditor *w = app.openWindow();
    w->editor()->curve->id = 42;
    w->File = path(docName());
    w->FileFormat = format;
    w->LastSaveData = QStringLiteral("what was saved before");
    w->UpdateUIFromCurve();
    QLineEdit *name = w->tfCurveName();
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Mine"));
    QTest::keyClick(name, Qt::Key_Tab);
    if (w->editor()->curve->label != QStringLiteral("Mine"))
        qWarning("typing the label did not reach the curve");
    w->editor()->setFocus();
    return w;
}

void TestWriteFailures::press(winCurveEditor *w, Command command)
{
    const char *item = "";
    switch (command) {
    case Command::SaveFlxgph:
    case Command::SaveJson:
    case Command::SaveGroup:
        item = "FileSave";
        break;
    case Command::SaveAs:
        item = "FileSaveAs";
        break;
    case Command::SaveInto:
        item = "FileSaveInto";
        break;
    case Command::ExportAscii:
        item = "FileExportCurveViaASCII";
        break;
    case Command::ExportJson:
        item = "FileExportCurveJSON";
        break;
    }
    app.bar->refresh();
    QAction *action = app.bar->item(QLatin1String(item));
    QVERIFY(action && action->isEnabled() && !action->shortcut().isEmpty());
    QTest::keySequence(w, action->shortcut());
}

void TestWriteFailures::onlyWritableInPlace(const QString &file)
{
    QFile::setPermissions(file,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                              | QFileDevice::WriteOther);
    QFile::setPermissions(work.path(),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
}

// ---------------------------------------------------------------------------------------------
// A write refused after the open

void TestWriteFailures::writeFailsAfterTheOpen_data()
{
    QTest::addColumn<Command>("command");
    // The target may be changed by anyone but lies in a folder in which nothing may be created:
    // it is written in place, and its old content written back after the failure.
    QTest::addColumn<bool>("inPlace");

    QTest::newRow("Save, a collection of the curve (flxgph)") << Command::SaveFlxgph << false;
    QTest::newRow("Save, the curve alone (json)") << Command::SaveJson << false;
    QTest::newRow("Save into its collection (group)") << Command::SaveGroup << false;
    QTest::newRow("Save As over an existing file") << Command::SaveAs << false;
    QTest::newRow("Save Curve Into") << Command::SaveInto << false;
    QTest::newRow("Export as ASCII") << Command::ExportAscii << false;
    QTest::newRow("Export as JSON") << Command::ExportJson << false;
    QTest::newRow("Save in place") << Command::SaveJson << true;
    QTest::newRow("Save into its collection in place") << Command::SaveGroup << true;
    QTest::newRow("Save Curve Into in place") << Command::SaveInto << true;
    QTest::newRow("Export as JSON in place") << Command::ExportJson << true;
}

void TestWriteFailures::writeFailsAfterTheOpen()
{
    QFETCH(Command, command);
    QFETCH(bool, inPlace);

    QString format = QStringLiteral("json");
    if (command == Command::SaveFlxgph)
        format = QStringLiteral("flxgph");
    else if (command == Command::SaveGroup)
        format = QStringLiteral("group");
    winCurveEditor *w = editedWindow(format);
    const QString doc = path(docName());
    writeFile(doc, command == Command::SaveGroup ? collectionOfSeven() : "the curve as it was");

    QString target = doc;
    QByteArray old = readFile(doc);
    QString failure = QStringLiteral("The curve could not be saved to \"%1\".\n%2");
    switch (command) {
    case Command::SaveFlxgph:
    case Command::SaveJson:
    case Command::SaveGroup:
        break;
    case Command::SaveAs:
        target = path(QStringLiteral("other.curv"));
        old = "another curve file";
        break;
    case Command::SaveInto:
        target = path(QStringLiteral("into.curv"));
        old = collectionOfSeven();
        failure = QStringLiteral("File save error.");
        break;
    case Command::ExportAscii:
    case Command::ExportJson:
        target = path(command == Command::ExportAscii ? QStringLiteral("export.asc")
                                                      : QStringLiteral("export.json"));
        old = "an older export";
        failure = QStringLiteral("The curve could not be exported to \"%1\".\n%2");
        break;
    }
    if (target != doc) {
        writeFile(target, old);
        dialogs->files << target;
    }
    if (failure.contains(QLatin1String("%1")))
        failure = failure.arg(QDir::toNativeSeparators(target),
                              QString::fromLocal8Bit(std::strerror(EFBIG)));
    if (inPlace)
        onlyWritableInPlace(target);
    const QStringList files = work.entryList(QDir::Files | QDir::Hidden);
    const QString title = w->Title();
    QVERIFY(w->isWindowModified());
    QCOMPARE(w->editor()->undo.size(), size_t(1));

    {
        // Room for the old content (written back when the write was in place), not for the new.
        FileSizeLimit limit(rlim_t(old.size() + 16));
        QVERIFY(limit.isSet());
        std::optional<UnprivilegedFiles> asNobody;
        if (inPlace)
            asNobody.emplace();
        press(w, command);
    }

    QCOMPARE(dialogs->messages(), QStringList{failure});
    QCOMPARE(dialogs->calls.last().parent.data(), w);
    QCOMPARE(readFile(target), old);
    if (target != doc)
        QCOMPARE(readFile(doc),
                 command == Command::SaveGroup ? collectionOfSeven()
                                               : QByteArray("the curve as it was"));
    QCOMPARE(work.entryList(QDir::Files | QDir::Hidden), files); // no temporary file left
    QVERIFY(w->isWindowModified());
    QCOMPARE(w->Title(), title);
    QCOMPARE(w->editor()->undo.size(), size_t(1));
    QCOMPARE(w->editor()->curve->label, QStringLiteral("Mine"));
    QCOMPARE(w->File, doc);
    QCOMPARE(w->FileFormat, format);
    QCOMPARE(w->LastSaveData, QStringLiteral("what was saved before"));
}

// ---------------------------------------------------------------------------------------------
// A locked folder

void TestWriteFailures::writableFileInALockedFolder_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("lockedFolder");

    QTest::newRow("Save, folder open: the file replaced whole") << Command::SaveJson << false;
    QTest::newRow("Save, folder locked: written in place") << Command::SaveJson << true;
    QTest::newRow("Export, folder open: the file replaced whole") << Command::ExportJson << false;
    QTest::newRow("Export, folder locked: written in place") << Command::ExportJson << true;
    QTest::newRow("Save Into, folder locked: written in place") << Command::SaveInto << true;
}

void TestWriteFailures::writableFileInALockedFolder()
{
    QFETCH(Command, command);
    QFETCH(bool, lockedFolder);

    winCurveEditor *w = editedWindow(QStringLiteral("json"));
    const QString doc = path(docName());
    writeFile(doc, "the curve as it was");
    QString target = doc;
    if (command != Command::SaveJson) {
        target = path(QStringLiteral("target.curv"));
        writeFile(target, command == Command::SaveInto ? collectionOfSeven() : "an older export");
        dialogs->files << target;
    }
    const QFileDevice::Permissions anyoneWrites = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QFile::setPermissions(target, anyoneWrites);
    QFile::setPermissions(work.path(),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                              | QFileDevice::ExeOther
                              | (lockedFolder ? QFileDevice::Permissions()
                                              : QFileDevice::WriteOwner | QFileDevice::WriteOther));
    const struct stat before = statOf(target);
    const QStringList files = work.entryList(QDir::Files | QDir::Hidden);

    {
        UnprivilegedFiles asNobody;
        press(w, command);
    }

    QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messages().join(u'\n')));
    const QString mine = Json::text(w->editor()->curve->AsJSON()).value_or(QString());
    switch (command) {
    case Command::SaveJson:
        QCOMPARE(QString::fromUtf8(readFile(target)), mine);
        QVERIFY(!w->isWindowModified());
        QVERIFY(w->editor()->undo.empty());
        break;
    case Command::ExportJson:
        QCOMPARE(QString::fromUtf8(readFile(target)), mine);
        QVERIFY(w->isWindowModified());
        break;
    default: {
        const QJsonArray entries =
            QJsonDocument::fromJson(readFile(target)).object().value("collection").toArray();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).toObject().value("label").toString(), QStringLiteral("Mine"));
        QCOMPARE(w->File, target);
        QCOMPARE(w->FileFormat, QStringLiteral("group"));
        break;
    }
    }
    // In place only where nothing else is possible; a file replaced whole is a new one, and a
    // name linked to the old one would still show the old content.
    QCOMPARE(statOf(target).st_ino == before.st_ino, lockedFolder);
    QCOMPARE(statOf(target).st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(work.entryList(QDir::Files | QDir::Hidden), files);
}

// ---------------------------------------------------------------------------------------------
// A curve file larger than the program opens is never written

void TestWriteFailures::neverLargerThanAFileThatOpens_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<qint64>("past"); // bytes by which the new file would pass the limit

    QTest::newRow("Save Curve Into, one byte past") << Command::SaveInto << qint64(1);
    QTest::newRow("Save Curve Into, exactly at the limit (control)")
        << Command::SaveInto << qint64(0);
    QTest::newRow("Save into its collection, past") << Command::SaveGroup << qint64(1);
    QTest::newRow("Save of a collection of the curve, a label past")
        << Command::SaveFlxgph << qint64(1);
    QTest::newRow("Save of the curve alone, a label past") << Command::SaveJson << qint64(1);
    QTest::newRow("Save As, a label past") << Command::SaveAs << qint64(1);
    QTest::newRow("Export as JSON, a label past") << Command::ExportJson << qint64(1);
}

void TestWriteFailures::neverLargerThanAFileThatOpens()
{
    QFETCH(Command, command);
    QFETCH(qint64, past);

    QString format = QStringLiteral("json");
    if (command == Command::SaveFlxgph)
        format = QStringLiteral("flxgph");
    else if (command == Command::SaveGroup)
        format = QStringLiteral("group");
    winCurveEditor *w = editedWindow(format); // curve 42 "Mine"
    const QString doc = path(docName());
    QString target = doc;
    const bool collection = command == Command::SaveInto || command == Command::SaveGroup;
    if (collection) {
        // Curve 7 after an entry that is no curve and fills the file nearly to the limit; the
        // window's curve goes in behind them. Save Curve Into writes compact text: the file grows
        // by a comma and the curve's compact text, so the filler sets the new size exactly. A
        // group Save lays the file out anew, which only makes it larger.
        if (command == Command::SaveInto)
            target = path(QStringLiteral("into.curv"));
        const QByteArray head = R"({"object":"FlexigraphCollection","version":1.0,"collection":[)";
        // Curve 7 and the ends of the array and the object.
        const QByteArray seven = collectionOfSeven().mid(head.size());
        const QByteArray note = R"({"note":")";
        const QByteArray tail = "\"}," + seven;
        const qint64 grows =
            1 + Json::write(w->editor()->curve->AsJSON(), Json::Format::Compact)->size();
        const qint64 filler =
            CurveFile::MaxFileBytes + past - grows - head.size() - note.size() - tail.size();
        writeFile(target, head + note + QByteArray(filler, 'x') + tail);
        QCOMPARE(readFile(target).size() + grows, CurveFile::MaxFileBytes + past);
        if (command == Command::SaveInto)
            dialogs->files << target;
    } else {
        // A label as long as the limit: the text of the curve alone is past it.
        w->editor()->curve->label = QString(qsizetype(CurveFile::MaxFileBytes), u'x');
        if (command == Command::SaveAs) {
            target = path(QStringLiteral("other.curv"));
            dialogs->files << target;
        }
        if (command != Command::ExportJson)
            writeFile(target, "the curve as it was");
    }
    const QByteArray old = readFile(target);
    const QString title = w->Title();

    press(w, command);

    QVERIFY(dialogs->files.isEmpty());
    if (past == 0) {
        QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messages().join(u'\n')));
        QCOMPARE(readFile(target).size(), CurveFile::MaxFileBytes);
        QCOMPARE(CurveFile::read(target).curves.size(), 2);
        QVERIFY(!w->isWindowModified());
        return;
    }
    const QString limit =
        QStringLiteral("It would be larger than 32 MiB, and Flexigraph cannot open or save into "
                       "a curve file that large.");
    QCOMPARE(dialogs->messages(),
             QStringList{command == Command::ExportJson
                             ? QStringLiteral("The curve could not be exported.\n") + limit
                             : QStringLiteral("The curve could not be saved to \"%1\".\n%2")
                                   .arg(QDir::toNativeSeparators(target), limit)});
    QCOMPARE(dialogs->calls.last().parent.data(), w);
    if (command == Command::ExportJson)
        QCOMPARE(dialogs->count(ScriptedDialogs::Kind::SaveFile), 0);
    QCOMPARE(readFile(target), old);
    QVERIFY(w->isWindowModified());
    QCOMPARE(w->Title(), title);
    QCOMPARE(w->editor()->undo.size(), size_t(1));
    QCOMPARE(w->File, doc);
    QCOMPARE(w->FileFormat, format);
    QCOMPARE(w->LastSaveData, QStringLiteral("what was saved before"));
}

// ---------------------------------------------------------------------------------------------
// Written in place

void TestWriteFailures::inPlaceNeverCutsTheFile_data()
{
    // Sizes as parts of the size of what the Save writes (the curve's text): the old file's, and
    // the file-size limit's (0: none).
    QTest::addColumn<double>("oldSize");
    QTest::addColumn<double>("limit");
    QTest::addColumn<bool>("written");

    QTest::newRow("longer than before, the limit below the old size") << 0.5 << 0.25 << false;
    QTest::newRow("longer than before, the limit between the sizes") << 0.5 << 0.75 << false;
    QTest::newRow("shorter than before, the limit below the new size") << 2.0 << 0.5 << false;
    QTest::newRow("shorter than before, the limit between the sizes") << 2.0 << 1.5 << true;
    QTest::newRow("shorter than before, no limit") << 2.0 << 0.0 << true;
    QTest::newRow("longer than before, no limit") << 0.5 << 0.0 << true;
}

void TestWriteFailures::inPlaceNeverCutsTheFile()
{
    QFETCH(double, oldSize);
    QFETCH(double, limit);
    QFETCH(bool, written);

    winCurveEditor *w = editedWindow(QStringLiteral("json"));
    const QString doc = path(docName());
    const QByteArray mine = Json::write(w->editor()->curve->AsJSON()).value_or(QByteArray());
    QVERIFY(!mine.isEmpty());
    // Some earlier text of that length.
    const QByteArray old =
        "{\"old\":\"" + QByteArray(qsizetype(mine.size() * oldSize) - 10, 'o') + "\"}";
    writeFile(doc, old);
    onlyWritableInPlace(doc);
    const struct stat before = statOf(doc);

    {
        std::optional<FileSizeLimit> fileSize;
        if (limit > 0) {
            fileSize.emplace(rlim_t(mine.size() * limit));
            QVERIFY(fileSize->isSet());
        }
        UnprivilegedFiles asNobody;
        press(w, Command::SaveJson);
    }

    QCOMPARE(statOf(doc).st_ino, before.st_ino);
    QCOMPARE(work.entryList(QDir::Files | QDir::Hidden), QStringList{docName()});
    if (written) {
        QVERIFY(dialogs->messages().isEmpty());
        QCOMPARE(readFile(doc), mine);
        QVERIFY(!w->isWindowModified());
        return;
    }
    QCOMPARE(dialogs->messages(),
             QStringList{QStringLiteral("The curve could not be saved to \"%1\".\n%2")
                             .arg(doc, QString::fromLocal8Bit(std::strerror(EFBIG)))});
    QCOMPARE(readFile(doc), old);
    QVERIFY(w->isWindowModified());
}

void TestWriteFailures::anotherUsersFileInASharedFolder_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("limited"); // under a file-size limit below the file's size

    QTest::newRow("Save") << Command::SaveJson << false;
    QTest::newRow("Save Curve Into") << Command::SaveInto << false;
    QTest::newRow("Export as JSON") << Command::ExportJson << false;
    QTest::newRow("Save under a limit: refused, the file whole") << Command::SaveJson << true;
}

void TestWriteFailures::anotherUsersFileInASharedFolder()
{
    QFETCH(Command, command);
    QFETCH(bool, limited);

    // A folder anyone may write, with the sticky bit (as /tmp), and in it a file of another user
    // that anyone may write: the user may change the file but not replace it.
    if (geteuid() != 0)
        QSKIP("needs a file of another user: the test makes it as root and writes as nobody");
    winCurveEditor *w = editedWindow(QStringLiteral("json"));
    QString target = path(docName());
    QByteArray old = "the curve as it was, and more than the limit lets through";
    if (command == Command::SaveInto) {
        target = path(QStringLiteral("shared.curv"));
        old = collectionOfSeven();
        dialogs->files << target;
    } else if (command == Command::ExportJson) {
        target = path(QStringLiteral("export.json"));
        dialogs->files << target;
    }
    writeFile(target, old);
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0666) == 0);
    QVERIFY(::chmod(QFile::encodeName(work.path()).constData(), 01777) == 0);
    const struct stat before = statOf(target);
    const QStringList files = work.entryList(QDir::Files | QDir::Hidden);

    {
        std::optional<FileSizeLimit> fileSize;
        if (limited) {
            fileSize.emplace(rlim_t(old.size() / 2));
            QVERIFY(fileSize->isSet());
        }
        UnprivilegedFiles asNobody;
        press(w, command);
    }

    QCOMPARE(statOf(target).st_ino, before.st_ino);
    QCOMPARE(statOf(target).st_uid, before.st_uid);
    QCOMPARE(work.entryList(QDir::Files | QDir::Hidden), files);
    if (limited) {
        QCOMPARE(dialogs->messages(),
                 QStringList{QStringLiteral("The curve could not be saved to \"%1\".\n%2")
                                 .arg(target, QString::fromLocal8Bit(std::strerror(EFBIG)))});
        QCOMPARE(readFile(target), old);
        QVERIFY(w->isWindowModified());
        return;
    }
    QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messages().join(u'\n')));
    const QString mine = Json::text(w->editor()->curve->AsJSON()).value_or(QString());
    if (command == Command::SaveInto) {
        const QJsonArray entries =
            QJsonDocument::fromJson(readFile(target)).object().value("collection").toArray();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).toObject().value("label").toString(), QStringLiteral("Mine"));
    } else {
        QCOMPARE(QString::fromUtf8(readFile(target)), mine);
    }
    QCOMPARE(w->isWindowModified(), command == Command::ExportJson);
}

// ---------------------------------------------------------------------------------------------
// The label as a file name

void TestWriteFailures::labelOfferedWithoutDoubleQuotes_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("fromClosePrompt");

    QTest::newRow("Save As: quoted word") << "Fade \"q\""
                                          << "Fade 'q'" << false;
    QTest::newRow("Save As: a lone quote") << "5\" Fade"
                                           << "5' Fade" << false;
    QTest::newRow("Save As: nothing but quotes") << "\"\""
                                                 << "''" << false;
    QTest::newRow("Save As: no quotes, unchanged") << "Fade 'up'"
                                                   << "Fade 'up'" << false;
    QTest::newRow("Save As: a slash") << "Fade up/down"
                                      << "Fade up-down" << false;
    QTest::newRow("Save As: the way one folder up") << "../x"
                                                    << "..-x" << false;
    QTest::newRow("Save As: the folder above alone") << ".."
                                                     << "__" << false;
    QTest::newRow("Save As: the folder itself") << "."
                                                << "_" << false;
    QTest::newRow("Save As: dots among other letters stay") << "v1.2 ..."
                                                            << "v1.2 ..." << false;
    QTest::newRow("close prompt: quoted word") << "Fade \"q\""
                                               << "Fade 'q'" << true;
    QTest::newRow("close prompt: a slash") << "Fade up/down"
                                           << "Fade up-down" << true;
}

void TestWriteFailures::labelOfferedWithoutDoubleQuotes()
{
    QFETCH(QString, label);
    QFETCH(QString, offered);
    QFETCH(bool, fromClosePrompt);

    winCurveEditor *w = app.openWindow();
    QLineEdit *name = w->tfCurveName();
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    QTest::keyClicks(name, label);
    QTest::keyClick(name, Qt::Key_Tab);
    QCOMPARE(w->editor()->curve->label, label);

    dialogs->files << QString(); // the save dialog cancelled
    if (fromClosePrompt) {
        dialogs->answers << Dialogs::Answer::Action;
        QVERIFY(!w->close());
    } else {
        w->editor()->setFocus();
        press(w, Command::SaveAs);
    }
    QCOMPARE(dialogs->count(ScriptedDialogs::Kind::SaveFile), 1);
    QCOMPARE(dialogs->calls.last().file.suggestedName, offered);
    // The curve keeps its label.
    QCOMPARE(w->editor()->curve->label, label);
}

void TestWriteFailures::labelSavesUnderItsOwnName_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("saved"); // the file's name in the case's folder

    QTest::newRow("double quotes") << "Fade \"q\""
                                   << "Fade 'q'.curv";
    QTest::newRow("a slash") << "Fade up/down"
                             << "Fade up-down.curv";
    // The dialog adds the extension only to a name without a dot.
    QTest::newRow("the way one folder up") << "../x"
                                           << "..-x";
    QTest::newRow("the folder above alone") << ".."
                                            << "__.curv";
}

void TestWriteFailures::labelSavesUnderItsOwnName()
{
    QFETCH(QString, label);
    QFETCH(QString, saved);

    winCurveEditor *w = app.openWindow();
    w->editor()->curve->label = label;
    // Qt's own save dialog this time, accepted with Return as it comes up (and closed after a
    // while if it never does, so the test cannot hang).
    Dialogs::setProvider(nullptr);
    bool accepted = false;
    int tries = 0;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (dialog && dialog->focusWidget()) {
            poll.stop();
            accepted = true;
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        } else if (++tries > 100) {
            poll.stop();
            if (modal)
                modal->close();
        }
    });
    poll.start();
    const bool written = w->SaveCurveAs(work.path());
    Dialogs::setProvider(dialogs);
    QVERIFY(accepted);
    QVERIFY(written);
    QCOMPARE(w->File, path(saved));
    QCOMPARE(work.entryList(QDir::Files | QDir::Hidden), QStringList{saved});
    QCOMPARE(w->editor()->curve->label, label);
}

QTEST_MAIN(TestWriteFailures)
#include "tst_writefailures.moc"
