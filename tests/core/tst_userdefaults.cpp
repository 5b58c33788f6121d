#include "FileSizeLimit.h"

#include "core/UserDefaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// What the file holds under `key` for a program started now (or after a kill of this one).
QString onDisk(const QString &file, const QString &key)
{
    return UserDefaults(file).stringForKey(key);
}

} // namespace

class TestUserDefaults : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("prefs.ini")); }

    QByteArray savedTmpDir;

private slots:
    void initTestCase() { savedTmpDir = qgetenv("TMPDIR"); }
    void init() { QFile::remove(file()); }
    void cleanup()
    {
        if (savedTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmpDir);
    }

    void readsWhatWasWritten()
    {
        UserDefaults store(file());
        store.setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("cm"));
        store.setStringValue(QStringLiteral("UnitsTime"), QString());
        store.setIntegerValue(QStringLiteral("ColorBG-R"), 236);
        store.setIntegerValue(QStringLiteral("Big"), 1LL << 40);
        // Without a synchronize in between.
        QCOMPARE(store.stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("cm"));
        QCOMPARE(store.stringForKey(QStringLiteral("UnitsTime")), QString());
        QCOMPARE(store.integerForKey(QStringLiteral("ColorBG-R")), qint64(236));
        QCOMPARE(store.integerForKey(QStringLiteral("Big")), qint64(1) << 40);
        store.setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("pc"));
        QCOMPARE(store.stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("pc"));
    }

    void absentKeys()
    {
        UserDefaults store(file());
        QCOMPARE(store.stringForKey(QStringLiteral("UnitsTime")), QString());
        QCOMPARE(store.integerForKey(QStringLiteral("ColorBG-A")), qint64(0));
        QVERIFY(store.dictionaryRepresentation().isEmpty());
        store.setStringValue(QStringLiteral("Word"), QStringLiteral("abc"));
        QCOMPARE(store.integerForKey(QStringLiteral("Word")), qint64(0));
    }

    void snapshotDoesNotFollowLaterWrites()
    {
        UserDefaults store(file());
        store.setStringValue(QStringLiteral("UnitsTime"), QStringLiteral(""));
        const QVariantMap snapshot = store.dictionaryRepresentation();
        store.setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("in"));
        QVERIFY(snapshot.contains(QStringLiteral("UnitsTime"))); // present though empty
        QVERIFY(!snapshot.contains(QStringLiteral("UnitsDistance")));
        QVERIFY(store.dictionaryRepresentation().contains(QStringLiteral("UnitsDistance")));
    }

    void synchronisedValuesAreThereNextTime()
    {
        {
            UserDefaults store(file());
            store.setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("ft"));
            store.setIntegerValue(QStringLiteral("ColorHDGrid-A"), 187);
            QVERIFY(store.synchronize());
        }
        UserDefaults again(file());
        QCOMPARE(again.stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("ft"));
        QCOMPARE(again.integerForKey(QStringLiteral("ColorHDGrid-A")), qint64(187));
        QCOMPARE(again.dictionaryRepresentation().size(), 2);
    }

    void failedWriteKeepsTheFileAndIsReportedOnce()
    {
        {
            UserDefaults store(file());
            for (int i = 0; i < 30; ++i)
                store.setIntegerValue(QStringLiteral("Color%1-R").arg(i), 100 + i);
            store.setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("in"));
            QVERIFY(store.synchronize());
        }
        const QByteArray before = readFile(file());
        QVERIFY(before.size() > 200);

        UserDefaults store(file());
        QSignalSpy failed(&store, &UserDefaults::synchronizeFailed);
        store.setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("cm"));
        {
            // Room for the lock file, not for the preferences.
            FileSizeLimit limit(rlim_t(before.size() / 2));
            QVERIFY(limit.isSet());
            QVERIFY(!store.synchronize());
            store.setIntegerValue(QStringLiteral("Color0-R"), 7);
            QVERIFY(!store.synchronize()); // failing still: not said again
        }
        QCOMPARE(readFile(file()), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("prefs.ini")});
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("The preferences could not be saved to \"%1\".\n%2")
                     .arg(QDir::toNativeSeparators(file()),
                          QStringLiteral("The preferences could not be written out completely.")));
        // The store keeps the values in the meantime, and writes them once it can.
        QCOMPARE(store.stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("cm"));
        QVERIFY(store.synchronize());
        UserDefaults again(file());
        QCOMPARE(again.stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("cm"));
        QCOMPARE(again.integerForKey(QStringLiteral("Color0-R")), qint64(7));
        QCOMPARE(again.integerForKey(QStringLiteral("Color29-R")), qint64(129));

        // A failure after a write that succeeded is said again.
        store.setIntegerValue(QStringLiteral("Color1-R"), 8);
        {
            FileSizeLimit limit(rlim_t(before.size() / 2));
            QVERIFY(!store.synchronize());
        }
        QCOMPARE(failed.size(), 2);
    }

    void eachChangeReachesTheFileByItself_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("a unit code") << "UnitsTime" << QVariant(QStringLiteral("h"));
        QTest::newRow("a colour channel") << "ColorBG-A" << QVariant(qint64(200));
    }

    void eachChangeReachesTheFileByItself()
    {
        // Nothing synchronises and the store lives on: only its own write can put the value
        // there, and a program killed from then on would keep it.
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        UserDefaults store(file());
        QElapsedTimer since;
        since.start();
        if (value.typeId() == QMetaType::QString)
            store.setStringValue(key, value.toString());
        else
            store.setIntegerValue(key, value.toLongLong());
        QTRY_COMPARE_WITH_TIMEOUT(onDisk(file(), key), value.toString(),
                                  UserDefaults::WriteDelayMs + 1000);
        QVERIFY(since.elapsed() < UserDefaults::WriteDelayMs + 1000);
    }

    void aSteadyStreamOfChangesIsWrittenAsItGoes()
    {
        // A slider dragged for two seconds without a pause: what it passed reaches the file
        // while the drag goes on, not only once it stops.
        UserDefaults store(file());
        QSet<QString> seen;
        for (int step = 1; step <= 20; ++step) {
            store.setIntegerValue(QStringLiteral("ColorBG-A"), step);
            QTest::qWait(100);
            seen.insert(onDisk(file(), QStringLiteral("ColorBG-A")));
        }
        seen.remove(QString());
        QVERIFY2(seen.size() >= 2, qPrintable(QStringList(seen.cbegin(), seen.cend()).join(u',')));
        QTRY_COMPARE_WITH_TIMEOUT(onDisk(file(), QStringLiteral("ColorBG-A")), QStringLiteral("20"),
                                  UserDefaults::WriteDelayMs + 1000);
    }

    void aBrokenTempFolderDoesNotStopASave_data()
    {
        // Where Qt would take the temporary folder from: an existing place in which nothing can
        // be made, as in a full one. (A folder that is not there at all makes Qt fall back to
        // the current one.)
        QTest::addColumn<QString>("tmpdir");
        QTest::newRow("a plain file") << dir.filePath(QStringLiteral("plain"));
        QTest::newRow("a folder even root cannot write") << "/proc";
    }

    void aBrokenTempFolderDoesNotStopASave()
    {
        QFETCH(QString, tmpdir);
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        qputenv("TMPDIR", QFile::encodeName(tmpdir));
        if (QTemporaryDir().isValid())
            QSKIP("A temporary folder can be made there on this machine.");
        {
            UserDefaults store(file());
            QSignalSpy failed(&store, &UserDefaults::synchronizeFailed);
            store.setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("mm"));
            QVERIFY(store.synchronize());
            QCOMPARE(failed.size(), 0);
        }
        QCOMPARE(onDisk(file(), QStringLiteral("UnitsDistance")), QStringLiteral("mm"));
        // The scratch copy went beside the file and is gone again.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("plain"), QStringLiteral("prefs.ini")}));
    }

    void changesOfAnotherRunAreKept()
    {
        UserDefaults mine(file());
        mine.setStringValue(QStringLiteral("UnitsTime"), QStringLiteral("s"));
        mine.setIntegerValue(QStringLiteral("ColorBG-R"), 1);
        QVERIFY(mine.synchronize());
        {
            // Another run of the program writes the file meanwhile.
            UserDefaults other(file());
            other.setStringValue(QStringLiteral("UnitsTime"), QStringLiteral("h"));
            other.setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("ft"));
            QVERIFY(other.synchronize());
        }
        mine.setIntegerValue(QStringLiteral("ColorBG-R"), 2);
        QVERIFY(mine.synchronize());
        UserDefaults again(file());
        QCOMPARE(again.stringForKey(QStringLiteral("UnitsTime")), QStringLiteral("h"));
        QCOMPARE(again.stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("ft"));
        QCOMPARE(again.integerForKey(QStringLiteral("ColorBG-R")), qint64(2));
        // And this store reads them too.
        QCOMPARE(mine.stringForKey(QStringLiteral("UnitsTime")), QStringLiteral("h"));
    }

    void keysItNeverSetStayAsTheyWere()
    {
        // Written by hand or by another version: rewritten as QSettings reads them.
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\nUnitsTime=s\nList=a, b\n\n[Window]\nsize=@Size(10 20)\n");
        f.close();
        {
            UserDefaults store(file());
            store.setStringValue(QStringLiteral("UnitsTime"), QStringLiteral("ms"));
        } // written when the store ends, as QSettings did
        QCOMPARE(readFile(file()),
                 QByteArray("[General]\nList=a, b\nUnitsTime=ms\n\n[Window]\nsize=@Size(10 20)\n"));
    }

    void standardStoreStaysInTheConfigFolder()
    {
        // The test runner gives each test its own XDG_CONFIG_HOME.
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        QVERIFY(!config.isEmpty());
        auto store = UserDefaults::standardUserDefaults();
        store->setStringValue(QStringLiteral("UnitsTime"), QStringLiteral("h"));
        QVERIFY(store->synchronize());
        QVERIFY(QFile::exists(QString::fromLocal8Bit(config)
                              + QStringLiteral("/Flexigraph/Flexigraph.ini")));
        QCOMPARE(UserDefaults::standardUserDefaults()->stringForKey(QStringLiteral("UnitsTime")),
                 QStringLiteral("h"));
    }
};

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
