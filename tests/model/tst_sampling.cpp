#include "model/BezierSamples.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"

#include <QPoint>
#include <QPointF>
#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <cmath>
#include <limits>

using Levels = QList<QPoint>;

namespace {

// The result as whole levels, after checking what every result must satisfy: X strictly rising,
// X and Y whole and within 0..resolution, ids -1.
Levels checkedLevels(const QList<Point> &points, qint64 resolution, bool *ok)
{
    Levels levels;
    *ok = true;
    double lastX = -1;
    for (const Point &p : points) {
        if (p.X <= lastX || p.X != std::floor(p.X) || p.Y != std::floor(p.Y) || p.X < 0 || p.Y < 0
            || p.X > double(resolution) || p.Y > double(resolution) || p.id != -1) {
            qWarning("bad point (%.17g, %.17g) id %lld after X %.17g", p.X, p.Y, p.id, lastX);
            *ok = false;
        }
        lastX = p.X;
        levels.append(QPoint(int(p.X), int(p.Y)));
    }
    return levels;
}

// Start (0, 0), the kind's control points and the end, in level units.
QList<QPointF> definingPoints(const cCurve &c, qint64 resolution)
{
    const double r = double(resolution);
    QList<QPointF> pts = {{0, 0}};
    for (int k = 0; k < c.ControlPoints; ++k)
        pts.append(QPointF(c.controlPoint[k]->X * r, c.controlPoint[k]->Y * r));
    pts.append(QPointF(r, r));
    return pts;
}

// The public evaluator of the curve's kind at t.
QPointF evaluate(const cCurve &c, const QList<QPointF> &p, double t)
{
    double x = -7, y = -7;
    switch (c.ControlPoints) {
    case 1:
        c.GenerateQuadraticCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(),
                                 p[2].y());
        break;
    case 2:
        c.GenerateCubicCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(), p[2].y(),
                             p[3].x(), p[3].y());
        break;
    case 3:
        c.GenerateQuarticCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(), p[2].y(),
                               p[3].x(), p[3].y(), p[4].x(), p[4].y());
        break;
    default:
        c.GenerateQuinticCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(), p[2].y(),
                               p[3].x(), p[3].y(), p[4].x(), p[4].y(), p[5].x(), p[5].y());
        break;
    }
    return QPointF(x, y);
}

// The same bits; any NaN is as good as another (which one an operation on two of them gives is
// up to the processor and the order of operands, and the sampling only compares them).
bool sameBits(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b)
        || (std::isnan(a) && std::isnan(b));
}

// The keep rule, the sort and the removal of repeated X, written out plainly over raw samples.
QList<Point> keptPlainly(const QList<QPointF> &samples, qint64 resolution)
{
    const double r = double(resolution);
    QList<Point> kept;
    double lastX = -1, lastY = -1, lastRawX = -1;
    const auto clamp = [&](double v) {
        return std::isnan(v) ? 0.0 : std::max(0.0, std::min(r, v));
    };
    for (const QPointF &s : samples) {
        const double x = s.x();
        const double rx = std::round(x), ry = std::round(s.y());
        if (rx != lastX && ry != lastY) {
            kept.append(Point(clamp(rx), clamp(ry), -1));
        } else if (lastRawX >= 0 && lastX >= 0 && rx == lastX
                   && std::fabs(lastX - lastRawX) > std::fabs(x - rx)) {
            kept.removeLast();
            kept.append(Point(clamp(rx), clamp(ry), -1));
        } else {
            continue;
        }
        lastX = kept.last().X;
        lastY = kept.last().Y;
        lastRawX = x;
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Point &a, const Point &b) { return a.X < b.X; });
    for (qsizetype i = 1; i < kept.size();) {
        if (kept[i].X == kept[i - 1].X)
            kept.removeAt(i);
        else
            ++i;
    }
    return kept;
}

QByteArray show(const Levels &l)
{
    QByteArray s;
    for (const QPoint &p : l)
        s += "(" + QByteArray::number(p.x()) + "," + QByteArray::number(p.y()) + ")";
    return s;
}

} // namespace

class TestSampling : public QObject
{
    Q_OBJECT

private slots:
    void bezier_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<QList<QPointF>>("controls");
        QTest::addColumn<qint64>("resolution");
        QTest::addColumn<int>("count"); // -1: not checked
        QTest::addColumn<Levels>("head");
        QTest::addColumn<Levels>("tail");
        QTest::addColumn<Levels>("stretch"); // a run that appears consecutively

        Levels line100, line255;
        for (int i = 0; i <= 100; ++i)
            line100.append(QPoint(i, i));
        for (int i = 0; i <= 255; ++i)
            line255.append(QPoint(i, i));
        QTest::newRow("straight line 100") << qint64(1) << QList<QPointF>{{0.5, 0.5}} << qint64(100)
                                           << 101 << line100 << Levels{} << Levels{};
        QTest::newRow("straight line 255") << qint64(1) << QList<QPointF>{{0.5, 0.5}} << qint64(255)
                                           << 256 << line255 << Levels{} << Levels{};
        QTest::newRow("default curve: 86 points, none at 100")
            << qint64(1) << QList<QPointF>{{0.2, 0.5}} << qint64(100) << 86
            << Levels{{0, 0},  {1, 2},  {2, 5},  {3, 7},  {4, 9},  {5, 11},
                      {6, 13}, {7, 14}, {8, 16}, {9, 18}, {10, 19}}
            << Levels{{96, 98}, {98, 99}, {99, 100}} << Levels{};
        QTest::newRow("flat start")
            << qint64(1) << QList<QPointF>{{0.5, 0.0}} << qint64(100) << -1
            << Levels{{0, 0}, {7, 1}, {12, 2}, {16, 3}} << Levels{} << Levels{};
        QTest::newRow("steep start")
            << qint64(1) << QList<QPointF>{{0.0, 0.5}} << qint64(100) << -1
            << Levels{{0, 0}, {1, 10}, {2, 14}, {3, 17}} << Levels{} << Levels{};
        QTest::newRow("input beyond the range clamps")
            << qint64(1) << QList<QPointF>{{1.3, 0.6}} << qint64(100) << 66 << Levels{{0, 0}}
            << Levels{{98, 64}, {99, 66}, {100, 67}} << Levels{};
        QTest::newRow("input running backwards")
            << qint64(2) << QList<QPointF>{{1.2, 0.0}, {-0.2, 1.0}} << qint64(100) << 32 << Levels{}
            << Levels{} << Levels{};
        QTest::newRow("falling output") << qint64(2) << QList<QPointF>{{0.3, 1.2}, {0.6, -0.2}}
                                        << qint64(100) << -1 << Levels{{0, 0}} << Levels{}
                                        << Levels{{24, 51}, {26, 52}, {30, 53}, {37, 52}, {41, 51},
                                                  {45, 50}, {48, 49}, {51, 48}, {56, 47}, {64, 48}};
        QTest::newRow("kind 7: no evaluator") << qint64(7) << QList<QPointF>{} << qint64(100) << 1
                                              << Levels{{0, 0}} << Levels{} << Levels{};
        QTest::newRow("kind -3: no evaluator") << qint64(-3) << QList<QPointF>{} << qint64(255) << 1
                                               << Levels{{0, 0}} << Levels{} << Levels{};
        QTest::newRow("quintic defaults reach both ends")
            << qint64(4) << QList<QPointF>{} << qint64(255) << -1 << Levels{{0, 0}}
            << Levels{{255, 255}} << Levels{};
    }

    void bezier()
    {
        QFETCH(qint64, kind);
        QFETCH(QList<QPointF>, controls);
        QFETCH(qint64, resolution);
        QFETCH(int, count);
        QFETCH(Levels, head);
        QFETCH(Levels, tail);
        QFETCH(Levels, stretch);

        cCurve c;
        c.ControlPoints = kind;
        for (int i = 0; i < controls.size(); ++i) {
            c.controlPoint[i]->X = controls[i].x();
            c.controlPoint[i]->Y = controls[i].y();
        }
        const QByteArray before = *Json::write(c.AsJSON());
        bool ok = false;
        const Levels levels = checkedLevels(c.GetRawCurveData(resolution, 10), resolution, &ok);
        QVERIFY(ok);
        QCOMPARE(*Json::write(c.AsJSON()), before); // the curve is not changed
        if (count >= 0)
            QCOMPARE(levels.size(), count);
        QVERIFY2(levels.mid(0, head.size()) == head, show(levels));
        QVERIFY2(levels.mid(levels.size() - tail.size()) == tail, show(levels));
        if (!stretch.isEmpty()) {
            const qsizetype at = levels.indexOf(stretch.first());
            QVERIFY2(at >= 0 && levels.mid(at, stretch.size()) == stretch, show(levels));
        }
    }

    void automation_data()
    {
        QTest::addColumn<QList<QPointF>>("pointArray");
        QTest::addColumn<qint64>("resolution");
        QTest::addColumn<qint64>("oversampling");
        QTest::addColumn<Levels>("expected");

        QTest::newRow("empty") << QList<QPointF>{} << qint64(100) << qint64(10) << Levels{};
        QTest::newRow("line 100") << QList<QPointF>{{0, 0}, {1, 1}} << qint64(100) << qint64(10)
                                  << Levels{{0, 0}, {100, 100}};
        QTest::newRow("line 255, oversampling unused")
            << QList<QPointF>{{0, 0}, {1, 1}} << qint64(255) << qint64(3)
            << Levels{{0, 0}, {255, 255}};
        QTest::newRow("halves round away from zero")
            << QList<QPointF>{{0, 0}, {0.125, 0.375}, {0.625, 0.875}, {1, 1}} << qint64(4)
            << qint64(10) << Levels{{0, 0}, {1, 2}, {3, 4}};
        QTest::newRow("profile points, nothing added between")
            << QList<QPointF>{{0, 0},
                              {1.0 / 23, 1.0 / 80},
                              {2.0 / 23, 3.0 / 80},
                              {3.0 / 23, 3.0 / 40},
                              {20.0 / 23, 37.0 / 40},
                              {21.0 / 23, 77.0 / 80},
                              {22.0 / 23, 79.0 / 80},
                              {1, 1}}
            << qint64(255) << qint64(10) << Levels{{0, 0},     {11, 3},    {22, 10},   {33, 19},
                                                   {222, 236}, {233, 245}, {244, 252}, {255, 255}};
    }

    void automation()
    {
        QFETCH(QList<QPointF>, pointArray);
        QFETCH(qint64, resolution);
        QFETCH(qint64, oversampling);
        QFETCH(Levels, expected);

        cCurve c;
        c.ControlPoints = 0;
        for (const QPointF &p : pointArray)
            c.pointArray.append(Point(p.x(), p.y(), -1));
        bool ok = false;
        const Levels levels =
            checkedLevels(c.GetRawCurveData(resolution, oversampling), resolution, &ok);
        QVERIFY(ok);
        QCOMPARE(levels, expected);
    }

    void stepsOutsideTheBoundGiveNothing_data()
    {
        QTest::addColumn<qint64>("resolution");
        QTest::addColumn<qint64>("oversampling");
        QTest::addColumn<bool>("sampled");
        const qint64 most = cCurve::MaxSampleSteps;
        const qint64 int64Max = std::numeric_limits<qint64>::max();
        QTest::newRow("negative oversampling") << qint64(100) << qint64(-1) << false;
        QTest::newRow("negative resolution") << qint64(-100) << qint64(10) << false;
        QTest::newRow("both negative: a positive product samples")
            << qint64(-100) << qint64(-10) << true;
        QTest::newRow("at the bound") << most / 10 << qint64(10) << true;
        QTest::newRow("one step past the bound") << most + 1 << qint64(1) << false;
        QTest::newRow("10^9 x 10") << qint64(1000000000) << qint64(10) << false;
        QTest::newRow("largest resolution") << int64Max << qint64(1) << false;
        QTest::newRow("product past 64 bits") << int64Max / 2 << qint64(3) << false;
        QTest::newRow("oversampling 0: one sample at t = 0 / 0") << int64Max << qint64(0) << true;
    }

    void stepsOutsideTheBoundGiveNothing()
    {
        QFETCH(qint64, resolution);
        QFETCH(qint64, oversampling);
        QFETCH(bool, sampled);
        cCurve c;
        c.ControlPoints = 4;
        QCOMPARE(!c.GetRawCurveData(resolution, oversampling).isEmpty(), sampled);
        QCOMPARE(!BezierSamples(c, resolution, oversampling).isEmpty(), sampled);
        c.ControlPoints = 9; // no evaluator: the bound holds all the same
        QCOMPARE(!c.GetRawCurveData(resolution, oversampling).isEmpty(), sampled);
    }

    void hugeResolutionsClampToTheResolution_data()
    {
        QTest::addColumn<qint64>("resolution");
        const qint64 int64Max = std::numeric_limits<qint64>::max();
        // From 2^63 - 512 on the resolution as a double is 2^63, which has no 64-bit integer.
        QTest::newRow("2^63 - 513") << int64Max - 512;
        QTest::newRow("2^63 - 512") << int64Max - 511;
        QTest::newRow("2^63 - 1") << int64Max;
        QTest::newRow("2^53 + 1: no double of its own") << (qint64(1) << 53) + 1;
    }

    void hugeResolutionsClampToTheResolution()
    {
        QFETCH(qint64, resolution);
        cCurve c;
        c.ControlPoints = 0;
        c.pointArray = {Point(0, 0, -1), Point(0.5, 0.25, -1), Point(1, 1, -1), Point(2, 3, -1)};
        const QList<Point> levels = c.GetRawCurveData(resolution, 10);
        QCOMPARE(levels.size(), 3);
        QCOMPARE(levels.first(), Point(0, 0, -1));
        // The end of the move and the sample beyond it clamp to the resolution (as a double), so
        // one point stays at that X.
        const double top = double(resolution);
        QCOMPARE(levels.last(), Point(top, top, -1));
        for (const Point &p : levels)
            QVERIFY(p.X >= 0 && p.Y >= 0 && p.X <= top && p.Y <= top);

        // A Bezier curve's single sample at oversampling 0 (t = 0 / 0) keeps to the range too.
        c.ControlPoints = 2;
        QCOMPARE(c.GetRawCurveData(resolution, 0), QList<Point>{Point(0, 0, -1)});
    }

    void samplesOfOtherKindsStayAtTheStart()
    {
        cCurve c;
        c.ControlPoints = 6;
        QCOMPARE(BezierSamples(c, 100, 10), QList<QPointF>(1001, QPointF(0, 0)));
        QVERIFY(BezierSamples(c, 100, -10).isEmpty());
    }

    void samplesAreTheEvaluators_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<qint64>("resolution");
        QTest::addColumn<qint64>("oversampling");
        // The program's two step counts, odd and tiny ones, n = 0, and one past the largest whose
        // weights are kept (worked out chunk by chunk on every call).
        const qint64 steps[][2] = {{100, 10}, {255, 10}, {7, 3},    {1, 1},
                                   {3, 1},    {0, 10},   {1001, 10}};
        for (qint64 kind = 1; kind <= 4; ++kind) {
            for (const auto &s : steps)
                QTest::addRow("kind %lld, %lld x %lld", kind, s[0], s[1]) << kind << s[0] << s[1];
        }
    }

    void samplesAreTheEvaluators()
    {
        // Every raw sample, bit for bit, is what the public evaluator of the kind gives at
        // t = i / n; and the points are those samples kept by the rule written out plainly here.
        // Random curves, some far outside the unit square or with huge coordinates (which a file
        // may hold: samples then overflow to infinities and NaN); the weights of a step count come
        // from a new table, a kept one, or one built again in storage another used before.
        QFETCH(qint64, kind);
        QFETCH(qint64, resolution);
        QFETCH(qint64, oversampling);
        const qint64 n = resolution * oversampling;
        QRandomGenerator rng(quint32(kind * 7919 + n));
        for (int round = 0; round < 12; ++round) {
            cCurve c;
            c.ControlPoints = kind;
            // Round 0 keeps the default points, whose samples fall on halves of a level (ties
            // of the rounding).
            const double spread = round < 6 ? 1.6 : (round < 10 ? 40.0 : 1e306);
            for (auto &p : c.controlPoint) {
                if (round == 0)
                    break;
                p->X = (rng.generateDouble() - 0.2) * spread;
                p->Y = (rng.generateDouble() - 0.2) * spread;
            }
            if (round == 5 || round == 9) {
                // Push this step count's weights out of those kept, with other step counts and
                // other kinds, so they are built again.
                cCurve other;
                for (qint64 k = 1; k <= 4; ++k) {
                    other.ControlPoints = k;
                    for (qint64 m = 2; m <= 4; ++m)
                        BezierSamples(other, 11 * m + k, 1);
                }
            }
            const QList<QPointF> pts = definingPoints(c, resolution);
            const QList<QPointF> samples = BezierSamples(c, resolution, oversampling);
            QCOMPARE(samples.size(), n + 1);
            QList<QPointF> expected;
            for (qint64 i = 0; i <= n; ++i) {
                const QPointF e = evaluate(c, pts, double(i) / double(n));
                expected.append(e);
                if (!sameBits(samples[i].x(), e.x()) || !sameBits(samples[i].y(), e.y()))
                    QFAIL(qPrintable(
                        QStringLiteral("round %1, sample %2: (%3, %4), evaluator (%5, %6)")
                            .arg(round)
                            .arg(i)
                            .arg(samples[i].x(), 0, 'g', 17)
                            .arg(samples[i].y(), 0, 'g', 17)
                            .arg(e.x(), 0, 'g', 17)
                            .arg(e.y(), 0, 'g', 17)));
            }
            QCOMPARE(c.GetRawCurveData(resolution, oversampling),
                     keptPlainly(expected, resolution));
        }
    }

    void randomCurvesKeepTheInvariants()
    {
        // Control points well outside the unit square, every kind, both resolutions.
        QRandomGenerator rng(20240601);
        for (int round = 0; round < 300; ++round) {
            cCurve c;
            c.ControlPoints = 1 + round % 4;
            for (auto &p : c.controlPoint) {
                p->X = rng.generateDouble() * 3.0 - 1.0;
                p->Y = rng.generateDouble() * 3.0 - 1.0;
            }
            const qint64 resolution = round % 2 ? 255 : 100;
            bool ok = false;
            const Levels levels = checkedLevels(c.GetRawCurveData(resolution, 10), resolution, &ok);
            QVERIFY(ok);
            QVERIFY(!levels.isEmpty());
            QCOMPARE(levels.first(), QPoint(0, 0)); // t = 0 is exactly (0, 0)
        }
    }
};

QTEST_GUILESS_MAIN(TestSampling)
#include "tst_sampling.moc"
