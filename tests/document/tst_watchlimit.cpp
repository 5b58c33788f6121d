// A file the system refuses to watch, because the user's limit of watched files is reached, is
// looked at every few seconds instead: another program's change is seen all the same, and the
// file is watched once the limit allows it.
//
// The limit is lowered for real, in a user namespace of the test's own (in-own-userns.sh); where
// there is none, the cases are skipped.

#include "FileCaseTest.h"

#include "editor/ctlCurveEditor.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const WatchLimit = "/proc/sys/user/max_inotify_watches";

// True when the test runs in the user namespace made for it: only then are the limits it sets
// its own.
bool inOwnUserNamespace()
{
    char link[256] = {};
    const ssize_t n = ::readlink("/proc/self/ns/user", link, sizeof link - 1);
    const QByteArray own = qgetenv("FLEX_OWN_USER_NAMESPACE");
    return n > 0 && !own.isEmpty() && own == QByteArray(link, n);
}

// The inodes of the files this process watches, as the system lists them.
QList<quint64> watchedInodes()
{
    QList<quint64> inodes;
    const QDir fds(QStringLiteral("/proc/self/fdinfo"));
    for (const QString &fd : fds.entryList(QDir::Files)) {
        QFile info(fds.filePath(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (!line.startsWith("inotify wd:"))
                continue;
            const qsizetype at = line.indexOf(" ino:");
            if (at >= 0)
                inodes << line.mid(at + 5, line.indexOf(' ', at + 5) - at - 5)
                              .toULongLong(nullptr, 16);
        }
    }
    return inodes;
}

quint64 inodeOf(const QString &file)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

bool setWatchLimit(const QByteArray &value)
{
    QFile f(QString::fromLatin1(WatchLimit));
    return f.open(QIODevice::WriteOnly) && f.write(value + '\n') > 0 && f.flush();
}

QByteArray theirCollection()
{
    return R"({"object":"FlexigraphCollection","version":1.0,"collection":[)"
           R"({"object":"FlexigraphCurve","version":1.0,"id":9,"label":"Theirs",)"
           R"("data":{"mode":"bezier","controlPoints":[{"x":0.9,"y":0.1}]}}]})";
}

} // namespace

class TestWatchLimit : public FileCaseTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpFolders();
        QFile limit(QString::fromLatin1(WatchLimit));
        if (limit.open(QIODevice::ReadOnly))
            m_limit = limit.readAll().trimmed();
    }
    void init() { startCase(); }
    void cleanup()
    {
        if (m_lowered)
            QVERIFY(setWatchLimit(m_limit));
        m_lowered = false;
        endCase();
    }

    void refusedFileIsLookedAt_data();
    void refusedFileIsLookedAt();

private:
    QByteArray m_limit;
    bool m_lowered = false;
};

void TestWatchLimit::refusedFileIsLookedAt_data()
{
    // The window saves its file while the limit is reached; then `raise` puts the limit back
    // and another program changes the file: "inplace" (cut and filled) or "rename" (another
    // file renamed over it).
    QTest::addColumn<bool>("raise");
    QTest::addColumn<QString>("how");

    QTest::newRow("past the limit, changed in place") << false << "inplace";
    QTest::newRow("past the limit, another file renamed over it") << false << "rename";
    QTest::newRow("the limit raised again: watched") << true << "inplace";
}

void TestWatchLimit::refusedFileIsLookedAt()
{
    QFETCH(bool, raise);
    QFETCH(QString, how);
    if (!inOwnUserNamespace() || m_limit.isEmpty())
        QSKIP("needs a user namespace of its own, in which the limit of watches can be set");

    winCurveEditor *w = app.openWindow();
    QTest::mouseClick(w->tfCurveName(), Qt::LeftButton);
    w->tfCurveName()->selectAll();
    QTest::keyClicks(w->tfCurveName(), QStringLiteral("Mine"));
    QTest::keyClick(w->tfCurveName(), Qt::Key_Tab);
    QCOMPARE(w->editor()->curve->label, QStringLiteral("Mine"));

    // Every watch this process may have, it has.
    QVERIFY(setWatchLimit(QByteArray::number(watchedInodes().size())));
    m_lowered = true;
    const QString file = path(QStringLiteral("mine.curv"));
    dialogs->files << file;
    app.bar->refresh();
    QTest::keySequence(w, app.bar->item(QStringLiteral("FileSaveAs"))->shortcut());
    QVERIFY(dialogs->files.isEmpty());
    QCOMPARE(w->File, file);
    QVERIFY(!w->ContentsChanged());
    QVERIFY2(!watchedInodes().contains(inodeOf(file)), "the file is watched: nothing was refused");

    if (raise) {
        QVERIFY(setWatchLimit(m_limit));
        m_lowered = false;
        // Tried again every few seconds.
        QTRY_VERIFY_WITH_TIMEOUT(watchedInodes().contains(inodeOf(file)), 30000);
    }

    const QString theirs = path(QStringLiteral("theirs"));
    writeFile(theirs, theirCollection());
    QProcess other;
    other.start(QStringLiteral("/bin/sh"),
                {"-c",
                 how == QLatin1String("rename")
                     ? QStringLiteral(R"(cp -- "$1" "$2.new" && mv -- "$2.new" "$2")")
                     : QStringLiteral(R"(cat -- "$1" > "$2")"),
                 "sh", theirs, file});
    QVERIFY(other.waitForFinished());
    QCOMPARE(other.exitCode(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(w->ContentsChanged(), 10000);
    dialogs->answers << Dialogs::Answer::Alternate;
    QVERIFY(w->close());
    QVERIFY(dialogs->answers.isEmpty()); // closing asked
}

QTEST_MAIN(TestWatchLimit)
#include "tst_watchlimit.moc"
