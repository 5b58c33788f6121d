/*
 * Checks the curve's Bézier evaluators of degree 2 to 5 by comparing doubles bit for bit. The
 * helper evaluate sends each degree to the matching Generate method of a fresh cCurve, and
 * defaultPoints builds the control polygon. Three kinds of test use them: known values at set t
 * and scales, exact end points at t = 0 and t = 1 with irregular coordinates, and t outside [0,
 * 1], which must extrapolate rather than clamp.
 */
#include "model/cCurve.h"

#include <QTest>

#include <bit>
#include <cmath>

// Evaluation results must match to the last bit, so doubles are compared by their bits.
namespace {
// Seventeen significant digits are enough for any two different doubles to print differently, so a
// failure message shows the mismatch.
QString show(double d)
{
    return QString::number(d, 'g', 17);
}
} // namespace

// Comparing bit patterns is stricter than ==, which treats -0.0 and 0.0 as equal and NaN as
// unequal to itself. Both sides are converted to double first, so integer or float expressions are
// compared as doubles.
#define COMPARE_BITS(actual, expected)                                                             \
    QVERIFY2(std::bit_cast<quint64>(double(actual)) == std::bit_cast<quint64>(double(expected)),   \
             qPrintable(QStringLiteral("%1 != %2").arg(show(actual), show(expected))))

class TestBezier : public QObject
{
    Q_OBJECT

    // Evaluates the curve of the given degree (2..5) through (p0..pn) at t.
    static void evaluate(int degree, double t, const QList<QPointF> &p, double &x, double &y)
    {
        // A fresh curve is made for every call. A degree outside 2..5 matches no case and leaves x
        // and y as they were.
        cCurve c;
        switch (degree) {
        case 2:
            c.GenerateQuadraticCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(),
                                     p[2].y());
            break;
        case 3:
            c.GenerateCubicCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(),
                                 p[2].y(), p[3].x(), p[3].y());
            break;
        case 4:
            c.GenerateQuarticCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(),
                                   p[2].y(), p[3].x(), p[3].y(), p[4].x(), p[4].y());
            break;
        case 5:
            c.GenerateQuinticCurve(x, y, t, p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(),
                                   p[2].y(), p[3].x(), p[3].y(), p[4].x(), p[4].y(), p[5].x(),
                                   p[5].y());
            break;
        }
    }

    // Start (0,0), the first degree-1 default control points scaled by s, end (s,s).
    static QList<QPointF> defaultPoints(int degree, double s)
    {
        // Degree d takes the first d-1 of these points. For example, degree 3 at scale 1 gives
        // (0,0), (0.2,0.5), (0.4,0.5), (1,1).
        const QList<QPointF> inner = {{0.2, 0.5}, {0.4, 0.5}, {0.6, 0.5}, {0.8, 0.5}};
        QList<QPointF> p = {{0, 0}};
        for (int i = 0; i < degree - 1; ++i)
            p.append(QPointF(inner[i].x() * s, inner[i].y() * s));
        p.append(QPointF(s, s));
        return p;
    }

private slots:
    void knownValues_data()
    {
        QTest::addColumn<int>("degree");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");

        // At t = 0.5 the quadratic weights are 1/4, 1/2, 1/4, so x = 0.5·0.2 + 0.25·1 = 0.35 and y
        // = 0.5·0.5 + 0.25 = 0.5.
        QTest::newRow("quadratic 0.5") << 2 << 1.0 << 0.5 << 0.35 << 0.5;
        // With weights 1/8, 3/8, 3/8, 1/8, x is 0.35 in exact arithmetic. The expected value is
        // one ulp above it, which pins the evaluator's rounding.
        QTest::newRow("cubic 0.5, the double just above 0.35")
            << 3 << 1.0 << 0.5 << std::nextafter(0.35, 1.0) << 0.5;
        // With weights 1, 4, 6, 4, 1 over 16: x = 0.05 + 0.15 + 0.15 + 0.0625 = 0.4125.
        QTest::newRow("quartic 0.5") << 4 << 1.0 << 0.5 << 0.4125 << 0.5;
        QTest::newRow("quintic 0.5") << 5 << 1.0 << 0.5 << 0.5 << 0.5;
        // The quintic's x controls are evenly spaced from 0 to 1, so x equals t. Only y shows the
        // curve's shape.
        QTest::newRow("quintic 0.25") << 5 << 1.0 << 0.25 << 0.25 << 0.3818359375;
        QTest::newRow("quintic 0.75") << 5 << 1.0 << 0.75 << 0.75 << 0.6181640625;
        // The scaled rows expect the unit results times 100, exactly to the bit.
        QTest::newRow("quadratic x100") << 2 << 100.0 << 0.5 << 35.0 << 50.0;
        QTest::newRow("cubic x100") << 3 << 100.0 << 0.5 << 35.0 << 50.0;
        QTest::newRow("quartic x100") << 4 << 100.0 << 0.5 << 41.25 << 50.0;
        QTest::newRow("quintic x100") << 5 << 100.0 << 0.5 << 50.0 << 50.0;
    }

    void knownValues()
    {
        QFETCH(int, degree);
        QFETCH(double, scale);
        QFETCH(double, t);
        QFETCH(double, x);
        QFETCH(double, y);
        // The outputs start at -7 so that an evaluation which never writes them cannot pass by
        // accident.
        double ax = -7, ay = -7;
        evaluate(degree, t, defaultPoints(degree, scale), ax, ay);
        COMPARE_BITS(ax, x);
        COMPARE_BITS(ay, y);
    }

    void endsAreExact_data()
    {
        QTest::addColumn<int>("degree");
        for (int d = 2; d <= 5; ++d)
            QTest::newRow(qPrintable(QStringLiteral("degree %1").arg(d))) << d;
    }

    void endsAreExact()
    {
        QFETCH(int, degree);
        // Awkward coordinates, so an exact end is not an accident of round numbers.
        QList<QPointF> p = {{0.1, -0.3}};
        for (int i = 1; i < degree; ++i)
            p.append(QPointF(0.37 * i, 1.3 - 0.21 * i));
        p.append(QPointF(0.97, 1.13));
        // At t = 0 every weight but the first is zero, and at t = 1 every weight but the last.
        double x = 0, y = 0;
        evaluate(degree, 0.0, p, x, y);
        COMPARE_BITS(x, 0.1);
        COMPARE_BITS(y, -0.3);
        evaluate(degree, 1.0, p, x, y);
        COMPARE_BITS(x, 0.97);
        COMPARE_BITS(y, 1.13);
    }

    void tIsNotClamped()
    {
        // A straight line through evenly spaced points extrapolates linearly.
        double x = 0, y = 0;
        // Control points evenly spaced on a line make B(t) = t for every t, so t = 2 landing on
        // (2,2) shows t is not clamped to 1.
        evaluate(2, 2.0, {{0, 0}, {0.5, 0.5}, {1, 1}}, x, y);
        COMPARE_BITS(x, 2.0);
        COMPARE_BITS(y, 2.0);
        evaluate(5, -1.0, {{0, 0}, {0.2, 0.2}, {0.4, 0.4}, {0.6, 0.6}, {0.8, 0.8}, {1, 1}}, x, y);
        // Only x is checked here, and within a tolerance rather than by bits.
        QVERIFY(std::fabs(x + 1.0) < 1e-12);
    }
};

QTEST_GUILESS_MAIN(TestBezier)
#include "tst_bezier.moc"
