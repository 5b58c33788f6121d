/*
 * Copies byte blocks into the 4-byte units OSC fields need, either NUL-terminated and zero-padded,
 * or cut or zero-extended to an exact length.
 */
#include "osc/OSCAlign.h"

#include <algorithm>

namespace PelkoOSC {

QByteArray Align32Bit(const QByteArray &s, bool terminate)
{
    QByteArray out;
    const qsizetype extra = 4;
    out.reserve(s.size() + extra);
    out.append(s);
    // With terminate set, an empty s gets one NUL and pads to four zero bytes.
    if (terminate && (out.isEmpty() || out.back() != '\0'))
        out.append('\0');
    const qsizetype pad = Pad32Bit(out.size(), 0);
    out.append(pad, '\0');
    return out;
}

QByteArray Conform(const QByteArray &m, qint64 n)
{
    if (n < 0)
        n = 0;
    if (m.size() == n)
        return m;
    QByteArray out(static_cast<qsizetype>(n), '\0');
    // Bytes past m's end stay zero from construction; m of 3 bytes with n 8 keeps 3 and leaves 5
    // NULs.
    const qsizetype keep = std::min<qint64>(n, m.size());
    std::copy_n(m.constData(), keep, out.data());
    return out;
}

} // namespace PelkoOSC
