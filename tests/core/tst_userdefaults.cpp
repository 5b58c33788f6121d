#include "core/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestUserDefaults : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("prefs.ini")); }

private slots:
    void init() { QFile::remove(file()); }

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
