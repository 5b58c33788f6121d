#pragma once
// The motion profile: a move from rest over a distance as whole time steps of acceleration, a
// cruise at constant velocity and deceleration, worked out from four numbers. This is the one
// calculation behind both the automation panel (which shows its errors, total time and velocity
// graph) and the curve's own point array (cCurve::CalculatePointArray, which keeps only the
// points). The panel calls CalculateMotionProfile, the curve CalculateProfilePoints: the same
// loops with the same arithmetic, so they agree to the bit for every four values.
//
// One step is one unit of the curve's time unit; velocity is distance per step, acceleration and
// deceleration are velocity gained or lost per step. The numbers are used as typed, except that a
// value that is not a finite number counts as 0, as the panel's fields read such text: a curve
// file or a program value holding NaN or an infinity then gives the same result in the curve and
// in the panel that loads that curve.
//
// Checks, in this order: acceleration, deceleration, velocity above 0; the acceleration ramp
// within the distance; the deceleration ramp within the distance; the two ramps apart; the step
// bound (below) wherever the records would pass it; a total time above 0.

#include "model/Point.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// Outcome of a calculation, stored as a 64-bit integer; the velocity graph names each value.
enum class CalculationError : qint64 {
    None = 0,
    AcelNotPositive = 1,
    VelocityNotPositive = 2,
    DecelNotPositive = 3,
    TooMuchAcel = 4,
    TooMuchDecel = 5,
    AcelDecelOverlap = 6,
    // The profile would need more records than the step bound (a tiny acceleration or velocity
    // against a large velocity or distance asks for billions).
    TooManySteps = 7,
    // Everything passed but the move takes no time (distance 0 with both ramps stepless): the
    // points would divide 0 by 0.
    ZeroTotalTime = 8,
};

// The step bound: more records than this (profile and deceleration ramp together, counted as the
// loops add them) fail the calculation instead of running for minutes and exhausting memory. A
// million records are far beyond any move a console curve can show.
inline constexpr qsizetype kMaxProfileRecords = 1000000;

// What a calculation leaves behind for the velocity graph. A failed run keeps the end values that
// it did not reach from the run before (0 before any run).
struct MotionProfile
{
    QList<AutomationInterval> output; // the whole profile in time order
    CalculationError error = CalculationError::None;
    double endAcelT = 0;   // time at which the acceleration ramp ends
    double endTravelT = 0; // time at which the cruise ends
    double endDecelT = 0;  // time of the last record: the total time
    double endAcelV = 0;   // velocity at the end of the acceleration ramp
    double endDecelV = 0;  // velocity of the last record
    double endTravelV = 0; // velocity of the cruise
};

// What a successful calculation reports.
struct ProfileReport
{
    QList<Point> points;  // corner points, X time / total time, Y distance / distance; ids -1
    double acelEnd = 0;   // endAcelT / endDecelT
    double travelEnd = 0; // endTravelT / endDecelT
    double decelEnd = 1.0;
    double totalTime = 0;
};

// How a calculation finds out that its records would pass the bound. Forecast (what the program
// uses) decides it from the four values before any loop runs, and a calculation that would pass
// the bound fails at once; InLoops lets the loops count their records and stop at the bound. Both
// give the same outcome; the second exists so that the tests can hold the two against each other.
enum class StepBoundCheck { Forecast, InLoops };

// Runs one calculation over `profile` in place: empties output, sets error, and on success fills
// output and the six end values. Returns the report on success, nothing on failure (the code is in
// profile.error). After a failure that a ramp or the overlap decides, output holds the start and
// the acceleration records and endAcelT and endAcelV are set; after a failure at the step bound
// (TooManySteps, or the ramp's own failure where a ramp reaches the bound) output is empty and the
// end values stay as they were.
std::optional<ProfileReport>
CalculateMotionProfile(MotionProfile &profile, double acel, double velocity, double decel,
                       double distance, qsizetype maxRecords = kMaxProfileRecords,
                       StepBoundCheck check = StepBoundCheck::Forecast);

// The same calculation for a caller that wants only the report, as the curve's point array does.
// The loops run with the same arithmetic but keep only the records that become points: a profile
// near the step bound costs about a millisecond instead of building a million records (its points
// are still as many as it has corners: every step of a ramp is one). The result, profile.error
// and the six end values are to the bit what CalculateMotionProfile gives for the same arguments,
// failures included; profile.output is left empty.
std::optional<ProfileReport>
CalculateProfilePoints(MotionProfile &profile, double acel, double velocity, double decel,
                       double distance, qsizetype maxRecords = kMaxProfileRecords,
                       StepBoundCheck check = StepBoundCheck::Forecast);

// The forecast on its own, for values that pass the three checks of sign (finite, above 0;
// distance finite). Reached: the loops would reach maxRecords, and `error` is the code they would
// then report. Within: they would not. Unsure: the records would end within a few of the bound
// (or a relative 1e-8 of it), where rounding in the loops' sums decides, or the bound is above
// 2^22; the calculation then runs the loops' arithmetic once without keeping records (about a
// millisecond at the default bound).
struct StepBoundForecast
{
    enum Verdict { Within, Reached, Unsure } verdict = Unsure;
    CalculationError error = CalculationError::None;
};
StepBoundForecast ForecastStepBound(double acel, double velocity, double decel, double distance,
                                    qsizetype maxRecords);
