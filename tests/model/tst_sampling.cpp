#include "model/BezierSamples.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"

#include <QPoint>
#include <QPointF>
#include <QRandomGenerator>
#include <QTest>

#include <bit>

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

    void negativeProductGivesNothing()
    {
        cCurve c;
        QVERIFY(c.GetRawCurveData(100, -1).isEmpty());
        QVERIFY(c.GetRawCurveData(-100, 10).isEmpty());
        QCOMPARE(c.GetRawCurveData(-100, -10).size(), 1); // a positive product samples
    }

    void everySampleIsTheEvaluators_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<qint64>("resolution");
        QTest::addColumn<qint64>("oversampling");
        const qint64 steps[][2] = {{100, 10}, {255, 10}, {7, 3}, {1, 1}, {3, 1}, {1001, 10}};
        for (qint64 kind = 1; kind <= 4; ++kind) {
            for (const auto &s : steps)
                QTest::addRow("kind %lld, %lld x %lld", kind, s[0], s[1]) << kind << s[0] << s[1];
        }
    }

    void everySampleIsTheEvaluators()
    {
        // Each sample of the sampling, bit for bit, is what the public evaluator of the kind
        // gives at t = i / n, whether the powers of t come from a new table, a kept one, one
        // built again after others pushed it out, or (for large n) no table at all.
        QFETCH(qint64, kind);
        QFETCH(qint64, resolution);
        QFETCH(qint64, oversampling);
        const qint64 n = resolution * oversampling;
        QRandomGenerator rng(quint32(kind * 7919 + n));
        for (int round = 0; round < 4; ++round) {
            cCurve c;
            c.ControlPoints = kind;
            for (auto &p : c.controlPoint) {
                p->X = rng.generateDouble() * 1.6 - 0.3;
                p->Y = rng.generateDouble() * 1.6 - 0.3;
            }
            const double r = double(resolution);
            double px[6] = {0}, py[6] = {0};
            for (int k = 0; k < kind; ++k) {
                px[k + 1] = c.controlPoint[k]->X * r;
                py[k + 1] = c.controlPoint[k]->Y * r;
            }
            px[kind + 1] = r;
            py[kind + 1] = r;

            if (round == 3) {
                // Push this step count's table out of those kept.
                for (qint64 other = 2; other <= 7; ++other)
                    BezierSamples(c, 11 * other, 1);
            }
            const QList<QPointF> samples = BezierSamples(c, resolution, oversampling);
            QCOMPARE(samples.size(), n + 1);
            for (qint64 i = 0; i <= n; ++i) {
                const double t = double(i) / double(n);
                double x = -7, y = -7;
                switch (kind) {
                case 1:
                    c.GenerateQuadraticCurve(x, y, t, px[0], py[0], px[1], py[1], px[2], py[2]);
                    break;
                case 2:
                    c.GenerateCubicCurve(x, y, t, px[0], py[0], px[1], py[1], px[2], py[2], px[3],
                                         py[3]);
                    break;
                case 3:
                    c.GenerateQuarticCurve(x, y, t, px[0], py[0], px[1], py[1], px[2], py[2], px[3],
                                           py[3], px[4], py[4]);
                    break;
                default:
                    c.GenerateQuinticCurve(x, y, t, px[0], py[0], px[1], py[1], px[2], py[2], px[3],
                                           py[3], px[4], py[4], px[5], py[5]);
                    break;
                }
                const QPointF &s = samples[i];
                if (std::bit_cast<quint64>(s.x()) != std::bit_cast<quint64>(x)
                    || std::bit_cast<quint64>(s.y()) != std::bit_cast<quint64>(y))
                    QFAIL(qPrintable(
                        QStringLiteral("round %1, sample %2: (%3, %4), evaluator (%5, %6)")
                            .arg(round)
                            .arg(i)
                            .arg(s.x(), 0, 'g', 17)
                            .arg(s.y(), 0, 'g', 17)
                            .arg(x, 0, 'g', 17)
                            .arg(y, 0, 'g', 17)));
            }
        }
    }

    void samplesOfOtherKindsStayAtTheStart()
    {
        cCurve c;
        c.ControlPoints = 6;
        QCOMPARE(BezierSamples(c, 100, 10), QList<QPointF>(1001, QPointF(0, 0)));
        QVERIFY(BezierSamples(c, 100, -10).isEmpty());
    }

    void samplesComeFromTheEvaluators()
    {
        // The sampling reuses the powers of t between calls; its result must stay that of the
        // public evaluators, sampled and kept by the rule written out plainly here.
        QRandomGenerator rng(99);
        for (int round = 0; round < 200; ++round) {
            cCurve c;
            c.ControlPoints = 1 + round % 4;
            for (auto &p : c.controlPoint) {
                p->X = rng.generateDouble() * 1.6 - 0.3;
                p->Y = rng.generateDouble() * 1.6 - 0.3;
            }
            const qint64 resolution = round % 3 ? 255 : 100;
            const qint64 n = resolution * 10;
            const double r = double(resolution);
            QList<QPointF> pts = {{0, 0}};
            for (int k = 0; k < c.ControlPoints; ++k)
                pts.append(QPointF(c.controlPoint[k]->X * r, c.controlPoint[k]->Y * r));
            pts.append(QPointF(r, r));

            QList<Point> expected;
            double lastX = -1, lastY = -1, lastRawX = -1;
            auto clamp = [&](double v) { return std::max(0.0, std::min(r, v)); };
            for (qint64 i = 0; i <= n; ++i) {
                const double t = double(i) / double(n);
                double x = 0, y = 0;
                const auto &p = pts;
                switch (c.ControlPoints) {
                case 1:
                    c.GenerateQuadraticCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(),
                                             p[2].x(), p[2].y());
                    break;
                case 2:
                    c.GenerateCubicCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(),
                                         p[2].y(), p[3].x(), p[3].y());
                    break;
                case 3:
                    c.GenerateQuarticCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(),
                                           p[2].x(), p[2].y(), p[3].x(), p[3].y(), p[4].x(),
                                           p[4].y());
                    break;
                default:
                    c.GenerateQuinticCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(),
                                           p[2].x(), p[2].y(), p[3].x(), p[3].y(), p[4].x(),
                                           p[4].y(), p[5].x(), p[5].y());
                    break;
                }
                const double rx = std::round(x), ry = std::round(y);
                if (rx != lastX && ry != lastY) {
                    expected.append(Point(clamp(rx), clamp(ry), -1));
                } else if (lastRawX >= 0 && lastX >= 0 && rx == lastX
                           && std::fabs(lastX - lastRawX) > std::fabs(x - rx)) {
                    expected.removeLast();
                    expected.append(Point(clamp(rx), clamp(ry), -1));
                } else {
                    continue;
                }
                lastX = expected.last().X;
                lastY = expected.last().Y;
                lastRawX = x;
            }
            std::stable_sort(expected.begin(), expected.end(),
                             [](const Point &a, const Point &b) { return a.X < b.X; });
            for (qsizetype i = 1; i < expected.size();) {
                if (expected[i].X == expected[i - 1].X)
                    expected.removeAt(i);
                else
                    ++i;
            }
            // Twice: the second call runs on the powers kept from the first.
            QCOMPARE(c.GetRawCurveData(resolution, 10), expected);
            QCOMPARE(c.GetRawCurveData(resolution, 10), expected);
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
