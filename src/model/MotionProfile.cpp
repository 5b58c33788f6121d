#include "model/MotionProfile.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

// The points-only form's records: only those that become points are kept, through the same loops
// as RecordLists.
//
// Whether a record is a corner depends on its own velocity and its two neighbours' in the finished
// profile. That profile is the stream of record() calls followed by the ramp, the ramp read from
// its far end with its last-made record dropped. The rule looks at both neighbours alike, so the
// ramp's records are decided in the order of their making just as the others are: each record
// when the one after its successor arrives (by then its successor is surely kept). The last two of
// each stream wait for the end, where the two streams meet.
class CornerStream
{
public:
    struct Record
    {
        double time = 0;
        double velocity = 0;
        double distance = 0;
    };

    // The first `forced` records of the stream are points whatever their neighbours.
    explicit CornerStream(qsizetype forced) : m_forced(forced) { }

    // Once for each of up to a million records: inlined into the loops; the keeping, which a
    // cruise never needs, is not.
    Q_ALWAYS_INLINE void push(double t, double v, double d)
    {
        if (m_pushed >= 2) [[likely]] {
            const qsizetype position = m_pushed - 2;
            if (position < m_forced
                || (m_previous.velocity != m_before && m_previous.velocity != m_last.velocity))
                Keep(kept, m_previous.time, m_previous.distance, position);
            m_before = m_previous.velocity;
            m_previous = m_last;
        } else if (m_pushed == 0) {
            m_first = {t, v, d};
        } else {
            m_previous = m_last;
        }
        m_last = {t, v, d};
        ++m_pushed;
    }

    qsizetype size() const { return m_pushed; }
    qsizetype tailSize() const { return std::min<qsizetype>(m_pushed, 2); }
    // One of the last two records, by its position in the stream.
    const Record &at(qsizetype position) const
    {
        return position == m_pushed - 1 ? m_last : m_previous;
    }
    // The velocity of the record before the last two; there is one when more than two came.
    double beforeTail() const { return m_before; }
    const Record &front() const { return m_first; }

    // The decided corners in stream order, not yet scaled: X the time, Y the distance, id the
    // position in the stream. They become the points themselves, since a long ramp makes a
    // million of them.
    QList<Point> kept;

private:
    Q_NEVER_INLINE static void Keep(QList<Point> &kept, double time, double distance,
                                    qsizetype position)
    {
        kept.append(Point(time, distance, position));
    }

    qsizetype m_forced;
    qsizetype m_pushed = 0;
    Record m_first;
    Record m_previous; // the last two records, not decided yet
    Record m_last;
    double m_before = 0;
};

struct CornerRecords
{
    CornerStream profile; // the first record of the profile is forced
    CornerStream ramp;    // the end of the move and the record before it: the last two

    qsizetype size() const { return profile.size() + ramp.size(); }
    void record(double t, double v, double d) { profile.push(t, v, d); }
    void rampRecord(double k, double s, double b) { ramp.push(k, s, b); }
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
//
// Never inlined: in a function of its own the compiler keeps the running sums in registers;
// inlined into its caller it spilled them, and the points-only form ran at a third of the speed.
template <typename Records>
Q_NEVER_INLINE LoopResult RunLoops(Records &r, double acel, double velocity, double decel,
                                   double distance, qsizetype maxRecords)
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

namespace {

struct Inputs
{
    double acel, velocity, decel, distance;
};

// What both forms do before their loops: the checks of sign and the step bound's forecast. False
// when the run has failed already. An unsure forecast is settled by a dry run of the loops when
// `settleUnsure` (the full form, whose loops would otherwise build up to a bound's worth of
// records before finding out); the points-only form's loops cost no more than that dry run, so
// they find the bound themselves, with the same outcome.
bool Begin(MotionProfile &profile, const Inputs &in, qsizetype maxRecords, StepBoundCheck check,
           bool settleUnsure)
{
    profile.output.clear();
    profile.error = E::None;

    const auto fail = [&](E code) {
        Fail(profile, code);
        return false;
    };
    if (in.acel <= 0)
        return fail(E::AcelNotPositive);
    if (in.decel <= 0)
        return fail(E::DecelNotPositive);
    if (in.velocity <= 0)
        return fail(E::VelocityNotPositive);

    // A run that reaches the bound takes as long as a million records take to build, at every
    // keystroke in the panel; decided beforehand, it fails at once.
    if (check == StepBoundCheck::Forecast) {
        StepBoundForecast forecast =
            ForecastStepBound(in.acel, in.velocity, in.decel, in.distance, maxRecords);
        if (settleUnsure && forecast.verdict == StepBoundForecast::Unsure
            && maxRecords <= kForecastSteps) {
            RecordCounter counter;
            const LoopResult dry =
                RunLoops(counter, in.acel, in.velocity, in.decel, in.distance, maxRecords);
            forecast = {dry.atBound ? StepBoundForecast::Reached : StepBoundForecast::Within,
                        dry.error};
        }
        if (forecast.verdict == StepBoundForecast::Reached) {
            FailAtBound(profile, forecast.error);
            return false;
        }
    }
    return true;
}

// After the loops: their failure, or the end values of the acceleration and the cruise. False
// when the run has failed.
bool SettleLoops(MotionProfile &profile, const LoopResult &loops, double velocity)
{
    if (loops.atBound) {
        FailAtBound(profile, loops.error);
        return false;
    }
    profile.endAcelT = loops.acelT;
    profile.endAcelV = loops.acelV;
    if (loops.error != E::None) {
        Fail(profile, loops.error);
        return false;
    }
    profile.endTravelT = loops.cruiseEnd;
    profile.endTravelV = velocity;
    return true;
}

ProfileReport Report(const MotionProfile &profile, QList<Point> points, double totalTime)
{
    ProfileReport report;
    report.points = std::move(points);
    report.acelEnd = profile.endAcelT / profile.endDecelT;
    report.travelEnd = profile.endTravelT / profile.endDecelT;
    report.decelEnd = 1.0;
    report.totalTime = totalTime;
    return report;
}

} // namespace

std::optional<ProfileReport> CalculateMotionProfile(MotionProfile &profile, double acel,
                                                    double velocity, double decel, double distance,
                                                    qsizetype maxRecords, StepBoundCheck check)
{
    const Inputs in{Usable(acel), Usable(velocity), Usable(decel), Usable(distance)};
    if (!Begin(profile, in, maxRecords, check, true))
        return std::nullopt;

    RecordLists lists{profile.output, {}};
    const LoopResult loops =
        RunLoops(lists, in.acel, in.velocity, in.decel, in.distance, maxRecords);
    if (!SettleLoops(profile, loops, in.velocity))
        return std::nullopt;

    // K deceleration steps follow the cruise one step apart: the record made by step K - j gets
    // time cruiseEnd + j. The record of step K itself is where the cruise ends and is dropped.
    const double cruiseEnd = loops.cruiseEnd;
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
    QList<Point> points;
    const QList<AutomationInterval> &out = profile.output;
    const qsizetype n = out.size() - 1;
    for (qsizetype i = 0; i <= n; ++i) {
        const bool corner = i == 0 || i >= n - 1
            || (out[i].velocity != out[i - 1].velocity && out[i].velocity != out[i + 1].velocity);
        if (corner)
            points.append(Point(out[i].time / totalTime, out[i].distance / in.distance, -1));
    }
    return Report(profile, std::move(points), totalTime);
}

std::optional<ProfileReport> CalculateProfilePoints(MotionProfile &profile, double acel,
                                                    double velocity, double decel, double distance,
                                                    qsizetype maxRecords, StepBoundCheck check)
{
    const Inputs in{Usable(acel), Usable(velocity), Usable(decel), Usable(distance)};
    if (!Begin(profile, in, maxRecords, check, false))
        return std::nullopt;

    CornerRecords records{CornerStream(1), CornerStream(2)};
    const LoopResult loops =
        RunLoops(records, in.acel, in.velocity, in.decel, in.distance, maxRecords);
    if (!SettleLoops(profile, loops, in.velocity))
        return std::nullopt;

    // The same times as the full form's: of the ramp's K + 1 records, the one made by step K - j
    // lies at cruiseEnd + j and the one of step K is dropped.
    CornerStream &f = records.profile;
    CornerStream &g = records.ramp;
    const double cruiseEnd = loops.cruiseEnd;
    const qsizetype steps = g.size() - 1;
    const double totalTime = cruiseEnd + double(steps);
    if (totalTime == 0)
        return Fail(profile, E::ZeroTotalTime);
    const auto rampTime = [&](qsizetype position) { return cruiseEnd + double(steps - position); };

    if (steps > 0) {
        profile.endDecelT = rampTime(0);
        profile.endDecelV = g.front().velocity;
    } else {
        const CornerStream::Record &last = f.at(f.size() - 1);
        profile.endDecelT = last.time;
        profile.endDecelV = last.velocity;
    }

    // Where the streams meet, still undecided: the profile's last two records and the ramp's
    // last but one (its last is dropped), in the order of the finished profile, with their
    // indexes in it (n the last).
    struct Meeting
    {
        qsizetype index;
        double time, velocity, distance;
    };
    const qsizetype n = f.size() + steps - 1;
    Meeting meet[3];
    int m = 0;
    for (qsizetype position = f.size() - f.tailSize(); position < f.size(); ++position) {
        const CornerStream::Record &r = f.at(position);
        meet[m++] = {position, r.time, r.velocity, r.distance};
    }
    if (steps > 0) {
        const CornerStream::Record &r = g.at(steps - 1);
        meet[m++] = {n - (steps - 1), rampTime(steps - 1), r.velocity, r.distance};
    }

    // The points in profile order, unscaled: the profile's kept records and those where the
    // streams meet, with their times (the head), then the ramp's kept records read backwards,
    // which carry their position instead. The longer list of kept records becomes the points, so
    // that a ramp of a million steps takes no more memory than its points need.
    QList<Point> head = std::move(records.profile.kept);
    // A record here that is neither the first nor one of the last two has both neighbours: in
    // this list or just before it (the profile's) or just after it (the ramp's).
    for (int i = 0; i < m; ++i) {
        const Meeting &r = meet[i];
        const double left = i > 0 ? meet[i - 1].velocity : f.beforeTail();
        const double right = i + 1 < m ? meet[i + 1].velocity : g.beforeTail();
        if (r.index == 0 || r.index >= n - 1 || (r.velocity != left && r.velocity != right))
            head.append(Point(r.time, r.distance, -1));
    }
    const qsizetype headSize = head.size();
    QList<Point> ramp = std::move(records.ramp.kept);
    QList<Point> points;
    if (ramp.size() > headSize) {
        points = std::move(ramp);
        points.reserve(points.size() + headSize);
        std::copy(head.crbegin(), head.crend(), std::back_inserter(points));
        std::reverse(points.begin(), points.end());
    } else {
        points = std::move(head);
        points.reserve(points.size() + ramp.size());
        std::copy(ramp.crbegin(), ramp.crend(), std::back_inserter(points));
    }

    qsizetype i = 0;
    for (Point &p : points) {
        const double time = i++ < headSize ? p.X : rampTime(p.id);
        p.X = time / totalTime;
        p.Y = p.Y / in.distance;
        p.id = -1;
    }
    return Report(profile, std::move(points), totalTime);
}
