// The motion profile as data: records, end values, corner points and fractions for the inputs
// that matter, every failure with what it leaves behind, the step bound, and the number <-> text
// pair of the panel's fields.

#include "model/MotionProfile.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct Rec
{
    double time, velocity, distance;
};
struct Pt
{
    double x, y;
};
struct Ends
{
    double acelT, acelV, travelT, travelV, decelT, decelV;
};

using Recs = QList<Rec>;
using Pts = QList<Pt>;

// Exact comparison: the calculation's order of operations is fixed, so the expected values below
// are computed with the same operations and must match to the bit.
bool Same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (a == b);
}

QString Num(double v)
{
    return QString::number(v, 'g', 17);
}

// A profile holding the results of an earlier run, which a calculation must replace or leave
// alike in both ways of running it.
MotionProfile EarlierResults()
{
    MotionProfile earlier;
    earlier.endAcelT = 101;
    earlier.endAcelV = 102;
    earlier.endTravelT = 103;
    earlier.endTravelV = 104;
    earlier.endDecelT = 105;
    earlier.endDecelV = 106;
    earlier.output.append(AutomationInterval(1, 2, 3));
    return earlier;
}

// Runs one calculation twice, once with the bound forecast and once with the loops alone, on
// profiles that hold the same earlier results, and checks that both leave everything alike.
// Returns the loops' profile; *reachedBound tells whether the loops stopped at the bound.
MotionProfile RunBothWays(double a, double v, double e, double d, qsizetype bound,
                          bool *reachedBound)
{
    const MotionProfile earlier = EarlierResults();

    MotionProfile forecast = earlier;
    MotionProfile loops = earlier;
    const auto rf = CalculateMotionProfile(forecast, a, v, e, d, bound, StepBoundCheck::Forecast);
    const auto rl = CalculateMotionProfile(loops, a, v, e, d, bound, StepBoundCheck::InLoops);
    const QString what =
        QStringLiteral("%1/%2/%3/%4 bound %5: ").arg(Num(a), Num(v), Num(e), Num(d)).arg(bound);
    const auto fail = [&](const char *field) {
        QTest::qFail(qPrintable(what + QLatin1String(field)), __FILE__, __LINE__);
    };

    *reachedBound = false;
    if (forecast.error != loops.error)
        fail("error");
    else if (rf.has_value() != rl.has_value())
        fail("success");
    else if (forecast.output.size() != loops.output.size())
        fail("output size");
    else if (!Same(forecast.endAcelT, loops.endAcelT) || !Same(forecast.endAcelV, loops.endAcelV)
             || !Same(forecast.endTravelT, loops.endTravelT)
             || !Same(forecast.endTravelV, loops.endTravelV)
             || !Same(forecast.endDecelT, loops.endDecelT)
             || !Same(forecast.endDecelV, loops.endDecelV))
        fail("end values");
    else if (rf && !(rf->points == rl->points))
        fail("points");
    // The loops leave no record behind only when they stopped at the bound (or a sign failed).
    *reachedBound = loops.output.isEmpty()
        && (loops.error == CalculationError::TooManySteps
            || loops.error == CalculationError::TooMuchAcel
            || loops.error == CalculationError::TooMuchDecel);
    return loops;
}

// Values whose records fall near the bound M, in one of four shapes by round: a long acceleration
// ramp, a long deceleration ramp, a long cruise, or all three sharing the records. The step sizes
// have a few digits, as typed; the count they give lands within a few records of the bound, or a
// little further.
struct Values
{
    double a, v, e, d;
};
Values NearBound(QRandomGenerator &rng, int round, qsizetype M)
{
    const auto typed = [&] {
        const double digits = std::pow(10.0, int(rng.bounded(5)) - 3);
        return std::max(digits, std::round(rng.generateDouble() * 1000) * digits / 100);
    };
    const double near = double(M) + (rng.generateDouble() - 0.5) * (round % 2 ? 8 : 80);
    double a = 0, v = 0, e = 0, d = 0;
    switch (round % 4) {
    case 0: // the acceleration ramp
        a = typed();
        v = a * near;
        e = v * (1 + rng.generateDouble());
        d = a * near * near / 2 * (0.9 + 0.2 * rng.generateDouble());
        break;
    case 1: // the deceleration ramp
        e = typed();
        v = e * near;
        a = v * (1 + rng.generateDouble());
        d = e * near * near / 2 * (0.9 + 0.2 * rng.generateDouble());
        break;
    case 2: // the cruise
        v = typed();
        a = v * (1 + rng.generateDouble());
        e = v * (1 + rng.generateDouble());
        d = v * near;
        break;
    default: // all three phases share the records
        a = typed();
        e = typed();
        v = std::max(a, e) * (1 + rng.bounded(qint32(M / 3)));
        d = v * (near - v / a - v / e);
        break;
    }
    return {a, v, e, d};
}

// To the bit: 0 and -0, or NaNs of different payloads, differ.
bool Bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The points-only form against the full one, from the same earlier results, with either way of
// finding the bound: the same outcome, error, end values, points and fractions, to the bit. Fails
// the test with the values and returns false at the first difference. *succeeded tells whether
// the calculation succeeded.
bool PointsOnlyMatchesFull(double a, double v, double e, double d, qsizetype bound,
                           bool *succeeded = nullptr)
{
    const QString what =
        QStringLiteral("%1/%2/%3/%4 bound %5").arg(Num(a), Num(v), Num(e), Num(d)).arg(bound);
    for (const StepBoundCheck check : {StepBoundCheck::Forecast, StepBoundCheck::InLoops}) {
        const MotionProfile earlier = EarlierResults();
        MotionProfile full = earlier;
        MotionProfile lean = earlier;
        const auto rf = CalculateMotionProfile(full, a, v, e, d, bound, check);
        const auto rl = CalculateProfilePoints(lean, a, v, e, d, bound, check);

        const char *differs = nullptr;
        if (full.error != lean.error)
            differs = "error";
        else if (rf.has_value() != rl.has_value())
            differs = "success";
        else if (!lean.output.isEmpty())
            differs = "records kept";
        else if (!Bits(full.endAcelT, lean.endAcelT) || !Bits(full.endAcelV, lean.endAcelV)
                 || !Bits(full.endTravelT, lean.endTravelT)
                 || !Bits(full.endTravelV, lean.endTravelV) || !Bits(full.endDecelT, lean.endDecelT)
                 || !Bits(full.endDecelV, lean.endDecelV))
            differs = "end values";
        else if (rf
                 && (!Bits(rf->totalTime, rl->totalTime) || !Bits(rf->acelEnd, rl->acelEnd)
                     || !Bits(rf->travelEnd, rl->travelEnd) || !Bits(rf->decelEnd, rl->decelEnd)))
            differs = "total time or fractions";
        else if (rf && rf->points.size() != rl->points.size())
            differs = "number of points";
        for (qsizetype i = 0; !differs && rf && i < rf->points.size(); ++i) {
            const Point &p = rf->points[i];
            const Point &q = rl->points[i];
            if (!Bits(p.X, q.X) || !Bits(p.Y, q.Y) || p.id != q.id)
                differs = "points";
        }
        if (differs) {
            QTest::qFail(
                qPrintable(what
                           + (check == StepBoundCheck::Forecast ? QLatin1String(": ")
                                                                : QLatin1String(" in loops: "))
                           + QLatin1String(differs)),
                __FILE__, __LINE__);
            return false;
        }
        if (succeeded)
            *succeeded = rf.has_value();
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Recs)
Q_DECLARE_METATYPE(Pts)
Q_DECLARE_METATYPE(Ends)
Q_DECLARE_METATYPE(CalculationError)

class tst_MotionProfile : public QObject
{
    Q_OBJECT

private slots:
    void profiles_data();
    void profiles();
    void cornerPointsOfLongerProfiles_data();
    void cornerPointsOfLongerProfiles();
    void failures_data();
    void failures();
    void failureKeepsEndValuesItDidNotReach();
    void stepBound_data();
    void stepBound();
    void boundIsExact();
    void settledBeforeTheBound_data();
    void settledBeforeTheBound();
    void forecastAgreesWithTheLoops_data();
    void forecastAgreesWithTheLoops();
    void forecastAgreesNearTheBound();
    void pointsOnlyMatchesFull_data();
    void pointsOnlyMatchesFull();
    void pointsOnlyMatchesFullOnAGrid();
    void pointsOnlyMatchesFullNearTheBound();
};

void tst_MotionProfile::profiles_data()
{
    QTest::addColumn<double>("acel");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("decel");
    QTest::addColumn<double>("distance");
    QTest::addColumn<Recs>("records"); // empty: not checked
    QTest::addColumn<Ends>("ends");
    QTest::addColumn<Pts>("points");
    QTest::addColumn<QList<double>>("fractions");
    QTest::addColumn<double>("total");

    {
        Recs r{{0, 0, 0}, {1, 6, 6}, {2, 12, 18}, {3, 18, 36}, {4, 24, 60}};
        for (int t = 5; t <= 18; ++t)
            r.append({double(t), 24, 60 + 24.0 * (t - 4)});
        r.append({19, 24, 420});
        r += Recs{{20, 18, 444}, {21, 12, 462}, {22, 6, 474}, {23, 0, 480}};
        QTest::newRow("defaults 6/24/6/480")
            << 6.0 << 24.0 << 6.0 << 480.0 << r << Ends{4, 24, 19, 24, 23, 0}
            << Pts{{0, 0},
                   {1.0 / 23, 0.0125},
                   {2.0 / 23, 0.0375},
                   {3.0 / 23, 0.075},
                   {20.0 / 23, 0.925},
                   {21.0 / 23, 0.9625},
                   {22.0 / 23, 0.9875},
                   {1, 1}}
            << QList<double>{4.0 / 23, 19.0 / 23, 1.0} << 23.0;
    }
    {
        const double T = 18 + (410.0 - 396.0) / 24; // 18.58333...
        Recs r{{0, 0, 0}, {1, 6, 6}, {2, 12, 18}, {3, 18, 36}, {4, 24, 60}};
        for (int t = 5; t <= 18; ++t)
            r.append({double(t), 24, 60 + 24.0 * (t - 4)});
        r.append({T, 24, 410});
        r += Recs{{T + 1, 18, 434}, {T + 2, 12, 452}, {T + 3, 6, 464}, {T + 4, 0, 470}};
        const double total = T + 4;
        QTest::newRow("distance 470: fractional cruise step")
            << 6.0 << 24.0 << 6.0 << 470.0 << r << Ends{4, 24, T, 24, total, 0}
            << Pts{{0, 0},
                   {1 / total, 6.0 / 470},
                   {2 / total, 18.0 / 470},
                   {3 / total, 36.0 / 470},
                   {(T + 1) / total, 434.0 / 470},
                   {(T + 2) / total, 452.0 / 470},
                   {(T + 3) / total, 464.0 / 470},
                   {1, 1}}
            << QList<double>{4 / total, T / total, 1.0} << total;
    }
    QTest::newRow("distance 120: no cruise, every record a point")
        << 6.0 << 24.0 << 6.0 << 120.0
        << Recs{{0, 0, 0},   {1, 6, 6},    {2, 12, 18}, {3, 18, 36}, {4, 24, 60},
                {5, 18, 84}, {6, 12, 102}, {7, 6, 114}, {8, 0, 120}}
        << Ends{4, 24, 4, 24, 8, 0}
        << Pts{{0, 0},
               {1.0 / 8, 6.0 / 120},
               {2.0 / 8, 18.0 / 120},
               {3.0 / 8, 36.0 / 120},
               {4.0 / 8, 60.0 / 120},
               {5.0 / 8, 84.0 / 120},
               {6.0 / 8, 102.0 / 120},
               {7.0 / 8, 114.0 / 120},
               {1, 1}}
        << QList<double>{0.5, 0.5, 1.0} << 8.0;
    {
        Recs r{{0, 0, 0}};
        for (int t = 1; t <= 17; ++t)
            r.append({double(t), 24, 24.0 * t});
        r.append({17.5, 24, 420});
        r += Recs{{18.5, 18, 444}, {19.5, 12, 462}, {20.5, 6, 474}, {21.5, 0, 480}};
        QTest::newRow("acceleration above velocity: starts at cruise")
            << 30.0 << 24.0 << 6.0 << 480.0 << r << Ends{0, 0, 17.5, 24, 21.5, 0}
            << Pts{{0, 0},
                   {18.5 / 21.5, 444.0 / 480},
                   {19.5 / 21.5, 462.0 / 480},
                   {20.5 / 21.5, 474.0 / 480},
                   {1, 1}}
            << QList<double>{0.0, 17.5 / 21.5, 1.0} << 21.5;
    }
    QTest::newRow("deceleration above velocity: ends at cruise")
        << 6.0 << 24.0 << 30.0 << 480.0 << Recs{} << Ends{4, 24, 21.5, 24, 21.5, 24}
        << Pts{{0, 0},
               {1 / 21.5, 0.0125},
               {2 / 21.5, 0.0375},
               {3 / 21.5, 0.075},
               {21 / 21.5, 0.975},
               {1, 1}}
        << QList<double>{4 / 21.5, 1.0, 1.0} << 21.5;
    QTest::newRow("acceleration 30, distance 60: first step covers 24")
        << 30.0 << 24.0 << 6.0 << 60.0
        << Recs{{0, 0, 0}, {1, 18, 24}, {2, 12, 42}, {3, 6, 54}, {4, 0, 60}}
        << Ends{0, 0, 0, 24, 4, 0} << Pts{{0, 0}, {0.25, 0.4}, {0.5, 0.7}, {0.75, 0.9}, {1, 1}}
        << QList<double>{0.0, 0.0, 1.0} << 4.0;
    {
        Recs r{{0, 0, 0}};
        for (int t = 1; t <= 19; ++t)
            r.append({double(t), 24, 24.0 * t});
        r.append({20, 0, 480});
        QTest::newRow("all three 24")
            << 24.0 << 24.0 << 24.0 << 480.0 << r << Ends{1, 24, 19, 24, 20, 0}
            << Pts{{0, 0}, {0.95, 0.95}, {1, 1}} << QList<double>{1.0 / 20, 19.0 / 20, 1.0} << 20.0;
    }
    QTest::newRow("ramp velocities short of the cruise velocity")
        << 5.0 << 12.0 << 6.0 << 480.0 << Recs{} << Ends{2, 10, 0, 12, 0, 0} << Pts{}
        << QList<double>{} << 0.0;
    QTest::newRow("one fractional cruise step")
        << 30.0 << 24.0 << 30.0 << 10.0 << Recs{{0, 0, 0}, {10.0 / 24, 24, 10}}
        << Ends{0, 0, 10.0 / 24, 24, 10.0 / 24, 24} << Pts{{0, 0}, {1, 1}}
        << QList<double>{0.0, 1.0, 1.0} << 10.0 / 24;
}

void tst_MotionProfile::profiles()
{
    QFETCH(double, acel);
    QFETCH(double, velocity);
    QFETCH(double, decel);
    QFETCH(double, distance);
    QFETCH(Recs, records);
    QFETCH(Ends, ends);
    QFETCH(Pts, points);
    QFETCH(QList<double>, fractions);
    QFETCH(double, total);

    MotionProfile p;
    const auto report = CalculateMotionProfile(p, acel, velocity, decel, distance);
    QVERIFY(report.has_value());
    QCOMPARE(p.error, CalculationError::None);

    if (!records.isEmpty()) {
        QCOMPARE(p.output.size(), records.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            const AutomationInterval &got = p.output.at(i);
            QVERIFY2(Same(got.time, records[i].time) && Same(got.velocity, records[i].velocity)
                         && Same(got.distance, records[i].distance),
                     qPrintable(QStringLiteral("record %1: (%2, %3, %4)")
                                    .arg(i)
                                    .arg(Num(got.time), Num(got.velocity), Num(got.distance))));
        }
    }

    QVERIFY2(Same(p.endAcelT, ends.acelT), qPrintable(Num(p.endAcelT)));
    QVERIFY2(Same(p.endAcelV, ends.acelV), qPrintable(Num(p.endAcelV)));
    QVERIFY2(Same(p.endTravelV, ends.travelV), qPrintable(Num(p.endTravelV)));
    if (ends.decelT != 0) { // the row that only checks the ramp leaves these out
        QVERIFY2(Same(p.endTravelT, ends.travelT), qPrintable(Num(p.endTravelT)));
        QVERIFY2(Same(p.endDecelT, ends.decelT), qPrintable(Num(p.endDecelT)));
        QVERIFY2(Same(p.endDecelV, ends.decelV), qPrintable(Num(p.endDecelV)));
        QVERIFY2(Same(report->totalTime, total), qPrintable(Num(report->totalTime)));
        QVERIFY(Same(p.endDecelT, report->totalTime));
    }

    if (!points.isEmpty()) {
        QCOMPARE(report->points.size(), points.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            const Point &got = report->points.at(i);
            QVERIFY2(Same(got.X, points[i].x) && Same(got.Y, points[i].y),
                     qPrintable(
                         QStringLiteral("point %1: (%2, %3)").arg(i).arg(Num(got.X), Num(got.Y))));
            QCOMPARE(got.id, qint64(-1));
        }
    }
    if (!fractions.isEmpty()) {
        QVERIFY2(Same(report->acelEnd, fractions[0]), qPrintable(Num(report->acelEnd)));
        QVERIFY2(Same(report->travelEnd, fractions[1]), qPrintable(Num(report->travelEnd)));
        QVERIFY(Same(report->decelEnd, fractions[2]));
    }
}

// Profiles whose points are checked against the plain fractions to within rounding: the
// calculation divides by a total time that is itself a sum of fractions.
void tst_MotionProfile::cornerPointsOfLongerProfiles_data()
{
    QTest::addColumn<double>("acel");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("decel");
    QTest::addColumn<double>("distance");
    QTest::addColumn<Pts>("points");
    QTest::addColumn<double>("total");

    QTest::newRow("5/24/7/300: the end of the cruise is no corner") << 5.0 << 24.0 << 7.0 << 300.0
                                                                    << Pts{{0, 0},
                                                                           {3.0 / 47, 1.0 / 60},
                                                                           {6.0 / 47, 1.0 / 20},
                                                                           {9.0 / 47, 1.0 / 10},
                                                                           {12.0 / 47, 1.0 / 6},
                                                                           {41.0 / 47, 0.93},
                                                                           {44.0 / 47, 293.0 / 300},
                                                                           {1, 1}}
                                                                    << 47.0 / 3;
}

void tst_MotionProfile::cornerPointsOfLongerProfiles()
{
    QFETCH(double, acel);
    QFETCH(double, velocity);
    QFETCH(double, decel);
    QFETCH(double, distance);
    QFETCH(Pts, points);
    QFETCH(double, total);

    MotionProfile p;
    const auto report = CalculateMotionProfile(p, acel, velocity, decel, distance);
    QVERIFY(report.has_value());
    QVERIFY(std::abs(report->totalTime - total) < 1e-12);
    QCOMPARE(report->points.size(), points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        QVERIFY2(std::abs(report->points[i].X - points[i].x) < 1e-12
                     && std::abs(report->points[i].Y - points[i].y) < 1e-12,
                 qPrintable(QStringLiteral("point %1").arg(i)));
    }
    QCOMPARE(report->points.constLast().X, 1.0);
}

void tst_MotionProfile::failures_data()
{
    QTest::addColumn<double>("acel");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("decel");
    QTest::addColumn<double>("distance");
    QTest::addColumn<CalculationError>("error");
    QTest::addColumn<int>("outputSize"); // what is left in output

    using E = CalculationError;
    QTest::newRow("acel 0") << 0.0 << 24.0 << 6.0 << 480.0 << E::AcelNotPositive << 0;
    QTest::newRow("acel negative") << -6.0 << 24.0 << 6.0 << 480.0 << E::AcelNotPositive << 0;
    QTest::newRow("all three 0: acel first")
        << 0.0 << 0.0 << 0.0 << 480.0 << E::AcelNotPositive << 0;
    QTest::newRow("velocity and decel 0: decel before velocity")
        << 6.0 << 0.0 << 0.0 << 480.0 << E::DecelNotPositive << 0;
    QTest::newRow("decel negative") << 6.0 << 24.0 << -1.0 << 480.0 << E::DecelNotPositive << 0;
    QTest::newRow("velocity 0") << 6.0 << 0.0 << 6.0 << 480.0 << E::VelocityNotPositive << 0;
    QTest::newRow("distance 119: overlap")
        << 6.0 << 24.0 << 6.0 << 119.0 << E::AcelDecelOverlap << 5;
    QTest::newRow("distance 60: overlap") << 6.0 << 24.0 << 6.0 << 60.0 << E::AcelDecelOverlap << 5;
    QTest::newRow("distance 100: overlap")
        << 6.0 << 24.0 << 6.0 << 100.0 << E::AcelDecelOverlap << 5;
    QTest::newRow("distance 59: too much acel")
        << 6.0 << 24.0 << 6.0 << 59.0 << E::TooMuchAcel << 5;
    QTest::newRow("negative distance") << 30.0 << 24.0 << 30.0 << -1.0 << E::TooMuchAcel << 1;
    QTest::newRow("distance 0 with an acel step")
        << 6.0 << 24.0 << 30.0 << 0.0 << E::TooMuchAcel << 5;
    QTest::newRow("distance 0, decel steps only")
        << 30.0 << 24.0 << 6.0 << 0.0 << E::TooMuchDecel << 1;
    QTest::newRow("decel ramp longer than the distance")
        << 30.0 << 24.0 << 6.0 << 59.0 << E::TooMuchDecel << 1;
    QTest::newRow("distance 0, no steps: no time")
        << 30.0 << 24.0 << 30.0 << 0.0 << E::ZeroTotalTime << 1;

    // A value that is not a finite number counts as 0, as the panel's fields read such text.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("NaN acel") << nan << 24.0 << 6.0 << 480.0 << E::AcelNotPositive << 0;
    QTest::newRow("infinite acel") << inf << 24.0 << 6.0 << 480.0 << E::AcelNotPositive << 0;
    QTest::newRow("infinite decel: 0, not 'above the velocity'")
        << 6.0 << 6.0 << inf << 480.0 << E::DecelNotPositive << 0;
    QTest::newRow("-infinite decel") << 6.0 << 24.0 << -inf << 480.0 << E::DecelNotPositive << 0;
    QTest::newRow("NaN velocity") << 6.0 << nan << 6.0 << 480.0 << E::VelocityNotPositive << 0;
    QTest::newRow("infinite velocity") << 6.0 << inf << 6.0 << 480.0 << E::VelocityNotPositive << 0;
    QTest::newRow("infinite distance reads 0") << 6.0 << 24.0 << 6.0 << inf << E::TooMuchAcel << 5;
    QTest::newRow("NaN distance reads 0") << 30.0 << 24.0 << 30.0 << nan << E::ZeroTotalTime << 1;
    QTest::newRow("-infinite distance reads 0")
        << 30.0 << 24.0 << 6.0 << -inf << E::TooMuchDecel << 1;
}

void tst_MotionProfile::failures()
{
    QFETCH(double, acel);
    QFETCH(double, velocity);
    QFETCH(double, decel);
    QFETCH(double, distance);
    QFETCH(CalculationError, error);
    QFETCH(int, outputSize);

    MotionProfile p;
    QVERIFY(!CalculateMotionProfile(p, acel, velocity, decel, distance).has_value());
    QCOMPARE(p.error, error);
    QCOMPARE(p.output.size(), qsizetype(outputSize));
    if (outputSize > 0) {
        QCOMPARE(p.output.first().time, 0.0);
        QCOMPARE(p.output.first().distance, 0.0);
        QCOMPARE(p.endAcelT, double(outputSize - 1));
    }
}

// A failure leaves the end values it did not reach as the run before left them, and the next
// good run starts afresh.
void tst_MotionProfile::failureKeepsEndValuesItDidNotReach()
{
    MotionProfile p;
    QVERIFY(CalculateMotionProfile(p, 6, 24, 6, 480));

    QVERIFY(!CalculateMotionProfile(p, 0, 24, 6, 480));
    QVERIFY(p.output.isEmpty());
    QCOMPARE(p.endAcelT, 4.0);
    QCOMPARE(p.endAcelV, 24.0);
    QCOMPARE(p.endTravelT, 19.0);
    QCOMPARE(p.endDecelT, 23.0);

    QVERIFY(!CalculateMotionProfile(p, 5, 12, 6, 16)); // ramp 5, 10 covers 15; decel 6, 12 needs 18
    QCOMPARE(p.error, CalculationError::TooMuchDecel);
    QCOMPARE(p.endAcelT, 2.0);
    QCOMPARE(p.endAcelV, 10.0);
    QCOMPARE(p.endTravelT, 19.0);
    QCOMPARE(p.endTravelV, 24.0);
    QCOMPARE(p.endDecelT, 23.0);
    QCOMPARE(p.endDecelV, 0.0);

    QVERIFY(CalculateMotionProfile(p, 6, 24, 6, 120));
    QCOMPARE(p.error, CalculationError::None);
    QCOMPARE(p.output.size(), qsizetype(9));
}

void tst_MotionProfile::stepBound_data()
{
    QTest::addColumn<double>("acel");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("decel");
    QTest::addColumn<double>("distance");

    QTest::newRow("tiny acel, large velocity") << 1e-8 << 99999.0 << 6.0 << 1e12;
    QTest::newRow("tiny decel, large velocity") << 6.0 << 99999.0 << 1e-8 << 1e12;
    QTest::newRow("tiny velocity, large distance") << 1e-8 << 1e-8 << 1e-8 << 99999.99999999;
    QTest::newRow("panel extremes") << 0.00000001 << 99999.0 << 0.00000001 << 99999.0;
    QTest::newRow("velocity lost against the distance") << 1e300 << 1.0 << 1e300 << 1e300;
    QTest::newRow("acel 1e-300, velocity 1e300") << 1e-300 << 1e300 << 6.0 << 1e300;
    QTest::newRow("decel 1e-300") << 30.0 << 1e300 << 1e-300 << 1e300;
    QTest::newRow("cruise of 1e300 steps") << 30.0 << 24.0 << 30.0 << 1e300;
    QTest::newRow("cruise that stops moving") << 30.0 << 1e-10 << 30.0 << 1e10;
    QTest::newRow("largest distance") << 6.0 << 24.0 << 6.0 << std::numeric_limits<double>::max();
}

void tst_MotionProfile::stepBound()
{
    QFETCH(double, acel);
    QFETCH(double, velocity);
    QFETCH(double, decel);
    QFETCH(double, distance);

    MotionProfile p;
    QVERIFY(!CalculateMotionProfile(p, acel, velocity, decel, distance).has_value());
    QCOMPARE(p.error, CalculationError::TooManySteps);
    QVERIFY(p.output.isEmpty());
}

// The defaults hold 20 records in the profile and 5 in the deceleration ramp at their fullest.
void tst_MotionProfile::boundIsExact()
{
    MotionProfile p;
    QVERIFY(CalculateMotionProfile(p, 6, 24, 6, 480, 25).has_value());
    QCOMPARE(p.output.size(), qsizetype(24));
    QVERIFY(!CalculateMotionProfile(p, 6, 24, 6, 480, 24).has_value());
    QCOMPARE(p.error, CalculationError::TooManySteps);

    // Just inside the default bound: the start, 999 997 cruise steps and a fractional one in the
    // profile, and the end of the move in the (stepless) deceleration ramp.
    QVERIFY(CalculateMotionProfile(p, 30, 1, 30, 999998).has_value());
    QCOMPARE(p.output.size(), qsizetype(999999));
    QVERIFY(!CalculateMotionProfile(p, 30, 1, 30, 999999).has_value());
    QCOMPARE(p.error, CalculationError::TooManySteps);
}

// A ramp that meets the step bound after passing the move's distance can only fail one way, so
// a tiny acceleration or deceleration (or a velocity no ramp reaches) gets that message rather
// than "Too many steps".
void tst_MotionProfile::settledBeforeTheBound_data()
{
    QTest::addColumn<double>("acel");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("decel");
    QTest::addColumn<CalculationError>("error");

    // Either full ramp would take billions of steps; each passes 480 well inside the bound.
    QTest::newRow("tiny acel") << 1e-8 << 99999.0 << 6.0 << CalculationError::TooMuchAcel;
    QTest::newRow("tiny decel") << 400.0 << 400.0 << 1e-8 << CalculationError::TooMuchDecel;
}

void tst_MotionProfile::settledBeforeTheBound()
{
    QFETCH(double, acel);
    QFETCH(double, velocity);
    QFETCH(double, decel);
    QFETCH(CalculationError, error);

    MotionProfile p;
    QVERIFY(!CalculateMotionProfile(p, acel, velocity, decel, 480).has_value());
    QCOMPARE(p.error, error);
}

// The calculation decides before its loops whether they would reach the bound; it must come to
// what the loops themselves come to, on both sides of the bound in each phase. "decided" rows lie
// far enough from the bound that the forecast's margins settle them without counting records.
void tst_MotionProfile::forecastAgreesWithTheLoops_data()
{
    QTest::addColumn<double>("acel");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("decel");
    QTest::addColumn<double>("distance");
    QTest::addColumn<qsizetype>("bound");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<CalculationError>("error");
    QTest::addColumn<bool>("decided");

    using E = CalculationError;
    const qsizetype M = 1000;
    // Acceleration: with steps of 1 the loops reach the bound when the velocity allows M steps.
    QTest::newRow("acel: M steps, reached")
        << 1.0 << 1000.0 << 2000.0 << 500500.0 << M << true << E::TooManySteps << false;
    QTest::newRow("acel: M - 1 steps, within")
        << 1.0 << 999.0 << 2000.0 << 499500.0 << M << false << E::None << false;
    QTest::newRow("acel: M + 2 steps, reached")
        << 1.0 << 1002.0 << 2000.0 << 1e9 << M << true << E::TooManySteps << true;
    QTest::newRow("acel: M - 10 steps, within")
        << 1.0 << 990.0 << 2000.0 << 490545.0 << M << false << E::None << true;
    QTest::newRow("acel: past the distance at the bound")
        << 1.0 << 1000.0 << 2000.0 << 100.0 << M << true << E::TooMuchAcel << false;
    QTest::newRow("acel: past the distance before the bound")
        << 1.0 << 999.0 << 2000.0 << 100.0 << M << false << E::TooMuchAcel << true;
    QTest::newRow("acel: distance just short of the ramp at the bound")
        << 1.0 << 1000.0 << 2000.0 << 499499.0 << M << true << E::TooMuchAcel << false;
    QTest::newRow("acel: distance 10 short of the ramp at the bound")
        << 1.0 << 1010.0 << 2000.0 << 499490.0 << M << true << E::TooMuchAcel << true;
    // Deceleration, with no acceleration step: M - 1 ramp steps reach the bound.
    QTest::newRow("decel: M - 1 steps, reached")
        << 2000.0 << 999.0 << 1.0 << 1e9 << M << true << E::TooManySteps << false;
    QTest::newRow("decel: M - 2 steps, within")
        << 2000.0 << 998.0 << 1.0 << 498501.0 << M << false << E::None << false;
    QTest::newRow("decel: M + 1 steps, reached")
        << 2000.0 << 1001.0 << 1.0 << 1e9 << M << true << E::TooManySteps << true;
    QTest::newRow("decel: M - 10 steps, within")
        << 2000.0 << 990.0 << 1.0 << 490545.0 << M << false << E::None << true;
    QTest::newRow("decel: past the start at the bound")
        << 2000.0 << 999.0 << 1.0 << 100.0 << M << true << E::TooMuchDecel << false;
    QTest::newRow("decel: past the start before the bound")
        << 2000.0 << 998.0 << 1.0 << 100.0 << M << false << E::TooMuchDecel << false;
    QTest::newRow("decel: far past the start at the bound")
        << 2000.0 << 1100.0 << 1.0 << 100.0 << M << true << E::TooMuchDecel << true;
    QTest::newRow("decel after acel steps, reached")
        << 1.0 << 600.0 << 1.0 << 1e9 << M << true << E::TooManySteps << true;
    QTest::newRow("decel after acel steps, within")
        << 1.0 << 450.0 << 1.0 << 210000.0 << M << false << E::None << true;
    QTest::newRow("overlap well inside the bound")
        << 1.0 << 450.0 << 1.0 << 150000.0 << M << false << E::AcelDecelOverlap << true;
    // Cruise: the start, the whole steps, the fractional one and the ramp's first record.
    QTest::newRow("cruise: M - 2, within")
        << 30.0 << 1.0 << 30.0 << 998.0 << M << false << E::None << false;
    QTest::newRow("cruise: M - 1, reached")
        << 30.0 << 1.0 << 30.0 << 999.0 << M << true << E::TooManySteps << false;
    QTest::newRow("cruise: M - 12, within")
        << 30.0 << 1.0 << 30.0 << 988.0 << M << false << E::None << true;
    QTest::newRow("cruise: M + 10, reached")
        << 30.0 << 1.0 << 30.0 << 1010.0 << M << true << E::TooManySteps << true;
    QTest::newRow("all three 1: M - 2, within")
        << 1.0 << 1.0 << 1.0 << 998.0 << M << false << E::None << false;
    QTest::newRow("all three 1: M - 1, reached")
        << 1.0 << 1.0 << 1.0 << 999.0 << M << true << E::TooManySteps << false;
    QTest::newRow("fractional steps: cruise of 0.1")
        << 30.0 << 0.1 << 30.0 << 99.75 << M << false << E::None << false;
    QTest::newRow("fractional steps: cruise of 0.1, 10 short")
        << 30.0 << 0.1 << 30.0 << 99.0 << M << false << E::None << true;
    QTest::newRow("fractional steps: cruise of 0.1, reached")
        << 30.0 << 0.1 << 30.0 << 100.05 << M << true << E::TooManySteps << false;
    // Sums that are not exact: whether step M is taken is up to rounding.
    QTest::newRow("acel 0.1 to velocity 100")
        << 0.1 << 100.0 << 200.0 << 1e9 << M << true << E::TooManySteps << false;
    QTest::newRow("acel 0.1 to velocity 99.9")
        << 0.1 << 99.9 << 200.0 << 1e9 << M << true << E::TooManySteps << false;
    QTest::newRow("acel 0.1 to velocity 99.75")
        << 0.1 << 99.75 << 200.0 << 49800.0 << M << false << E::None << false;
    // The default bound: the panel's extreme values and the records just around it.
    const qsizetype D = kMaxProfileRecords;
    QTest::newRow("default: tiny acel")
        << 0.00000001 << 99999.0 << 6.0 << 480.0 << D << true << E::TooMuchAcel << true;
    QTest::newRow("default: tiny everything") << 0.00000001 << 0.00000001 << 0.00000001 << 99999.0
                                              << D << true << E::TooManySteps << true;
    QTest::newRow("default: acel 0.0001 to 100")
        << 0.0001 << 100.0 << 6.0 << 1e9 << D << true << E::TooManySteps << false;
    QTest::newRow("default: all three 1, within")
        << 1.0 << 1.0 << 1.0 << double(D - 2) << D << false << E::None << false;
    QTest::newRow("default: all three 1, reached")
        << 1.0 << 1.0 << 1.0 << double(D - 1) << D << true << E::TooManySteps << false;
    QTest::newRow("default: all three 1, 10 past")
        << 1.0 << 1.0 << 1.0 << double(D + 8) << D << true << E::TooManySteps << true;
    QTest::newRow("default: the panel's defaults")
        << 6.0 << 24.0 << 6.0 << 480.0 << D << false << E::None << true;
    QTest::newRow("default: largest distance")
        << 6.0 << 24.0 << 6.0 << std::numeric_limits<double>::max() << D << true << E::TooManySteps
        << true;
    QTest::newRow("default: largest velocity, a distance that overflows")
        << 1e303 << std::numeric_limits<double>::max() << 1e303 << 1e300 << D << false
        << E::TooMuchAcel << false;
}

void tst_MotionProfile::forecastAgreesWithTheLoops()
{
    QFETCH(double, acel);
    QFETCH(double, velocity);
    QFETCH(double, decel);
    QFETCH(double, distance);
    QFETCH(qsizetype, bound);
    QFETCH(bool, reached);
    QFETCH(CalculationError, error);
    QFETCH(bool, decided);

    bool loopsReached = false;
    const MotionProfile loops = RunBothWays(acel, velocity, decel, distance, bound, &loopsReached);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(loopsReached, reached);
    QCOMPARE(loops.error, error);

    const StepBoundForecast f = ForecastStepBound(acel, velocity, decel, distance, bound);
    if (decided)
        QVERIFY(f.verdict != StepBoundForecast::Unsure);
    if (f.verdict != StepBoundForecast::Unsure) {
        QCOMPARE(f.verdict == StepBoundForecast::Reached, reached);
        if (reached)
            QCOMPARE(f.error, error);
    }
}

// Random values whose records fall near a small bound, in each phase: the forecast and the loops
// agree on all of them, and the margins leave few to be counted.
void tst_MotionProfile::forecastAgreesNearTheBound()
{
    QRandomGenerator rng(5);
    int decided = 0;
    int reachedCount = 0;
    const int rounds = 3000;
    for (int round = 0; round < rounds; ++round) {
        const qsizetype M = 20 + qsizetype(rng.bounded(2000));
        const auto [a, v, e, d] = NearBound(rng, round, M);
        bool loopsReached = false;
        const MotionProfile loops = RunBothWays(a, v, e, d, M, &loopsReached);
        if (QTest::currentTestFailed())
            return;
        reachedCount += loopsReached;
        const StepBoundForecast f = ForecastStepBound(a, v, e, d, M);
        if (f.verdict == StepBoundForecast::Unsure)
            continue;
        ++decided;
        QVERIFY2(
            (f.verdict == StepBoundForecast::Reached) == loopsReached,
            qPrintable(
                QStringLiteral("%1/%2/%3/%4 bound %5").arg(Num(a), Num(v), Num(e), Num(d)).arg(M)));
        if (loopsReached)
            QCOMPARE(f.error, loops.error);
    }
    // Both sides of the bound came up, and most values were settled without counting.
    QVERIFY2(reachedCount > rounds / 5 && reachedCount < rounds * 4 / 5,
             qPrintable(QString::number(reachedCount)));
    QVERIFY2(decided > rounds * 2 / 3, qPrintable(QString::number(decided)));
}

// The curve's form of the calculation keeps no records; what it reports must still be what the
// full form reports, for the profiles above, every failure and values that are not numbers.
void tst_MotionProfile::pointsOnlyMatchesFull_data()
{
    QTest::addColumn<double>("acel");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("decel");
    QTest::addColumn<double>("distance");
    QTest::addColumn<qsizetype>("bound");

    const qsizetype M = kMaxProfileRecords;
    const double max = std::numeric_limits<double>::max();
    const double rows[][4] = {
        // profiles
        {6, 24, 6, 480},
        {6, 24, 6, 470},
        {6, 24, 6, 120},
        {30, 24, 6, 480},
        {6, 24, 30, 480},
        {30, 24, 6, 60},
        {24, 24, 24, 480},
        {5, 12, 6, 480},
        {30, 24, 30, 10},
        {5, 24, 7, 300},
        {0.1, 0.7, 0.3, 9.99},
        {1e-3, 0.5, 2e-3, 1000},
        // failures
        {0, 24, 6, 480},
        {6, 0, 0, 480},
        {6, 24, -1, 480},
        {6, 24, 6, 119},
        {6, 24, 6, 59},
        {30, 24, 30, -1},
        {30, 24, 6, 0},
        {30, 24, 30, 0},
        {1e303, max, 1e303, 1e300},
        // the step bound
        {1e-8, 99999, 6, 1e12},
        {6, 99999, 1e-8, 1e12},
        {1e-8, 1e-8, 1e-8, 99999.99999999},
        {1e-8, 99999, 6, 480},
        {400, 400, 1e-8, 480},
        {30, 1e-10, 30, 1e10},
        {6, 24, 6, max},
        {30, 1, 30, 999998},
        {30, 1, 30, 999999},
        {1, 1, 1, double(M - 2)},
        {1, 1, 1, double(M - 1)},
    };
    for (const auto &r : rows) {
        QTest::addRow("%s/%s/%s/%s", qPrintable(Num(r[0])), qPrintable(Num(r[1])),
                      qPrintable(Num(r[2])), qPrintable(Num(r[3])))
            << r[0] << r[1] << r[2] << r[3] << M;
    }
    QTest::newRow("6/24/6/480 bound 25") << 6.0 << 24.0 << 6.0 << 480.0 << qsizetype(25);
    QTest::newRow("6/24/6/480 bound 24") << 6.0 << 24.0 << 6.0 << 480.0 << qsizetype(24);

    // Each value that is not a number, in each place, and all four at once.
    const double special[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    const double base[] = {30, 24, 30, 480};
    for (int place = 0; place < 4; ++place) {
        for (const double x : special) {
            double r[4] = {base[0], base[1], base[2], base[3]};
            r[place] = x;
            QTest::addRow("%s in place %d", qPrintable(Num(x)), place)
                << r[0] << r[1] << r[2] << r[3] << M;
        }
    }
    for (const double x : special)
        QTest::addRow("all four %s", qPrintable(Num(x))) << x << x << x << x << M;
}

void tst_MotionProfile::pointsOnlyMatchesFull()
{
    QFETCH(double, acel);
    QFETCH(double, velocity);
    QFETCH(double, decel);
    QFETCH(double, distance);
    QFETCH(qsizetype, bound);
    PointsOnlyMatchesFull(acel, velocity, decel, distance, bound);
}

// Small whole numbers make equal velocities on both sides of every joint of the profile: ramps
// with no step, one, two or three, a cruise or none, a fractional step or none, a ramp that ends
// at the cruise velocity or short of it.
void tst_MotionProfile::pointsOnlyMatchesFullOnAGrid()
{
    const double steps[] = {1, 2, 3, 5, 6, 7, 12, 24, 30};
    const double velocities[] = {1, 5, 6, 12, 24};
    const double distances[] = {0, 1, 10, 24, 36, 59, 60, 100, 119, 120, 300, 470, 480};
    int succeeded = 0;
    int runs = 0;
    for (const double a : steps) {
        for (const double v : velocities) {
            for (const double e : steps) {
                for (const double d : distances) {
                    bool ok = false;
                    if (!PointsOnlyMatchesFull(a, v, e, d, kMaxProfileRecords, &ok))
                        return;
                    succeeded += ok;
                    ++runs;
                }
            }
        }
    }
    // Both outcomes came up often.
    QVERIFY2(succeeded > runs / 4 && succeeded < runs * 3 / 4,
             qPrintable(QString::number(succeeded)));
}

// Values whose records end near the bound, on both sides of it, in each phase: small bounds for
// many values, and a few at the program's own bound.
void tst_MotionProfile::pointsOnlyMatchesFullNearTheBound()
{
    QRandomGenerator rng(11);
    int succeeded = 0;
    const int rounds = 2000;
    for (int round = 0; round < rounds; ++round) {
        const qsizetype M = 20 + qsizetype(rng.bounded(2000));
        const auto [a, v, e, d] = NearBound(rng, round, M);
        bool ok = false;
        if (!PointsOnlyMatchesFull(a, v, e, d, M, &ok))
            return;
        succeeded += ok;
    }
    QVERIFY2(succeeded > rounds / 10 && succeeded < rounds * 9 / 10,
             qPrintable(QString::number(succeeded)));

    for (int round = 0; round < 8; ++round) {
        const auto [a, v, e, d] = NearBound(rng, round, kMaxProfileRecords);
        if (!PointsOnlyMatchesFull(a, v, e, d, kMaxProfileRecords))
            return;
    }
}

QTEST_GUILESS_MAIN(tst_MotionProfile)
#include "tst_motionprofile.moc"
