#include "model/cCurve.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QTest>

#include <cmath>
#include <limits>

using Points = QList<QPointF>;

namespace {
const Points straightLine = {{0, 0}, {1, 1}};
constexpr double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();

QByteArray show(const QList<Point> &l)
{
    QByteArray s;
    for (const Point &p : l)
        s += "(" + QByteArray::number(p.X, 'g', 17) + "," + QByteArray::number(p.Y, 'g', 17) + ")";
    return s;
}
} // namespace

class TestAutomation : public QObject
{
    Q_OBJECT

    static void run(cCurve &c, double acel, double velocity, double decel, double distance)
    {
        c.autoAcel = acel;
        c.autoVelocity = velocity;
        c.autoDecel = decel;
        c.autoDistance = distance;
        // Something from an earlier profile that must not survive.
        c.pointArray = {Point(0.5, 0.25, -1), Point(0.75, 0.5, -1), Point(0.9, 0.7, -1)};
        c.CalculatePointArray();
    }

private slots:
    void profiles_data()
    {
        QTest::addColumn<double>("acel");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("decel");
        QTest::addColumn<double>("distance");
        QTest::addColumn<Points>("expected");
        // 0: every coordinate to the bit; otherwise the largest difference allowed (a total time
        // that is not a whole or half number cannot be written as an exact fraction here).
        QTest::addColumn<double>("tolerance");

        QTest::newRow("panel defaults: T 23") << 6.0 << 24.0 << 6.0 << 480.0
                                              << Points{{0, 0},
                                                        {1.0 / 23, 0.0125},
                                                        {2.0 / 23, 0.0375},
                                                        {3.0 / 23, 0.075},
                                                        {20.0 / 23, 0.925},
                                                        {21.0 / 23, 0.9625},
                                                        {22.0 / 23, 0.9875},
                                                        {1, 1}}
                                              << 0.0;
        QTest::newRow("no cruise: T 8, every record a point") << 6.0 << 24.0 << 6.0 << 120.0
                                                              << Points{{0, 0},
                                                                        {1.0 / 8, 1.0 / 20},
                                                                        {1.0 / 4, 3.0 / 20},
                                                                        {3.0 / 8, 3.0 / 10},
                                                                        {1.0 / 2, 1.0 / 2},
                                                                        {5.0 / 8, 7.0 / 10},
                                                                        {3.0 / 4, 17.0 / 20},
                                                                        {7.0 / 8, 19.0 / 20},
                                                                        {1, 1}}
                                                              << 0.0;
        QTest::newRow("fractional cruise step: T 47/3") << 5.0 << 24.0 << 7.0 << 300.0
                                                        << Points{{0, 0},
                                                                  {3.0 / 47, 1.0 / 60},
                                                                  {6.0 / 47, 1.0 / 20},
                                                                  {9.0 / 47, 1.0 / 10},
                                                                  {12.0 / 47, 1.0 / 6},
                                                                  {41.0 / 47, 0.93},
                                                                  {44.0 / 47, 293.0 / 300},
                                                                  {1, 1}}
                                                        << 1e-15;
        QTest::newRow("decel above velocity: T 21.5")
            << 6.0 << 24.0 << 30.0 << 480.0 << Points{{0, 0},
                                                      {2.0 / 43, 1.0 / 80},
                                                      {4.0 / 43, 3.0 / 80},
                                                      {6.0 / 43, 3.0 / 40},
                                                      {42.0 / 43, 39.0 / 40},
                                                      {1, 1}}
            << 1e-15;
        QTest::newRow("acel above velocity: T 21.5") << 30.0 << 24.0 << 6.0 << 480.0
                                                     << Points{{0, 0},
                                                               {37.0 / 43, 37.0 / 40},
                                                               {39.0 / 43, 77.0 / 80},
                                                               {41.0 / 43, 79.0 / 80},
                                                               {1, 1}}
                                                     << 0.0;
        QTest::newRow("one fractional step") << 30.0 << 24.0 << 30.0 << 10.0 << straightLine << 0.0;
    }

    void profiles()
    {
        QFETCH(double, acel);
        QFETCH(double, velocity);
        QFETCH(double, decel);
        QFETCH(double, distance);
        QFETCH(Points, expected);
        QFETCH(double, tolerance);

        cCurve c;
        run(c, acel, velocity, decel, distance);
        QVERIFY2(c.pointArray.size() == expected.size(), show(c.pointArray));
        for (int i = 0; i < expected.size(); ++i) {
            const Point &p = c.pointArray[i];
            QCOMPARE(p.id, qint64(-1));
            const bool same = tolerance == 0 ? p.X == expected[i].x() && p.Y == expected[i].y()
                                             : std::fabs(p.X - expected[i].x()) <= tolerance
                    && std::fabs(p.Y - expected[i].y()) <= tolerance;
            QVERIFY2(same, qPrintable(QStringLiteral("point %1 of ").arg(i) + show(c.pointArray)));
        }
        // The time fractions, the control points and the units are not the method's business.
        QCOMPARE(c.timeAcel, 0.0);
        QCOMPARE(c.timeTravel, 0.0);
        QCOMPARE(c.ControlPoints, qint64(1));
    }

    void noProfileLeavesTheStraightLine_data()
    {
        QTest::addColumn<double>("acel");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("decel");
        QTest::addColumn<double>("distance");

        QTest::newRow("velocity 0") << 6.0 << 0.0 << 6.0 << 480.0;
        QTest::newRow("acel 0") << 0.0 << 24.0 << 6.0 << 480.0;
        QTest::newRow("decel 0") << 6.0 << 24.0 << 0.0 << 480.0;
        QTest::newRow("velocity negative") << 6.0 << -24.0 << 6.0 << 480.0;
        QTest::newRow("acceleration passes the distance") << 6.0 << 24.0 << 6.0 << 50.0;
        QTest::newRow("acceleration and deceleration overlap") << 6.0 << 24.0 << 6.0 << 100.0;
        QTest::newRow("deceleration before the start") << 30.0 << 24.0 << 6.0 << 20.0;
        QTest::newRow("distance negative") << 30.0 << 24.0 << 30.0 << -5.0;
        // Total time 0: nothing to divide by.
        QTest::newRow("distance 0") << 30.0 << 24.0 << 30.0 << 0.0;
        QTest::newRow("NaN velocity") << 6.0 << notANumber << 6.0 << 480.0;
        QTest::newRow("NaN distance") << 6.0 << 24.0 << 6.0 << notANumber;
        QTest::newRow("NaN acel") << notANumber << 24.0 << 6.0 << 480.0;
        QTest::newRow("infinite velocity") << 6.0 << inf << 6.0 << 480.0;
        QTest::newRow("infinite distance") << 30.0 << 24.0 << 30.0 << inf;
        // Each of these would take far more records than the bound (or never end).
        QTest::newRow("acel 1e-300, velocity 1e300") << 1e-300 << 1e300 << 6.0 << 1e300;
        QTest::newRow("decel 1e-300") << 30.0 << 1e300 << 1e-300 << 1e300;
        QTest::newRow("cruise of 1e300 steps") << 30.0 << 24.0 << 30.0 << 1e300;
        QTest::newRow("cruise that stops moving") << 30.0 << 1e-10 << 30.0 << 1e10;
        QTest::newRow("panel extremes") << 0.00000001 << 99999.0 << 0.00000001 << 99999.0;
    }

    void noProfileLeavesTheStraightLine()
    {
        QFETCH(double, acel);
        QFETCH(double, velocity);
        QFETCH(double, decel);
        QFETCH(double, distance);

        cCurve c;
        QElapsedTimer timer;
        timer.start();
        run(c, acel, velocity, decel, distance);
        QVERIFY2(timer.elapsed() < 20000, "bounded work");
        QCOMPARE(c.pointArray.size(), 2);
        QCOMPARE(c.pointArray[0], Point(0, 0, -1));
        QCOMPARE(c.pointArray[1], Point(1, 1, -1));
    }

    void recordBound()
    {
        // With acel, velocity and decel 1 a distance of N takes N + 2 records.
        cCurve c;
        const double atBound = double(cCurve::MaxAutomationRecords - 2);
        run(c, 1, 1, 1, atBound);
        QVERIFY2(c.pointArray.size() > 2, show(c.pointArray));
        QCOMPARE(c.pointArray.last(), Point(1, 1, -1));

        run(c, 1, 1, 1, atBound + 1);
        QCOMPARE(c.pointArray.size(), 2);
        QCOMPARE(c.pointArray[1], Point(1, 1, -1));
    }

    void ignoresTheKind()
    {
        cCurve c;
        c.ControlPoints = 3;
        run(c, 6, 24, 6, 480);
        QCOMPARE(c.pointArray.size(), 8);
        QCOMPARE(c.ControlPoints, qint64(3));
    }
};

QTEST_GUILESS_MAIN(TestAutomation)
#include "tst_automation.moc"
