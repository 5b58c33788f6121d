#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace PelkoOSC {

// OSC lays every string, blob, type-tag string and argument out in whole 4-byte units. These
// three carry that rule for the module, so no caller does its own boundary arithmetic.

// A copy of s, terminated by one NUL when terminate is set and s does not already end in one,
// then filled with NULs to a multiple of 4 bytes.
QByteArray Align32Bit(const QByteArray &s, bool terminate);

// How many zero bytes (0 to 3) bring a + b to a multiple of 4, negative sums included. Inline:
// the encoder and the decoder ask it for every field.
constexpr qint64 Pad32Bit(qint64 a, qint64 b)
{
    // Remainders of negative sums take the sign of the sum, so 4 - r is always positive.
    return (4 - (a + b) % 4) % 4;
}

// m cut or zero-extended at its end to exactly n bytes. When m already has that size the result
// is m itself (it shares m's storage). A negative n gives an empty block.
QByteArray Conform(const QByteArray &m, qint64 n);

} // namespace PelkoOSC
