/*
 * Converts between a moment counted in seconds since 1904 and the 8-byte big-endian OSC time tag
 * counted from 1900, and also to and from QDateTime and the system clock. Tag reading and writing
 * shift by kEpoch1900To1904. QDateTime and the clock shift by the 1904-to-1970 offset.
 */
#include "osc/OSCTimeTag.h"

#include <QtEndian>
#include <chrono>
#include <cmath>

namespace PelkoOSC {

namespace {

// Seconds from 1904-01-01 to 1970-01-01 (66 years, 17 of them leap years).
constexpr qint64 kEpoch1904To1970 = 2082844800;
constexpr double kTwoTo32 = 4294967296.0;

double nowTotalSeconds()
{
    using namespace std::chrono;
    const auto sinceUnix =
        duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // Nanoseconds since 1970 become fractional seconds, then move to the 1904 origin.
    return static_cast<double>(kEpoch1904To1970) + static_cast<double>(sinceUnix) / 1e9;
}

} // namespace

OSCTimeTag::OSCTimeTag() : TotalSeconds(nowTotalSeconds()) { }

OSCTimeTag::OSCTimeTag(const QByteArray &block) : OSCTimeTag()
{
    // A block shorter than 8 bytes leaves the current moment set by the delegated constructor.
    setBundleValue(block);
}

OSCTimeTag::OSCTimeTag(const QDateTime &moment)
    : TotalSeconds(static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0
                   + static_cast<double>(kEpoch1904To1970))
{ }

OSCTimeTag OSCTimeTag::FromTotalSeconds(double totalSeconds)
{
    OSCTimeTag t;
    t.TotalSeconds = totalSeconds;
    return t;
}

QByteArray OSCTimeTag::BundleValue() const
{
    QByteArray out(8, Qt::Uninitialized);
    writeBundleValue(out.data());
    return out;
}

void OSCTimeTag::writeBundleValue(char *to) const
{
    quint32 seconds = 0;
    quint32 fraction = 0;
    if (std::isfinite(TotalSeconds)) {
        const double w = std::floor(TotalSeconds);
        // Reduce to one 2^32 era before converting, so no double-to-integer conversion overflows.
        const double secondsSince1900 = w + static_cast<double>(kEpoch1900To1904);
        // Example: TotalSeconds 1.5 gives w 1, seconds 126144001 and fraction 0.5 × 2^32 =
        // 2147483648.
        const double inEra = secondsSince1900 - std::floor(secondsSince1900 / kTwoTo32) * kTwoTo32;
        seconds = static_cast<quint32>(static_cast<quint64>(inEra) & 0xFFFFFFFFu);
        const double f = (TotalSeconds - w) * kTwoTo32;
        // Rounding can push f to 2^32 itself, which does not fit in 32 bits, so it is clamped to
        // all ones.
        fraction = f >= kTwoTo32 - 1 ? 0xFFFFFFFFu : (f <= 0 ? 0u : static_cast<quint32>(f));
    }
    qToBigEndian(seconds, to);
    qToBigEndian(fraction, to + 4);
}

void OSCTimeTag::setBundleValue(const QByteArray &block)
{
    if (block.size() < 8)
        return;
    const quint32 s = qFromBigEndian<quint32>(block.constData());
    const quint32 f = qFromBigEndian<quint32>(block.constData() + 4);
    // Tags before 1904 give negative TotalSeconds; tag seconds 0 gives -126144000.
    const qint64 whole = static_cast<qint64>(s) - kEpoch1900To1904;
    TotalSeconds = static_cast<double>(whole) + static_cast<double>(f) / kTwoTo32;
}

QDateTime OSCTimeTag::toDateTime() const
{
    const double ms = (TotalSeconds - static_cast<double>(kEpoch1904To1970)) * 1000.0;
    // Uses floor rather than truncation, so moments before 1970 round to the earlier millisecond.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(ms)), Qt::UTC);
}

} // namespace PelkoOSC
