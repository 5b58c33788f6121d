// Writing a file in place: the new content replaces the old byte for byte whether it is longer or
// shorter, and a write that fails on the way leaves the old content, or says that it could not.
// The disk is played by a file that refuses bytes after a budget, as a disk that fills up, breaks
// or fails once does.

#include "core/SafeWrite.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// How the disk refuses once it has taken its budget of bytes.
enum class Disk {
    Full,   // every later byte, though a file can still be shortened
    Broken, // everything
    Hiccup, // one write, then it takes everything again
};

enum class Outcome {
    Written,
    Kept,    // the old content, byte for byte
    Damaged, // and the failure says so
};

class FailingFile : public QFile
{
public:
    FailingFile(const QString &path, qint64 budget, Disk disk)
        : QFile(path), m_budget(budget), m_disk(disk)
    { }

    bool resize(qint64 size) override
    {
        if (m_refused && m_disk == Disk::Broken)
            return false;
        return QFile::resize(size);
    }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_budget >= 0) {
            if (m_budget == 0) {
                m_refused = true;
                if (m_disk == Disk::Hiccup)
                    m_budget = -1;
                setErrorString(QStringLiteral("Input/output error"));
                return -1;
            }
            len = std::min(len, m_budget);
        }
        const qint64 n = QFile::writeData(data, len);
        if (m_budget > 0 && n > 0)
            m_budget -= n;
        return n;
    }

private:
    qint64 m_budget; // bytes still taken; -1: no end
    Disk m_disk;
    bool m_refused = false;
};

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

Q_DECLARE_METATYPE(Disk)
Q_DECLARE_METATYPE(Outcome)

class TestSafeWrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void writeInPlace_data();
    void writeInPlace();

private:
    QTemporaryDir dir;
};

void TestSafeWrite::writeInPlace_data()
{
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<int>("budget"); // bytes the disk takes before it refuses; -1: all
    QTest::addColumn<Disk>("disk");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("longer") << 300 << 500 << -1 << Disk::Full << Outcome::Written;
    QTest::newRow("shorter") << 500 << 300 << -1 << Disk::Full << Outcome::Written;
    QTest::newRow("as long") << 300 << 300 << -1 << Disk::Full << Outcome::Written;
    QTest::newRow("into an empty file") << 0 << 300 << -1 << Disk::Full << Outcome::Written;
    QTest::newRow("empty") << 300 << 0 << -1 << Disk::Full << Outcome::Written;
    // No room behind the old content: refused before any of it is touched.
    QTest::newRow("longer, full before the rest has room")
        << 300 << 500 << 100 << Disk::Full << Outcome::Kept;
    QTest::newRow("longer, full from the start") << 300 << 500 << 0 << Disk::Full << Outcome::Kept;
    // A write refused while the old content is overwritten: what was overwritten is put back.
    QTest::newRow("shorter, one write refused in the old content")
        << 500 << 300 << 100 << Disk::Hiccup << Outcome::Kept;
    QTest::newRow("longer, one write refused in the old content")
        << 300 << 500 << 300 << Disk::Hiccup << Outcome::Kept;
    // ... unless the disk refuses that too.
    QTest::newRow("longer, the disk breaks in the old content")
        << 300 << 500 << 300 << Disk::Broken << Outcome::Damaged;
    QTest::newRow("shorter, the disk breaks in the old content")
        << 500 << 300 << 100 << Disk::Broken << Outcome::Damaged;
    QTest::newRow("longer, the disk breaks before the rest has room")
        << 300 << 500 << 100 << Disk::Broken << Outcome::Damaged;
}

void TestSafeWrite::writeInPlace()
{
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QFETCH(int, budget);
    QFETCH(Disk, disk);
    QFETCH(Outcome, outcome);

    const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QByteArray old(oldSize, 'o');
    QByteArray bytes(newSize, 'n');
    // Every byte tells where it stands, so a shifted or doubled piece shows.
    for (int i = 0; i < oldSize; ++i)
        old[i] = char('a' + i % 26);
    for (int i = 0; i < newSize; ++i)
        bytes[i] = char('A' + i % 26);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(old), qint64(oldSize));
    }

    std::optional<SafeWrite::Failure> failure;
    {
        FailingFile file(path, budget, disk);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        failure = SafeWrite::writeInPlace(file, bytes);
    }

    if (outcome == Outcome::Written) {
        QVERIFY2(!failure, qPrintable(failure ? failure->reason : QString()));
        QCOMPARE(contentOf(path), bytes);
        return;
    }
    QVERIFY(failure);
    QCOMPARE(failure->reason, QStringLiteral("Input/output error"));
    QCOMPARE(failure->damaged, outcome == Outcome::Damaged);
    if (outcome == Outcome::Kept)
        QCOMPARE(contentOf(path), old);
    else
        QCOMPARE(
            SafeWrite::damagedText(path),
            QStringLiteral("The file \"%1\" could not be restored and is now damaged.").arg(path));
}

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
