/*
 * Tests the state a cCurve starts in and how its control points behave when the kind changes, when
 * points are read, or when a point is replaced. A new curve takes its unit codes from the
 * preferences of the registered AppCore. Each test therefore registers the app in init, with in
 * and s stored, and unregisters it in cleanup. Other tests check that reading changes the point
 * objects in place and that the curve uses whatever object currently sits at an index.
 */
#include "model/cCurve.h"

#include "core/AppCore.h"
#include "model/JsonWriter.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

class TestCurveRecord : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Registered as the current app in init, and its prefs object is rebuilt for every test.
    AppCore app;

    // Writes the two preference keys a new curve reads its units from.
    void storeUnits(const QString &distance, const QString &time)
    {
        app.prefs->setStringValue(QStringLiteral("UnitsDistance"), distance);
        app.prefs->setStringValue(QStringLiteral("UnitsTime"), time);
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        // Every test reuses the same file in the one temporary directory, so init stores in and s
        // each time to start from the same units.
        app.prefs = std::make_shared<UserDefaults>(dir.filePath(QStringLiteral("prefs.ini")));
        storeUnits(QStringLiteral("in"), QStringLiteral("s"));
        AppCore::Register(&app);
    }

    void cleanup() { AppCore::Register(nullptr); }

    void defaults()
    {
        // Units are read when the curve is constructed, so storing ft and h first must show up in
        // the new curve.
        storeUnits(QStringLiteral("ft"), QStringLiteral("h"));
        cCurve c;
        QCOMPARE(c.id, qint64(1));
        QCOMPARE(c.label, QStringLiteral("Untitled Curve"));
        QCOMPARE(c.ControlPoints, qint64(1));
        const Point expected[] = {{0.2, 0.5, 0}, {0.4, 0.5, 1}, {0.6, 0.5, 2}, {0.8, 0.5, 3}};
        for (int i = 0; i < 4; ++i) {
            QVERIFY(c.controlPoint[i]);
            QCOMPARE(*c.controlPoint[i], expected[i]);
        }
        for (double v : {c.autoAcel, c.autoDecel, c.autoDistance, c.autoVelocity, c.timeAcel,
                         c.timeDecel, c.timeTravel})
            QCOMPARE(v, 0.0);
        QVERIFY(c.pointArray.isEmpty());
        QCOMPARE(c.unitsDistance, QStringLiteral("ft"));
        QCOMPARE(c.unitsTime, QStringLiteral("h"));
    }

    void unitsFromTheStore_data()
    {
        // A stored code is used only if it is a known code for its own quantity, compared
        // case-sensitively. An empty, unknown or misplaced code falls back to in or s.
        QTest::addColumn<QString>("storedDistance");
        QTest::addColumn<QString>("storedTime");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("time");
        QTest::newRow("cm, m") << "cm"
                               << "m"
                               << "cm"
                               << "m";
        QTest::newRow("every distance code") << "pc"
                                             << "h"
                                             << "pc"
                                             << "h";
        QTest::newRow("empty time: unknown, keeps s") << "pc"
                                                      << ""
                                                      << "pc"
                                                      << "s";
        QTest::newRow("not unit codes: in and s") << "parsec"
                                                  << "fortnight"
                                                  << "in"
                                                  << "s";
        QTest::newRow("codes compare case-sensitively") << "CM"
                                                        << "S"
                                                        << "in"
                                                        << "s";
        QTest::newRow("a time code is no distance code") << "h"
                                                         << "mm"
                                                         << "in"
                                                         << "s";
    }

    void unitsFromTheStore()
    {
        QFETCH(QString, storedDistance);
        QFETCH(QString, storedTime);
        QFETCH(QString, distance);
        QFETCH(QString, time);
        storeUnits(storedDistance, storedTime);
        cCurve c;
        QCOMPARE(c.unitsDistance, distance);
        QCOMPARE(c.unitsTime, time);
    }

    // With no app registered, or with a registered app whose prefs is not set yet, the curve keeps
    // in and s even though cm and m were stored.
    void withoutStoreKeepsInAndS()
    {
        storeUnits(QStringLiteral("cm"), QStringLiteral("m"));
        AppCore::Register(nullptr);
        cCurve unregistered;
        QCOMPARE(unregistered.unitsDistance, QStringLiteral("in"));
        QCOMPARE(unregistered.unitsTime, QStringLiteral("s"));

        AppCore beforeOpen; // registered, but the open event has not set its store yet
        AppCore::Register(&beforeOpen);
        cCurve noPrefs;
        QCOMPARE(noPrefs.unitsDistance, QStringLiteral("in"));
        QCOMPARE(noPrefs.unitsTime, QStringLiteral("s"));
        AppCore::Register(nullptr);
    }

    void kindChangeKeepsPointsOutOfUse()
    {
        // Lowering the kind only changes which points are in use. The other points keep their
        // values and come back when the kind is raised again.
        cCurve c;
        c.ControlPoints = 4;
        c.controlPoint[1]->X = 0.11;
        c.controlPoint[2]->Y = 0.93;
        c.controlPoint[3]->X = 0.71;
        c.ControlPoints = 1;
        QCOMPARE(c.GetRawCurveData(100, 10).size(), 86); // only A is in use
        c.ControlPoints = 4;
        QCOMPARE(c.controlPoint[1]->X, 0.11);
        QCOMPARE(c.controlPoint[2]->Y, 0.93);
        QCOMPARE(c.controlPoint[3]->X, 0.71);
    }

    void readingTwoPointsMovesOnlyThoseInPlace()
    {
        // Reading two bezier points writes into the first two point objects and leaves the other
        // points, the automation value and the units as they were.
        cCurve c;
        c.ControlPoints = 0;
        c.autoAcel = 3;
        c.unitsDistance = QStringLiteral("mm");
        c.controlPoint[2]->X = 0.66;
        // Copies of the four shared pointers, used afterwards to show that no point object was
        // replaced.
        const std::array<std::shared_ptr<Point>, 4> held = c.controlPoint;
        const auto doc = QJsonDocument::fromJson(R"({"object":"FlexigraphCurve","version":1.0,
            "id":2,"label":"two","data":{"mode":"bezier",
            "controlPoints":[{"x":0.1,"y":0.9},{"x":0.3,"y":0.7}]}})");
        QVERIFY(c.CreateFromJSON(doc.object()));
        QCOMPARE(c.ControlPoints, qint64(2));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(c.controlPoint[i].get(), held[i].get()); // the same objects
        QCOMPARE(*held[0], Point(0.1, 0.9, 0));
        QCOMPARE(*held[1], Point(0.3, 0.7, 1));
        QCOMPARE(*held[2], Point(0.66, 0.5, 2));
        QCOMPARE(*held[3], Point(0.8, 0.5, 3));
        QCOMPARE(c.autoAcel, 3.0);
        QCOMPARE(c.unitsDistance, QStringLiteral("mm"));
    }

    void replacedPointIsTheOneInUse()
    {
        // A typed point arrives as a new object at its index; an editor may still hold the old
        // one (a drag in progress). The curve samples and writes the new point, and what is
        // written through the old object no longer reaches it.
        cCurve c;
        c.ControlPoints = 2;
        const std::shared_ptr<Point> old = c.controlPoint[1];
        c.controlPoint[1] = std::make_shared<Point>(0.45, 0.9, 1);
        old->X = 0.05;
        old->Y = 0.05;

        cCurve expected;
        expected.ControlPoints = 2;
        expected.controlPoint[1]->X = 0.45;
        expected.controlPoint[1]->Y = 0.9;
        // Comparing with a curve built directly with those values shows that the new object, not
        // the old one, drives both sampling and writing.
        QCOMPARE(c.GetRawCurveData(100, 10), expected.GetRawCurveData(100, 10));
        QCOMPARE(*Json::write(c.AsJSON()), *Json::write(expected.AsJSON()));

        // Reading JSON writes into the object in use, not the old one.
        QVERIFY(c.CreateFromJSON(expected.AsJSON()));
        QCOMPARE(*c.controlPoint[1], Point(0.45, 0.9, 1));
        QCOMPARE(*old, Point(0.05, 0.05, 1));
    }

    void automationIntervalTakesVelocitySecond()
    {
        // The constructor takes time, velocity and distance, in that order.
        const AutomationInterval a(4, 24, 60);
        QCOMPARE(a.time, 4.0);
        QCOMPARE(a.velocity, 24.0);
        QCOMPARE(a.distance, 60.0);
    }
};

QTEST_GUILESS_MAIN(TestCurveRecord)
#include "tst_curverecord.moc"
