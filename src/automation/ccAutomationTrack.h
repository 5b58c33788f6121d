#pragma once
// ccAutomationTrack: the sidebar panel of the automation curve kind. The user types an
// acceleration, a velocity, a deceleration and a distance; after every change the panel builds
// the motion profile, shows its total time and its velocity graph (or a message naming what is
// wrong), and reports the profile's corner points, phase ends and the four values through
// PointArrayUpdated and VelocityValuesUpdated, in that order and synchronously.
//
// The panel never calls the application object and never writes a curve: its owner stores what
// the signals carry. The owner connects both signals and then calls Event_Open() once, which runs
// the first calculation; UpdateFromCurve() loads a curve's four values and calculates once.
//
// The result properties (output, error and the six end values) are inherited from MotionProfile
// and written only by the calculation.

#include "model/MotionProfile.h"
#include "model/Point.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPainter;
class cCurve;
class VelocityGraphCanvas;

class ccAutomationTrack : public QWidget, public MotionProfile
{
    Q_OBJECT

public:
    using CalculationError = ::CalculationError;

    // Seeds LamePoints and builds the panel's face (150 x 250, eighteen controls). Runs no
    // calculation and raises nothing.
    explicit ccAutomationTrack(QWidget *parent = nullptr);
    ~ccAutomationTrack() override;

    // A number that nothing reads.
    qint64 id = -1;
    // The straight line (0, 0), (1, 1) reported after a failed calculation; reported as a copy,
    // so receivers cannot change it.
    QList<Point> LamePoints;
    // While true, a change of an input field's text starts no calculation.
    bool disableCalculation = false;

    // The panel's open handling: allows calculation again and calculates once.
    void Event_Open();
    // The one calculation: reads the four fields, writes tfTime, redraws the graph and raises
    // PointArrayUpdated, then VelocityValuesUpdated. A change of a field while one of the four
    // holds a number only begun ("-", ".", see IsIncompleteNumber) starts none: that is no value.
    void RecalculatePointArray();
    // A field that holds a number only begun shows its last number again, calculating nothing; it
    // happens by itself when the edit of a field ends (see EditFocus).
    void DropIncompleteText();
    // Writes the curve's autoAcel, autoVelocity, autoDecel and autoDistance into the four fields
    // (each emptied first) without calculating, then calculates once. A null curve does nothing.
    void UpdateFromCurve(const cCurve *curve);

    // The child controls, by the names they are registered under.
    QLabel *lTitle() const { return m_lTitle; }
    QLabel *lVel() const { return m_lVel; }
    QLineEdit *tfAcel() const { return m_tfAcel; }
    QLineEdit *tfVelocity() const { return m_tfVelocity; }
    QLabel *lAcel() const { return m_lAcel; }
    QLabel *lDecel() const { return m_lDecel; }
    QLineEdit *tfDecel() const { return m_tfDecel; }
    QLabel *lDist() const { return m_lDist; }
    QLabel *lTime() const { return m_lTime; }
    QLineEdit *tfTime() const { return m_tfTime; }
    QLabel *unitsAcel() const { return m_unitsAcel; }
    QLabel *unitsVelocity() const { return m_unitsVelocity; }
    QLabel *unitsDecel() const { return m_unitsDecel; }
    QLabel *unitsDistance() const { return m_unitsDistance; }
    QLabel *unitsTime() const { return m_unitsTime; }
    QLineEdit *tfDistance() const { return m_tfDistance; }
    QLabel *lTitle1() const { return m_lTitle1; }
    VelocityGraphCanvas *velocityGraph() const { return m_velocityGraph; }

signals:
    // The corner points of the normalised distance-over-time curve (both axes 0 to 1), then the
    // ends of acceleration, cruise and deceleration as fractions of the total time. After a
    // failed calculation: the points of LamePoints and 0, 0, 0.
    void PointArrayUpdated(const QList<Point> &points, double acelEnd, double travelEnd,
                           double decelEnd);
    // The acceleration, velocity, deceleration and distance as read from the fields, after a
    // failed calculation too (the point list tells a failure).
    void VelocityValuesUpdated(double acel, double velocity, double decel, double distance);

private:
    friend class VelocityGraphCanvas;

    bool inputsAreNumbers() const;

    void Layout();
    void CreateControls();
    QLabel *makeLabel(const QString &name, int left, int top, int width, const QString &text,
                      int pixelSize, bool bold, quint32 rgb);
    QLineEdit *makeField(const QString &name, int left, int top, int width, const QString &text);

    void tfAcel_TextChange();
    void tfVelocity_TextChange();
    void tfDecel_TextChange();
    void tfTime_TextChange();
    void tfDistance_TextChange();
    void velocityGraph_Paint(VelocityGraphCanvas *canvas, QPainter &painter);

    QLabel *m_lTitle = nullptr;
    QLabel *m_lVel = nullptr;
    QLineEdit *m_tfAcel = nullptr;
    QLineEdit *m_tfVelocity = nullptr;
    QLabel *m_lAcel = nullptr;
    QLabel *m_lDecel = nullptr;
    QLineEdit *m_tfDecel = nullptr;
    QLabel *m_lDist = nullptr;
    QLabel *m_lTime = nullptr;
    QLineEdit *m_tfTime = nullptr;
    QLabel *m_unitsAcel = nullptr;
    QLabel *m_unitsVelocity = nullptr;
    QLabel *m_unitsDecel = nullptr;
    QLabel *m_unitsDistance = nullptr;
    QLabel *m_unitsTime = nullptr;
    QLineEdit *m_tfDistance = nullptr;
    QLabel *m_lTitle1 = nullptr;
    VelocityGraphCanvas *m_velocityGraph = nullptr;
};

// The velocity graph's canvas: its paint event goes to the panel, which draws at the canvas's
// backing scale.
class VelocityGraphCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit VelocityGraphCanvas(ccAutomationTrack *panel);

    // devicePixelRatioF(), unless a test has fixed it.
    double BackingScale() const;
    void setBackingScaleForTesting(double scale) { m_testScale = scale; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ccAutomationTrack *m_panel;
    double m_testScale = 0;
};
