#pragma once
// cCurve: the record of one response curve.
//
// Kind: ControlPoints 1..4 is a Bezier curve of degree 2..5 from (0,0) to (1,1) through the first
// ControlPoints control points; 0 is an automation curve, whose shape is pointArray.
//
// Ownership and sharing:
// - controlPoint always holds four points A..D (ids 0..3) whatever the kind, in a fixed array that
//   is never resized or replaced. The points are shared by reference: the editor keeps the curve's
//   own std::shared_ptr<Point> while dragging and writes X/Y into it in place, and reading JSON
//   writes into the existing objects. A typed point replaces the object at its index
//   (controlPoint[i] = std::make_shared<Point>(x, y, i)); holders of the old object keep it.
// - pointArray holds Points by value; it is rebuilt whole by CalculatePointArray, or assigned whole
//   from the automation panel's points.
// - A curve is not copyable (a copy would share the control points); curves themselves are held by
//   std::shared_ptr where several holders need one. Duplicates go through AsJSON.
//
// Arithmetic follows a fixed order of operations so results match to the bit; the build uses
// -ffp-contract=off for that reason.

#include "model/Json.h"
#include "model/MotionProfile.h"
#include "model/Point.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class cCurve
{
public:
    // Defaults, then the units from the preference store ("UnitsTime", "UnitsDistance") when the
    // application's store exists and holds known codes; otherwise the curve keeps "in" and "s".
    cCurve();
    virtual ~cCurve();

    cCurve(const cCurve &) = delete;
    cCurve &operator=(const cCurve &) = delete;

    // The most Bezier steps (resolution * oversampling) GetRawCurveData takes: a million samples
    // take a few milliseconds, and the program samples 1000 and 2550. More would let a caller's
    // numbers run for minutes and fill memory with points.
    static constexpr qint64 MaxSampleSteps = 1000000;

    // The unit codes a curve can carry: labels only, values are never converted between them.
    static const QStringList &DistanceUnitCodes(); // mm cm in ft m pc
    static const QStringList &TimeUnitCodes();     // s m h

    qint64 id = 1;
    QString label = QStringLiteral("Untitled Curve");
    double autoAcel = 0;
    double autoDecel = 0;
    double autoDistance = 0;
    double autoVelocity = 0;
    std::array<std::shared_ptr<Point>, 4> controlPoint;
    qint64 ControlPoints = 1;
    double timeAcel = 0;
    double timeDecel = 0;
    double timeTravel = 0;
    QList<Point> pointArray;
    QString unitsDistance = QStringLiteral("in");
    QString unitsTime = QStringLiteral("s");

    // Bezier evaluation in Bernstein form. Each writes the point at t into x and y, from the
    // defining points start..end; t is not clamped. They read no field of the curve.
    virtual void GenerateCubicCurve(double &x, double &y, double t, double p0x, double p0y,
                                    double p1x, double p1y, double p2x, double p2y, double p3x,
                                    double p3y) const;
    virtual void GenerateQuadraticCurve(double &x, double &y, double t, double p0x, double p0y,
                                        double p1x, double p1y, double p2x, double p2y) const;
    virtual void GenerateQuarticCurve(double &x, double &y, double t, double p0x, double p0y,
                                      double p1x, double p1y, double p2x, double p2y, double p3x,
                                      double p3y, double p4x, double p4y) const;
    // Whole input/output levels 0..resolution, sorted by X, one point per X, ids -1.
    // Bezier kinds take resolution * oversampling + 1 samples; a product below 0, or above
    // MaxSampleSteps, gives an empty list. The automation kind samples pointArray. The curve is
    // not changed. Each sample is bit for bit the evaluator's point at its t (Sampling.cpp).
    virtual QList<Point> GetRawCurveData(qint64 resolution, qint64 oversampling) const;
    // Rebuilds pointArray from autoAcel, autoVelocity, autoDecel and autoDistance with the motion
    // profile calculation the automation panel uses (model/MotionProfile.h): its corner points,
    // or the straight line [(0,0), (1,1)] when the calculation fails (no valid profile, more
    // records than the step bound, no time). It shows and reports nothing.
    virtual void CalculatePointArray();
    virtual void GenerateQuinticCurve(double &x, double &y, double t, double p0x, double p0y,
                                      double p1x, double p1y, double p2x, double p2y, double p3x,
                                      double p3y, double p4x, double p4y, double p5x,
                                      double p5y) const;
    // Reads a single-curve object into this curve in place; true when the reading reached its
    // end. A value that is not an object counts as absent: false, nothing changed. On a failure
    // the fields read so far keep their new values.
    virtual bool CreateFromJSON(const QJsonValue &j);
    bool CreateFromJSON(const Json::Object &j);

    // 1 when a.X > b.X, -1 when a.X < b.X, else 0.
    int SortPointByX(const Point &a, const Point &b) const;

    // A fresh single-curve object ("object", "version", "id", "label", "data"); write it as text
    // with Json::write (indented).
    Json::Object AsJSON() const;
    // CreateFromJSON with the result dropped.
    void setAsJSON(const QJsonValue &j);
    void setAsJSON(const Json::Object &j);
};
