#include "model/MotionProfile.h"

#include <algorithm>
#include <cmath>

namespace {

using E = CalculationError;

// Where the loops put their records. RecordLists keeps them (the calculation); RecordCounter
// only counts them (the forecast's exact fallback). Both go through the same loops, so they count
// the same records with the same arithmetic.
struct RecordLists
{
    QList<AutomationInterval> &output;
    // The deceleration ramp is built backwards from the end of the move. It is kept in the order
    // of its making, (0, 0, distance) first, and read from its far end afterwards, which gives the
    // same records as inserting each at the front without the quadratic cost.
    QList<AutomationInterval> ramp;

    qsizetype size() const { return output.size() + ramp.size(); }
    void record(double t, double v, double d) { output.append(AutomationInterval(t, v, d)); }
    void rampRecord(double k, double s, double b) { ramp.append(AutomationInterval(k, s, b)); }
};

struct RecordCounter
{
    qsizetype count = 0;

    qsizetype size() const { return count; }
    void record(double, double, double) { ++count; }
    void rampRecord(double, double, double) { ++count; }
};

struct LoopResult
{
    E error = E::None;
    bool atBound = false; // the records reached the bound
    double acelT = 0;     // set once the acceleration ramp is done
    double acelV = 0;
    double cruiseEnd = 0; // set on success
};

// The three loops of the calculation: acceleration, deceleration (backwards from the end) and
// cruise, with the checks between them and the bound on the records. Values from outside can ask
// for billions of records; the bound makes that a failure.
template <typename Records>
LoopResult RunLoops(Records &r, double acel, double velocity, double decel, double distance,
                    qsizetype maxRecords)
{
    LoopResult result;
    const auto stop = [&](E code, bool atBound) {
        result.error = code;
        result.atBound = atBound;
        return result;
    };

    r.record(0, 0, 0);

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
        if (r.size() >= maxRecords)
            return stop(d > distance ? E::TooMuchAcel : E::TooManySteps, true);
        t = t + 1;
        d = d + next;
        r.record(t, next, d);
        v = next;
    }
    result.acelT = t;
    result.acelV = v;
    if (d > distance)
        return stop(E::TooMuchAcel, false);

    // Deceleration, from the end of the move backwards; b is where it has to begin.
    r.rampRecord(0, 0, distance);
    double k = 0;
    double s = 0;
    double b = distance;
    for (;;) {
        const double next = s + decel;
        if (next > velocity)
            break;
        if (r.size() >= maxRecords) // b only falls: settled as for the acceleration
            return stop(b < 0 ? E::TooMuchDecel : E::TooManySteps, true);
        k = k + 1;
        b = b - next;
        r.rampRecord(k, next, b);
        s = next;
    }
    if (b < 0)
        return stop(E::TooMuchDecel, false);
    if (d > b)
        return stop(E::AcelDecelOverlap, false);

    // Cruise in whole steps; what is left short of b, a last whole step included, becomes one
    // fractional step.
    while (d + velocity < b) {
        if (r.size() >= maxRecords)
            return stop(E::TooManySteps, true);
        t = t + 1;
        d = d + velocity;
        r.record(t, velocity, d);
    }
    double cruiseEnd = t;
    if (b > d) {
        if (r.size() >= maxRecords)
            return stop(E::TooManySteps, true);
        cruiseEnd = t + (b - d) / velocity;
        r.record(cruiseEnd, velocity, d + (b - d));
    }
    result.cruiseEnd = cruiseEnd;
    return result;
}

std::nullopt_t Fail(MotionProfile &profile, E code)
{
    profile.error = code;
    return std::nullopt;
}

// A failure at the step bound: no record is kept (the memory goes back at once), and the end
// values stay as they were, however the bound was found.
std::nullopt_t FailAtBound(MotionProfile &profile, E code)
{
    profile.output = {};
    return Fail(profile, code);
}

// The panel's fields read text that is not a finite number as 0; so does the calculation.
double Usable(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// The forecast reasons about the loops' running sums with this relative margin. After n additions
// of positive terms a sum is off by at most about n * 2^-53 of itself, plus the error of the terms
// (the ramps' velocities are running sums themselves); for n up to kForecastSteps that is below
// 2^-30, and the margin leaves room for the few roundings of the estimates themselves.
constexpr double kMargin = 1e-8;
constexpr qsizetype kForecastSteps = qsizetype(1) << 22;

} // namespace

StepBoundForecast ForecastStepBound(double A, double V, double Dc, double D, qsizetype maxRecords)
{
    using F = StepBoundForecast;
    const F unsure{F::Unsure, E::None};
    const F within{F::Within, E::None};
    const auto reached = [](E code) { return F{F::Reached, code}; };
    // A bound reached in a later phase only counts when no earlier phase may end the run first.
    const auto unlessStoppedBefore = [&](bool mayStopBefore, F f) {
        return mayStopBefore && f.verdict == F::Reached ? unsure : f;
    };

    if (maxRecords > kForecastSteps || !(A > 0) || !(V > 0) || !(Dc > 0) || !std::isfinite(A)
        || !std::isfinite(V) || !std::isfinite(Dc) || !std::isfinite(D))
        return unsure;

    // Counts are held as doubles (exact far beyond these sizes). A bound below 1 acts as 1: the
    // first check already fails.
    const double m = double(std::max<qsizetype>(maxRecords, 1));
    const double lo = 1 - kMargin;
    const double hi = 1 + kMargin;
    const auto ramp = [](double step, double j) { return step * (j * (j + 1) / 2); };

    // Acceleration. After j steps v is about j * A and d about A * j (j + 1) / 2. The loop checks
    // the bound before step m (with m - 1 records besides the start), which it takes only when
    // the velocity after it is still within V.
    const double jA = m - 1;
    const double vCheck = (jA + 1) * A;
    if (vCheck * hi <= V) {
        const double dAt = ramp(A, jA);
        if (dAt * lo > D)
            return reached(E::TooMuchAcel);
        if (dAt * hi <= D)
            return reached(E::TooManySteps);
        return unsure;
    }
    if (!(vCheck * lo > V))
        return unsure;
    // The acceleration steps Na lie in [naLo, naHi], all below m, and d in [dLo, dHi].
    const double qA = V / A;
    const double naLo = std::max(0.0, std::floor(qA * (1 - 2 * kMargin)));
    const double naHi = std::min(jA, std::floor(qA * (1 + 2 * kMargin)));
    const double dLo = ramp(A, naLo) * lo;
    const double dHi = ramp(A, naHi) * hi;
    if (dLo > D)
        return within; // "Too much Acel" before any bound
    const bool mayStopAtAcel = !(dHi <= D);

    // Deceleration. After j steps b is about D - Dc * j (j + 1) / 2, off by at most the margin of
    // |D| and of what was taken off. The loop checks the bound before step jE + 1, where
    // jE = m - 2 - Na (the start, Na records and the ramp's first record are there already).
    const auto bLoAfter = [&](double j) {
        const double taken = ramp(Dc, j);
        return D - taken - kMargin * (std::fabs(D) + taken);
    };
    const auto bHiAfter = [&](double j) {
        const double taken = ramp(Dc, j);
        return D - taken + kMargin * (std::fabs(D) + taken);
    };
    const double jEmin = std::max(0.0, m - 2 - naHi);
    const double jEmax = std::max(0.0, m - 2 - naLo);
    if ((jEmax + 1) * Dc * hi <= V) {
        const double bHi = bHiAfter(jEmin);
        const double bLo = bLoAfter(jEmax);
        if (bHi < 0)
            return unlessStoppedBefore(mayStopAtAcel, reached(E::TooMuchDecel));
        if (bLo >= 0)
            return unlessStoppedBefore(mayStopAtAcel, reached(E::TooManySteps));
        return unsure;
    }
    if (!((jEmin + 1) * Dc * lo > V))
        return unsure;
    const double qE = V / Dc;
    const double kLo = std::max(0.0, std::floor(qE * (1 - 2 * kMargin)));
    const double kHi = std::min(jEmin, std::floor(qE * (1 + 2 * kMargin)));
    const double bLo = bLoAfter(kHi);
    const double bHi = bHiAfter(kLo);
    if (bHi < 0 || dLo > bHi)
        return within; // "Too much Decel" or the overlap (or an earlier failure) before any bound
    const bool mayStopAtDecel = mayStopAtAcel || !(bLo >= 0) || !(dHi <= bLo);

    // Cruise: d grows by V a step from the end of the acceleration, and the loop takes step j + 1
    // while d + V stays below b. It checks the bound before step jC + 1, jC = m - 2 - Na - K.
    const double jCmax = std::max(0.0, m - 2 - naLo - kLo);
    if ((dHi + (jCmax + 1) * V) * hi < bLo)
        return unlessStoppedBefore(mayStopAtDecel, reached(E::TooManySteps));
    // Otherwise the cruise takes fewer than jStar whole steps, jStar being a count after which d
    // is surely at or past b; with the fractional step the records stay below the bound when
    // Na + K + jStar + 1 < m.
    double jStar = std::max(1.0, std::ceil((bHi * hi / lo - dLo) / V) + 1);
    if (!((dLo + jStar * V) * lo >= bHi))
        return unsure;
    if (naHi + kHi + jStar + 1 < m)
        return within;
    return unsure;
}

std::optional<ProfileReport> CalculateMotionProfile(MotionProfile &profile, double acel,
                                                    double velocity, double decel, double distance,
                                                    qsizetype maxRecords, StepBoundCheck check)
{
    acel = Usable(acel);
    velocity = Usable(velocity);
    decel = Usable(decel);
    distance = Usable(distance);

    profile.output.clear();
    profile.error = E::None;

    if (acel <= 0)
        return Fail(profile, E::AcelNotPositive);
    if (decel <= 0)
        return Fail(profile, E::DecelNotPositive);
    if (velocity <= 0)
        return Fail(profile, E::VelocityNotPositive);

    // A run that reaches the bound takes as long as a million records take to build, at every
    // keystroke in the panel; decided beforehand, it fails at once.
    if (check == StepBoundCheck::Forecast) {
        StepBoundForecast forecast = ForecastStepBound(acel, velocity, decel, distance, maxRecords);
        if (forecast.verdict == StepBoundForecast::Unsure && maxRecords <= kForecastSteps) {
            RecordCounter counter;
            const LoopResult dry = RunLoops(counter, acel, velocity, decel, distance, maxRecords);
            forecast = {dry.atBound ? StepBoundForecast::Reached : StepBoundForecast::Within,
                        dry.error};
        }
        if (forecast.verdict == StepBoundForecast::Reached)
            return FailAtBound(profile, forecast.error);
    }

    RecordLists lists{profile.output, {}};
    const LoopResult loops = RunLoops(lists, acel, velocity, decel, distance, maxRecords);
    if (loops.atBound)
        return FailAtBound(profile, loops.error);
    profile.endAcelT = loops.acelT;
    profile.endAcelV = loops.acelV;
    if (loops.error != E::None)
        return Fail(profile, loops.error);

    const double cruiseEnd = loops.cruiseEnd;
    profile.endTravelT = cruiseEnd;
    profile.endTravelV = velocity;

    // K deceleration steps follow the cruise one step apart: the record made by step K - j gets
    // time cruiseEnd + j. The record of step K itself is where the cruise ends and is dropped.
    const QList<AutomationInterval> &decelRamp = lists.ramp;
    const qsizetype steps = decelRamp.size() - 1;
    const double totalTime = cruiseEnd + double(steps);
    if (totalTime == 0)
        return Fail(profile, E::ZeroTotalTime);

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
