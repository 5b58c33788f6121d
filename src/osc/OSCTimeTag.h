#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <compare>

namespace PelkoOSC {

// Seconds between the OSC epoch 1900-01-01 and the date epoch 1904-01-01 (1460 days).
inline constexpr qint64 kEpoch1900To1904 = 126144000;

// A moment in UTC, held as seconds (fractions included) since 1904-01-01 00:00:00, that converts
// to and from the 8-byte OSC time tag: unsigned big-endian seconds since 1900, then the fraction
// in units of 2^-32 s.
class OSCTimeTag
{
public:
    // The current moment.
    OSCTimeTag();
    // The current moment, then the first 8 bytes of block when it holds that many.
    explicit OSCTimeTag(const QByteArray &block);
    explicit OSCTimeTag(const QDateTime &moment);

    static OSCTimeTag FromTotalSeconds(double totalSeconds);

    // The 8-byte OSC time tag of this moment. Seconds outside the 32-bit range of the tag wrap
    // around it, as NTP eras do; a moment that is not finite gives seconds 0.
    QByteArray BundleValue() const;
    // The same 8 bytes written at to.
    void writeBundleValue(char *to) const;
    // Sets the moment from the first 8 bytes of block; a shorter block changes nothing.
    void setBundleValue(const QByteArray &block);

    double TotalOSCSeconds() const { return TotalSeconds + static_cast<double>(kEpoch1900To1904); }
    void setTotalOSCSeconds(double seconds)
    {
        TotalSeconds = seconds - static_cast<double>(kEpoch1900To1904);
    }

    QDateTime toDateTime() const;

    friend bool operator==(const OSCTimeTag &a, const OSCTimeTag &b)
    {
        return a.TotalSeconds == b.TotalSeconds;
    }
    friend std::partial_ordering operator<=>(const OSCTimeTag &a, const OSCTimeTag &b)
    {
        return a.TotalSeconds <=> b.TotalSeconds;
    }

    // Seconds since 1904-01-01 00:00:00 UTC.
    double TotalSeconds = 0;
};

} // namespace PelkoOSC

Q_DECLARE_METATYPE(PelkoOSC::OSCTimeTag)
