/*
 * Tests that each editor colour in AppCore is kept as four integer channels in a UserDefaults
 * store, and that it is read back from those channels. Each test works on its own new INI file,
 * made by freshStore in a temporary folder. The Property table pairs each layer's key prefix with
 * its getter and setter, so one test body can cover every layer. A colour is packed as 0xAARRGGBB:
 * red sits in bits 16–23, green in 8–15, blue in 0–7 and alpha in 24–31. Further tests cover the
 * defaults SetUpPreferences writes, the keys it must keep, the reset of a layer when one of its
 * channel keys is missing, and the App() accessor.
 */
#include "core/AppCore.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Getter = quint32 (AppCore::*)() const;
using Setter = void (AppCore::*)(quint32);

// One row per colour layer; a channel key is formed by appending a channel suffix to prefix, and
// get and set are called through member pointers on any AppCore.
struct Property
{
    const char *prefix;
    Getter get;
    Setter set;
};

// Seven layers; roundTrip_data loops to 7 and indexes this array, so that bound must match the
// count here.
const Property properties[] = {
    {"ColorBG", &AppCore::EditorColorBG, &AppCore::setEditorColorBG},
    {"ColorBezier", &AppCore::EditorColorBezier, &AppCore::setEditorColorBezier},
    {"Color8BitCurve", &AppCore::EditorColor8BitCurve, &AppCore::setEditorColor8BitCurve},
    {"ColorEOSCurve", &AppCore::EditorColorEOSCurve, &AppCore::setEditorColorEOSCurve},
    {"ColorSDGrid", &AppCore::EditorColorSDGrid, &AppCore::setEditorColorSDGrid},
    {"ColorHDGrid", &AppCore::EditorColorHDGrid, &AppCore::setEditorColorHDGrid},
    {"ColorGuideCurve", &AppCore::EditorColorGuideCurve, &AppCore::setEditorColorGuideCurve},
};

// Suffixes that turn a prefix into a channel key, such as "ColorBG" into "ColorBG-A".
const char *const channels[] = {"-R", "-G", "-B", "-A"};

} // namespace

class TestEditorColors : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Bumped on every store, so the files are named prefs1.ini, prefs2.ini and so on, and no test
    // reuses another's values.
    int storeNumber = 0;

    std::shared_ptr<UserDefaults> freshStore()
    {
        return std::make_shared<UserDefaults>(
            dir.filePath(QStringLiteral("prefs%1.ini").arg(++storeNumber)));
    }

    // key("ColorBG", "-R") gives "ColorBG-R".
    static QString key(const char *prefix, const char *channel)
    {
        return QLatin1String(prefix) + QLatin1String(channel);
    }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<quint32>("color");
        // 7 layers × 6 colours give 42 rows, tagged like "ColorBezier 80123456"; 0x01FE02FD has
        // four different channel bytes, so two swapped channels show.
        for (int p = 0; p < 7; ++p) {
            for (quint32 c :
                 {0x00000000u, 0xFFFFFFFFu, 0xBBBBBBBBu, 0x000066FFu, 0x80123456u, 0x01FE02FDu})
                QTest::addRow("%s %08X", properties[p].prefix, c) << p << c;
        }
    }

    void roundTrip()
    {
        QFETCH(int, property);
        QFETCH(quint32, color);
        AppCore app;
        app.prefs = freshStore();
        const Property &p = properties[property];
        (app.*p.set)(color);
        QCOMPARE((app.*p.get)(), color);
        // Only the four keys of this layer were written.
        const QVariantMap all = app.prefs->dictionaryRepresentation();
        // A setter may write only its own layer's four channel keys; a stray write to another
        // layer would make this more than 4.
        QCOMPARE(all.size(), 4);
        QCOMPARE(app.prefs->integerForKey(key(p.prefix, "-R")), qint64((color >> 16) & 0xFF));
        QCOMPARE(app.prefs->integerForKey(key(p.prefix, "-G")), qint64((color >> 8) & 0xFF));
        QCOMPARE(app.prefs->integerForKey(key(p.prefix, "-B")), qint64(color & 0xFF));
        // Example: 0x80123456 gives A=0x80, R=0x12, G=0x34, B=0x56.
        QCOMPARE(app.prefs->integerForKey(key(p.prefix, "-A")), qint64(color >> 24));
    }

    void gettersReadTheStoreEachTime()
    {
        AppCore app;
        app.prefs = freshStore();
        app.setEditorColorBezier(0x000066FFu);
        // 187 is 0xBB, so the getter must return the new alpha from the store and not a value it
        // kept from the setter.
        app.prefs->setIntegerValue(QStringLiteral("ColorBezier-A"), 187);
        QCOMPARE(app.EditorColorBezier(), 0xBB0066FFu);
        // Values this program never writes are held to a channel's range.
        app.prefs->setIntegerValue(QStringLiteral("ColorBezier-R"), 300);
        app.prefs->setIntegerValue(QStringLiteral("ColorBezier-G"), -5);
        // 300 is held to 255 (0xFF) and -5 to 0, giving 0xBBFF00FF.
        QCOMPARE(app.EditorColorBezier(), 0xBBFF00FFu);
    }

    void firstStartWritesEveryDefault()
    {
        AppCore app;
        app.SetUpPreferences(freshStore());
        const QVariantMap all = app.prefs->dictionaryRepresentation();
        // 7 layers × 4 channels = 28 colour keys, plus UnitsDistance and UnitsTime, make 30.
        QCOMPARE(all.size(), 30);
        QCOMPARE(app.prefs->stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("in"));
        QCOMPARE(app.prefs->stringForKey(QStringLiteral("UnitsTime")), QStringLiteral("s"));
        QCOMPARE(app.EditorColorBG(), 0x00ECECECu);
        QCOMPARE(app.EditorColorSDGrid(), 0x00AAAAAAu);
        // The HD grid is the one default with a non-zero alpha; 0xBB is the 187 checked below.
        QCOMPARE(app.EditorColorHDGrid(), 0xBBBBBBBBu);
        QCOMPARE(app.EditorColorBezier(), 0x000066FFu);
        QCOMPARE(app.EditorColorEOSCurve(), 0x00FF6600u);
        QCOMPARE(app.EditorColor8BitCurve(), 0x00006600u);
        QCOMPARE(app.EditorColorGuideCurve(), 0x00DD00DDu);
        QCOMPARE(app.prefs->integerForKey(QStringLiteral("ColorHDGrid-A")), qint64(187));
        for (const Property &p : properties)
            for (const char *c : channels)
                QVERIFY2(all.contains(key(p.prefix, c)), p.prefix);
    }

    void presentKeysAreKept()
    {
        auto store = freshStore();
        {
            AppCore first;
            first.SetUpPreferences(store);
            first.setEditorColorGuideCurve(0x12345678u);
            // An empty value that is present must not be taken as missing and replaced by a
            // default.
            store->setStringValue(QStringLiteral("UnitsTime"), QString()); // empty, but present
            store->setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("league"));
        }
        // A second set-up on the same store must leave the guide curve and both units as they were
        // written.
        AppCore app;
        app.SetUpPreferences(store);
        QCOMPARE(app.EditorColorGuideCurve(), 0x12345678u);
        QCOMPARE(store->stringForKey(QStringLiteral("UnitsTime")), QString());
        QCOMPARE(store->stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("league"));
    }

    void aMissingKeyResetsTheWholeLayer_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("alpha of Bezier") << "ColorBezier-A";
        QTest::newRow("red of background") << "ColorBG-R";
    }

    void aMissingKeyResetsTheWholeLayer()
    {
        QFETCH(QString, missing);
        auto store = freshStore();
        // Every channel is 7, so a layer that is kept reads 0x07070707.
        for (const Property &p : properties)
            for (const char *c : channels)
                store->setIntegerValue(key(p.prefix, c), 7);
        store->setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("mm"));
        store->setStringValue(QStringLiteral("UnitsTime"), QStringLiteral("h"));
        // QSettings has no removal in our store's interface; start from a file without the key.
        auto partial = freshStore();
        const QVariantMap all = store->dictionaryRepresentation();
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (it.key() != missing)
                partial->setStringValue(it.key(), it.value().toString());
        }

        AppCore app;
        app.SetUpPreferences(partial);
        // Drops the two-character channel suffix: "ColorBezier-A" becomes "ColorBezier".
        const QString prefix = missing.left(missing.size() - 2);
        for (const Property &p : properties) {
            // Only the layer that lost a key falls back to its default colour, on all four
            // channels; every other layer keeps its 7s.
            const quint32 expected = QLatin1String(p.prefix) == prefix
                ? [&] {
                      for (const EditorColorLayer &l : AppCore::EditorColorLayers())
                          if (QLatin1String(l.keyPrefix) == prefix)
                              return l.defaultColor;
                      return 0u;
                  }()
                : 0x07070707u;
            QCOMPARE((app.*p.get)(), expected);
        }
        // The reset of a colour layer leaves the units alone.
        QCOMPARE(partial->stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("mm"));
    }

    void defaultsReachTheDisk()
    {
        const QString file = dir.filePath(QStringLiteral("disk.ini"));
        {
            AppCore app;
            // The store is dropped with app at the end of this scope, so the reread below shows
            // what reached the file.
            app.SetUpPreferences(std::make_shared<UserDefaults>(file));
        }
        UserDefaults reread(file);
        QCOMPARE(reread.dictionaryRepresentation().size(), 30);
        // The EOS curve default 0x00FF6600 has red 0xFF, which is 255.
        QCOMPARE(reread.integerForKey(QStringLiteral("ColorEOSCurve-R")), qint64(255));
    }

    void accessor()
    {
        // Nothing is registered before; after app is destroyed, App() must give null again and not
        // the old pointer.
        QCOMPARE(App(), nullptr);
        {
            AppCore app;
            AppCore::Register(&app);
            QCOMPARE(App(), &app);
            QCOMPARE(App(), &app);
        }
        QCOMPARE(App(), nullptr); // a destroyed object is never handed out
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestEditorColors)
#include "tst_editorcolors.moc"
