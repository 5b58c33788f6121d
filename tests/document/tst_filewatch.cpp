// Files that change on disk while windows show them, as other programs change them: a change
// made while the program reads the file after an earlier one is seen; a file cut and filled
// again, or deleted and made anew, with the window's curve gives the window back its saved state;
// and the program's own saves are not read back.

#include "FileCaseTest.h"
#include "UnprivilegedFiles.h"

#include "editor/ctlCurveEditor.h"
#include "model/CurveFile.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace {

QByteArray curveEntry(qint64 id, const QString &label)
{
    return QStringLiteral(R"({"object":"FlexigraphCurve","version":1.0,"id":%1,"label":"%2",)"
                          R"("data":{"mode":"bezier","controlPoints":[{"x":0.9,"y":0.1}]}})")
        .arg(id)
        .arg(label)
        .toUtf8();
}

QByteArray collection(const QList<QByteArray> &entries)
{
    return R"({"object":"FlexigraphCollection","version":1.0,"collection":[)" + entries.join(',')
        + "]}";
}

// `count` curves numbered from 100, as another program would have filled a collection.
QList<QByteArray> othersEntries(int count)
{
    QList<QByteArray> entries;
    for (int i = 0; i < count; ++i)
        entries << curveEntry(100 + i, QStringLiteral("Other %1").arg(i));
    return entries;
}

// The collection's text with one more curve at its end.
QByteArray withOneMore(const QByteArray &collectionText)
{
    QByteArray text = collectionText.trimmed();
    text.chop(2); // "]}"
    return text + ',' + curveEntry(99, QStringLiteral("Added")) + "]}";
}

quint64 inodeOf(const QString &file)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

// Counts who opened the files of one folder, under any name they have meanwhile: a read of a
// file starts with its open.
class OpenCounter
{
public:
    explicit OpenCounter(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd < 0 || inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN) < 0)
            qWarning("the folder could not be watched for opens");
    }
    ~OpenCounter() { ::close(m_fd); }
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;

    // The opens of the file `name` since the last call.
    int opensOf(const QString &name)
    {
        const QByteArray wanted = QFile::encodeName(name);
        int opens = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return opens;
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->len > 0 && wanted == e->name)
                    ++opens;
            }
        }
    }

private:
    int m_fd;
};

} // namespace

class TestFileWatch : public FileCaseTest
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpFolders(); }
    void init() { startCase(); }
    void cleanup();

    void changeWhileTheFileIsRead_data();
    void changeWhileTheFileIsRead();
    void curveBackInItsFile_data();
    void curveBackInItsFile();
    void ownWritesAreNotReadBack_data();
    void ownWritesAreNotReadBack();

private:
    void saveAs(winCurveEditor *w, const QString &file);
    void saveInto(winCurveEditor *w, const QString &file);
    // Another program, started; null when it did not start.
    QProcess *otherProgram(const QString &program, const QStringList &args);
    // Returns once the watch has heard of every change made before the call: another program
    // changes the file of a window made for this, and the window shows it.
    void heardOfAll();

    int m_canaries = 0;

    std::vector<std::unique_ptr<QProcess>> m_programs;
};

void TestFileWatch::cleanup()
{
    for (const std::unique_ptr<QProcess> &p : m_programs) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
    }
    m_programs.clear();
    endCase();
}

void TestFileWatch::saveAs(winCurveEditor *w, const QString &file)
{
    dialogs->files << file;
    press(w, "FileSaveAs");
    QVERIFY(dialogs->files.isEmpty());
    QCOMPARE(w->File, file);
}

void TestFileWatch::saveInto(winCurveEditor *w, const QString &file)
{
    dialogs->files << file;
    press(w, "FileSaveInto");
    QVERIFY(dialogs->files.isEmpty());
    QCOMPARE(w->File, file);
}

QProcess *TestFileWatch::otherProgram(const QString &program, const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(program, args);
    if (!p->waitForStarted())
        return nullptr;
    m_programs.push_back(std::move(p));
    return m_programs.back().get();
}

void TestFileWatch::heardOfAll()
{
    // Reports are heard in the order the changes were made, and those that come together are
    // handled together: once the canary's change shows, every earlier one has been handled.
    const QString file = path(QStringLiteral("canary%1.curv").arg(++m_canaries));
    winCurveEditor *canary = typedWindow(3, QStringLiteral("Canary"));
    saveAs(canary, file);
    writeFile(file, collection({curveEntry(9, "Theirs")}));
    QTRY_VERIFY_WITH_TIMEOUT(canary->ContentsChanged(), 10000);
}

// ---------------------------------------------------------------------------------------------
// A change made while the program reads the file for an earlier change

void TestFileWatch::changeWhileTheFileIsRead_data()
{
    // Another program writes the collection twice: first `first`, then, as soon as the program
    // has read that to its end (while it makes sense of it), `second`; in place or by renaming a
    // new file over it.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("firstHolds");  // the first text holds the window's curve
    QTest::addColumn<bool>("secondHolds"); // and the second
    QTest::addColumn<bool>("marked");

    QTest::newRow("the curve taken out while the file is read, cut and filled")
        << "inplace" << true << false << true;
    QTest::newRow("the curve taken out while the file is read, another file renamed over it")
        << "rename" << true << false << true;
    QTest::newRow("the curve put back while the file is read, another file renamed over it")
        << "rename" << false << true << false;
}

void TestFileWatch::changeWhileTheFileIsRead()
{
    QFETCH(QString, how);
    QFETCH(bool, firstHolds);
    QFETCH(bool, secondHolds);
    QFETCH(bool, marked);

    // Large enough that making sense of it takes the program far longer than the other program
    // takes to write it again.
    const QList<QByteArray> others = othersEntries(10000);
    const QString file = path(QStringLiteral("big.curv"));
    writeFile(file, collection(others));
    winCurveEditor *w = typedWindow(1, QStringLiteral("Mine"));
    saveInto(w, file);
    QVERIFY(!w->ContentsChanged());

    const QByteArray holding = withOneMore(readFile(file));
    const QByteArray without = collection(others + QList<QByteArray>{curveEntry(98, "X")});
    const QString first = path(QStringLiteral("first"));
    const QString second = path(QStringLiteral("second"));
    writeFile(first, firstHolds ? holding : without);
    writeFile(second, secondHolds ? holding : without);
    heardOfAll(); // what the window wrote: the other program's is the next read

    QProcess *other = otherProgram(QStringLiteral(CHANGE_ON_READ), {file, first, second, how});
    QVERIFY(other);
    QTRY_VERIFY_WITH_TIMEOUT(other->state() == QProcess::NotRunning, 40000);
    QCOMPARE(other->exitStatus(), QProcess::NormalExit);
    QCOMPARE(other->exitCode(), 0); // the program read the first text, the second came after
    QCOMPARE(readFile(file), secondHolds ? holding : without);

    QTRY_COMPARE_WITH_TIMEOUT(w->ContentsChanged(), marked, 10000);
    // Closing asks exactly when the curve is in no file.
    if (marked)
        dialogs->answers << Dialogs::Answer::Alternate;
    const qsizetype alertsBefore = dialogs->count(ScriptedDialogs::Kind::Alert);
    QVERIFY(w->close());
    QCOMPARE(dialogs->count(ScriptedDialogs::Kind::Alert) - alertsBefore, marked ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// A window shows as saved again once its file holds its curve again

void TestFileWatch::curveBackInItsFile_data()
{
    // `files` files, each shown by `perFile` windows: one that saved it as a collection of its
    // curve and, with two, one that saved its curve into it (both then save into the collection).
    // Another program takes every file's content away, `away`: "cut" (the file emptied) or
    // "delete"; once the windows show that, it writes `back` there: "same" (the bytes it took
    // away) or "compact" (the same curves, written without spaces or line breaks).
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("perFile");
    QTest::addColumn<QString>("away");
    QTest::addColumn<QString>("back");
    QTest::addColumn<bool>("editFirst"); // the file's first window is edited meanwhile

    QTest::newRow("cut, then the same bytes written back") << 1 << 1 << "cut" << "same" << false;
    QTest::newRow("deleted, then made anew with the same bytes")
        << 1 << 1 << "delete" << "same" << false;
    QTest::newRow("a collection of two windows' curves cut and filled again")
        << 1 << 2 << "cut" << "same" << false;
    QTest::newRow("a collection deleted, made anew in other words")
        << 1 << 2 << "delete" << "compact" << false;
    QTest::newRow("20 files cut and filled again at once") << 20 << 1 << "cut" << "same" << false;
    QTest::newRow("20 files deleted and made anew at once")
        << 20 << 1 << "delete" << "same" << false;
    QTest::newRow("a window edited meanwhile stays marked, the other is saved again")
        << 1 << 2 << "cut" << "same" << true;
}

void TestFileWatch::curveBackInItsFile()
{
    QFETCH(int, files);
    QFETCH(int, perFile);
    QFETCH(QString, away);
    QFETCH(QString, back);
    QFETCH(bool, editFirst);

    QStringList names;
    QList<QPointer<winCurveEditor>> windows;
    for (int f = 0; f < files; ++f) {
        const QString file = path(QStringLiteral("f%1.curv").arg(f));
        names << file;
        for (int i = 0; i < perFile; ++i) {
            winCurveEditor *w = typedWindow(f * 10 + i + 1, QStringLiteral("W%1.%2").arg(f).arg(i));
            if (i == 0)
                saveAs(w, file);
            else
                saveInto(w, file);
            windows << w;
        }
        const QByteArray saved = readFile(file);
        QByteArray written = saved;
        if (back == QLatin1String("compact")) {
            written = QJsonDocument::fromJson(saved).toJson(QJsonDocument::Compact);
            QVERIFY(written != saved && CurveFile::parse(written).curves.size() == perFile);
        }
        writeFile(file + QStringLiteral(".back"), written);
    }
    for (const QPointer<winCurveEditor> &w : std::as_const(windows))
        QVERIFY(!w->ContentsChanged());

    // Another program: takes the content away, waits for the word to go on, then writes it back.
    const QString go = path(QStringLiteral("go"));
    const QString script = QStringLiteral(
        R"(away=$1; go=$2; shift 2
for f; do if [ "$away" = delete ]; then rm -- "$f"; else : > "$f"; fi; done
while [ ! -e "$go" ]; do sleep 0.05; done
for f; do cat -- "$f.back" > "$f"; done)");
    QProcess *other =
        otherProgram(QStringLiteral("/bin/sh"), QStringList{"-c", script, "sh", away, go} + names);
    QVERIFY(other);

    // The windows see their curves go.
    for (const QPointer<winCurveEditor> &w : std::as_const(windows))
        QTRY_VERIFY_WITH_TIMEOUT(w->ContentsChanged(), 10000);
    if (editFirst)
        type(windows.first()->tfCurveName(), QStringLiteral("Edited meanwhile"));
    writeFile(go, "go");
    QTRY_VERIFY_WITH_TIMEOUT(other->state() == QProcess::NotRunning, 10000);
    QCOMPARE(other->exitCode(), 0);

    // ... and come back. An edited window is told in the same breath as the others on its file.
    for (qsizetype i = editFirst ? 1 : 0; i < windows.size(); ++i)
        QTRY_VERIFY_WITH_TIMEOUT(!windows.at(i)->ContentsChanged(), 10000);
    QCOMPARE(windows.first()->ContentsChanged(), editFirst);

    // Closing asks for the edited window alone; saving it changes nothing of the others' curves.
    if (editFirst)
        dialogs->answers << Dialogs::Answer::Alternate;
    const qsizetype alertsBefore = dialogs->count(ScriptedDialogs::Kind::Alert);
    for (const QPointer<winCurveEditor> &w : std::as_const(windows))
        QVERIFY(w->close());
    QCOMPARE(dialogs->count(ScriptedDialogs::Kind::Alert) - alertsBefore, editFirst ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// What the program writes itself is not read back

void TestFileWatch::ownWritesAreNotReadBack_data()
{
    // Window P saved as file.curv; with "shared", window Q saved its curve into it. Then:
    // "save" (P edited, Ctrl+S), "save Q" (Q edited, Ctrl+S into the collection), "into" (a new
    // window saves its curve into the file), "export" (P's JSON export over the file), "save in
    // place" (P edited, Ctrl+S, the file in a folder where nothing can be created).
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("shared");
    // Control: right after the write another program writes the file. That is read.
    QTest::addColumn<bool>("otherWritesAfter");

    QTest::newRow("Save") << "save" << false << false;
    QTest::newRow("Save into the collection") << "save Q" << true << false;
    QTest::newRow("Save Curve Into a shown file") << "into" << true << false;
    QTest::newRow("JSON export over the shown file") << "export" << false << false;
    QTest::newRow("Save, written in place") << "save in place" << false << false;
    QTest::newRow("control: another program writes right after a Save")
        << "save" << false << true;
    QTest::newRow("control: another program writes right after a Save in place")
        << "save in place" << false << true;
}

void TestFileWatch::ownWritesAreNotReadBack()
{
    QFETCH(QString, write);
    QFETCH(bool, shared);
    QFETCH(bool, otherWritesAfter);

    const QString file = path(QStringLiteral("file.curv"));
    winCurveEditor *p = typedWindow(1, QStringLiteral("P"));
    saveAs(p, file);
    winCurveEditor *q = nullptr;
    if (shared) {
        q = typedWindow(2, QStringLiteral("Q"));
        saveInto(q, file);
    }
    const bool inPlace = write == QLatin1String("save in place");
    if (inPlace) {
        // Anyone may change the file, but no one but its owner the folder: written as someone
        // else, the file is written in place.
        QFile::setPermissions(file,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ReadOther | QFileDevice::WriteOther);
        QFile::setPermissions(work.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
    }
    heardOfAll();
    OpenCounter opens(work.path());
    const quint64 inodeBefore = inodeOf(file);

    if (write.startsWith(QLatin1String("save"))) {
        winCurveEditor *w = write == QLatin1String("save Q") ? q : p;
        type(w->tfCurveName(), QStringLiteral("edited"));
        QVERIFY(w->ContentsChanged());
        std::optional<UnprivilegedFiles> asSomeoneElse;
        if (inPlace)
            asSomeoneElse.emplace();
        press(w, "FileSave");
    } else if (write == QLatin1String("into")) {
        winCurveEditor *r = typedWindow(4, QStringLiteral("R"));
        saveInto(r, file);
    } else if (write == QLatin1String("export")) {
        dialogs->files << file;
        press(p, "FileExportCurveJSON");
    }
    QVERIFY(dialogs->files.isEmpty());
    QVERIFY(dialogs->messages().isEmpty());
    QCOMPARE(inodeOf(file) == inodeBefore, inPlace);
    opens.opensOf(QStringLiteral("file.curv")); // the write's own
    if (otherWritesAfter) {
        QProcess *other = otherProgram(QStringLiteral("/bin/sh"),
                                       {"-c", R"(printf '%s' "$2" > "$1")", "sh", file,
                                        QString::fromUtf8(collection({curveEntry(9, "Theirs")}))});
        QVERIFY(other);
        QTRY_VERIFY(other->state() == QProcess::NotRunning);
    }

    heardOfAll();

    const int reads = opens.opensOf(QStringLiteral("file.curv"));
    if (otherWritesAfter) {
        QVERIFY2(reads >= 1, "another program's write was not read");
        QVERIFY(p->ContentsChanged());
    } else {
        QCOMPARE(reads, 0);
        QVERIFY(!p->ContentsChanged());
        QVERIFY(!q || !q->ContentsChanged());
    }
    QVERIFY(!dialogs->anyUnexpected());
}

QTEST_MAIN(TestFileWatch)
#include "tst_filewatch.moc"
