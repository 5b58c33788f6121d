#pragma once
// Conversions of doubles that may be huge or not finite (values from files, the console, typed
// text) to integers go through here, so none of them is undefined behaviour.

#include <QtGlobal>

#include <cmath>
#include <limits>

// Truncates toward zero; saturates at the 64-bit limits; NaN gives 0.
inline qint64 saturatingInt64(double d)
{
    if (std::isnan(d))
        return 0;
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    if (d <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}
