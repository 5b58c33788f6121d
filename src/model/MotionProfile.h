#pragma once
// The automation panel's motion profile: a move from rest over a distance as whole time steps of
// acceleration, a cruise at constant velocity and deceleration, worked out from four numbers.
//
// One step is one unit of the curve's time unit; velocity is distance per step, acceleration and
// deceleration are velocity gained or lost per step. The numbers are used as typed.
//
// The calculation is kept apart from the panel's widgets so that the profiles can be checked as
// data; the panel reads its fields, runs it and raises its events from what it returns.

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
    // The profile would need more records than kMaxProfileRecords (a tiny acceleration or
    // velocity against a large velocity or distance asks for billions).
    TooManySteps = 7,
    // Everything passed but the move takes no time (distance 0 with both ramps stepless): the
    // points would divide 0 by 0.
    ZeroTotalTime = 8,
};

// More records than this (profile and deceleration ramp together) fail the calculation with
// CalculationError::TooManySteps instead of running for minutes and exhausting memory. A million
// records take a few milliseconds, far beyond any move a console curve can show.
inline constexpr qsizetype kMaxProfileRecords = 1000000;

// What a calculation leaves behind for the velocity graph. A failed run keeps the end values
// that it did not reach from the run before (0 before any run).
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

// Runs one calculation over `profile` in place: empties output, sets error, and on success fills
// output and the six end values. Returns the report on success, nothing on failure (the code is
// in profile.error).
std::optional<ProfileReport> CalculateMotionProfile(MotionProfile &profile, double acel,
                                                    double velocity, double decel, double distance,
                                                    qsizetype maxRecords = kMaxProfileRecords);
