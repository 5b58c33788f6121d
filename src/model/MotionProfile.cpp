#include "model/MotionProfile.h"

#include <cmath>

namespace {

// Ends a run on the error path: the code stays in the profile for the velocity graph.
std::nullopt_t Fail(MotionProfile &profile, CalculationError code)
{
    profile.error = code;
    return std::nullopt;
}

} // namespace

std::optional<ProfileReport> CalculateMotionProfile(MotionProfile &profile, double acel,
                                                    double velocity, double decel, double distance,
                                                    qsizetype maxRecords)
{
    profile.output.clear();
    profile.error = CalculationError::None;

    if (acel <= 0)
        return Fail(profile, CalculationError::AcelNotPositive);
    if (decel <= 0)
        return Fail(profile, CalculationError::DecelNotPositive);
    if (velocity <= 0)
        return Fail(profile, CalculationError::VelocityNotPositive);

    // The deceleration ramp is built backwards from the end of the move. It is kept here in the
    // order of its making, (0, 0, distance) first, and read from its far end below, which gives
    // the same records as inserting each at the front without the quadratic cost.
    QList<AutomationInterval> decelRamp;

    // Values from outside (a curve file, a NaN or an infinity among them) can otherwise keep a
    // loop from ever ending; the bound makes that a failed calculation.
    const auto tooMany = [&] { return profile.output.size() + decelRamp.size() >= maxRecords; };
    const auto tooManySteps = [&] {
        profile.output = {}; // give the memory back rather than keep a useless partial profile
        return Fail(profile, CalculationError::TooManySteps);
    };

    profile.output.append(AutomationInterval(0, 0, 0));

    // Acceleration: a step that would pass the velocity is not taken, one that reaches it is.
    double t = 0;
    double v = 0;
    double d = 0;
    for (;;) {
        const double next = v + acel;
        if (next > velocity)
            break;
        // The distance only grows: a ramp already past the move's distance can only end in
        // "Too much Acel", so a tiny acceleration gets that message rather than the bound's.
        if (tooMany())
            return d > distance ? Fail(profile, CalculationError::TooMuchAcel) : tooManySteps();
        t = t + 1;
        d = d + next;
        profile.output.append(AutomationInterval(t, next, d));
        v = next;
    }
    profile.endAcelT = t;
    profile.endAcelV = v;

    if (d > distance)
        return Fail(profile, CalculationError::TooMuchAcel);

    // Deceleration, from the end of the move backwards; b is where it has to begin.
    decelRamp.append(AutomationInterval(0, 0, distance));
    double k = 0;
    double s = 0;
    double b = distance;
    for (;;) {
        const double next = s + decel;
        if (next > velocity)
            break;
        if (tooMany()) // b only falls: settled as for the acceleration
            return b < 0 ? Fail(profile, CalculationError::TooMuchDecel) : tooManySteps();
        k = k + 1;
        b = b - next;
        decelRamp.append(AutomationInterval(k, next, b));
        s = next;
    }

    if (b < 0)
        return Fail(profile, CalculationError::TooMuchDecel);
    if (d > b)
        return Fail(profile, CalculationError::AcelDecelOverlap);

    // Cruise in whole steps; what is left short of b, a last whole step included, becomes one
    // fractional step.
    while (d + velocity < b) {
        if (tooMany())
            return tooManySteps();
        t = t + 1;
        d = d + velocity;
        profile.output.append(AutomationInterval(t, velocity, d));
    }
    double cruiseEnd = t;
    if (b > d) {
        if (tooMany())
            return tooManySteps();
        cruiseEnd = t + (b - d) / velocity;
        profile.output.append(AutomationInterval(cruiseEnd, velocity, d + (b - d)));
    }
    profile.endTravelT = cruiseEnd;
    profile.endTravelV = velocity;

    // K deceleration steps follow the cruise one step apart: the record made by step K - j gets
    // time cruiseEnd + j. The record of step K itself is where the cruise ends and is dropped.
    const qsizetype steps = decelRamp.size() - 1;
    const double totalTime = cruiseEnd + double(steps);
    if (totalTime == 0)
        return Fail(profile, CalculationError::ZeroTotalTime);

    for (qsizetype j = 1; j <= steps; ++j) {
        AutomationInterval r = decelRamp.at(steps - j);
        r.time = cruiseEnd + double(j);
        profile.output.append(r);
    }

    const AutomationInterval &last = profile.output.constLast();
    profile.endDecelT = last.time;
    profile.endDecelV = last.velocity;

    // Corner points: the first record, the last two, and every record whose velocity differs
    // from both neighbours'.
    ProfileReport report;
    const QList<AutomationInterval> &out = profile.output;
    const qsizetype n = out.size() - 1;
    for (qsizetype i = 0; i <= n; ++i) {
        const bool corner = i == 0 || i >= n - 1
            || (out[i].velocity != out[i - 1].velocity && out[i].velocity != out[i + 1].velocity);
        if (corner)
            report.points.append(Point(out[i].time / totalTime, out[i].distance / distance, -1));
    }
    report.acelEnd = profile.endAcelT / profile.endDecelT;
    report.travelEnd = profile.endTravelT / profile.endDecelT;
    report.decelEnd = 1.0;
    report.totalTime = totalTime;
    return report;
}
