// The curve's own point array. The profiles themselves (records, points, every failure, the step
// bound) are the motion profile's table in tst_motionprofile; that the curve and the automation
// panel give the same points for the same values is checked with the panel, in
// tst_automationtrack. Here: what the curve does with the calculation's result.

#include "model/cCurve.h"

#include <QTest>

#include <limits>

class TestAutomation : public QObject
{
    Q_OBJECT

    static void setValues(cCurve &c, double acel, double velocity, double decel, double distance)
    {
        c.autoAcel = acel;
        c.autoVelocity = velocity;
        c.autoDecel = decel;
        c.autoDistance = distance;
    }

private slots:
    void replacesThePointArrayOnly()
    {
        cCurve c;
        c.ControlPoints = 3; // not looked at
        c.timeAcel = 0.25;
        c.timeTravel = 0.5;
        c.timeDecel = 1;
        c.controlPoint[1]->X = 0.7;
        c.pointArray = {Point(0.5, 0.25, -1), Point(0.75, 0.5, -1), Point(0.9, 0.7, -1)};

        // The worked example: the panel's initial values, total time 23.
        setValues(c, 6, 24, 6, 480);
        c.CalculatePointArray();
        const QList<Point> corners = {Point(0, 0, -1),
                                      Point(1.0 / 23, 0.0125, -1),
                                      Point(2.0 / 23, 0.0375, -1),
                                      Point(3.0 / 23, 0.075, -1),
                                      Point(20.0 / 23, 0.925, -1),
                                      Point(21.0 / 23, 0.9625, -1),
                                      Point(22.0 / 23, 0.9875, -1),
                                      Point(1, 1, -1)};
        QCOMPARE(c.pointArray, corners);

        // No profile: the straight line replaces the corners, whatever the reason.
        const QList<Point> line = {Point(0, 0, -1), Point(1, 1, -1)};
        setValues(c, 6, 24, 6, 100); // the ramps overlap
        c.CalculatePointArray();
        QCOMPARE(c.pointArray, line);
        c.pointArray = corners;
        setValues(c, 6, std::numeric_limits<double>::quiet_NaN(), 6, 480);
        c.CalculatePointArray();
        QCOMPARE(c.pointArray, line);
        c.pointArray = corners;
        setValues(c, 0.00000001, 0.00000001, 0.00000001, 99999); // past the step bound
        c.CalculatePointArray();
        QCOMPARE(c.pointArray, line);

        // Nothing else of the curve is the calculation's business.
        QCOMPARE(c.ControlPoints, qint64(3));
        QCOMPARE(c.timeAcel, 0.25);
        QCOMPARE(c.timeTravel, 0.5);
        QCOMPARE(c.timeDecel, 1.0);
        QCOMPARE(c.controlPoint[1]->X, 0.7);
        QCOMPARE(c.autoDistance, 99999.0);
    }
};

QTEST_GUILESS_MAIN(TestAutomation)
#include "tst_automation.moc"
