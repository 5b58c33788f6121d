#pragma once
// The bytes of the worked export, as a console receives them: user 1, curve 5, levels (0, 0),
// (50, 75), (100, 100), label " Slow Start ". Each packet is padded with NULs to a multiple of 4
// bytes; none holds a byte that SLIP escapes.

#include <QByteArray>

namespace WorkedExport {

namespace detail {

inline const char lengthPrefixed[] = "\0\0\0\x0c"
                                     "/eos/user/1\0"
                                     "\0\0\0\x20"
                                     "/eos/newcmd/Blind/Curve/5/Enter\0"
                                     "\0\0\0\x20"
                                     "/eos/newcmd/Clear_Points/Enter\0\0"
                                     "\0\0\0\x1c"
                                     "/eos/newcmd/00/At/00/Enter\0\0"
                                     "\0\0\0\x20"
                                     "/eos/newcmd/050/At/075/Enter\0\0\0\0"
                                     "\0\0\0\x20"
                                     "/eos/newcmd/0100/At/0100/Enter\0\0"
                                     "\0\0\0\x28"
                                     "/eos/set/curve/5/label\0\0"
                                     ",s\0\0"
                                     "Slow Start\0\0";

inline const char slip[] = "\xc0"
                           "/eos/user/1\0"
                           "\xc0\xc0"
                           "/eos/newcmd/Blind/Curve/5/Enter\0"
                           "\xc0\xc0"
                           "/eos/newcmd/Clear_Points/Enter\0\0"
                           "\xc0\xc0"
                           "/eos/newcmd/00/At/00/Enter\0\0"
                           "\xc0\xc0"
                           "/eos/newcmd/050/At/075/Enter\0\0\0\0"
                           "\xc0\xc0"
                           "/eos/newcmd/0100/At/0100/Enter\0\0"
                           "\xc0\xc0"
                           "/eos/set/curve/5/label\0\0"
                           ",s\0\0"
                           "Slow Start\0\0"
                           "\xc0";

} // namespace detail

// OSC 1.0: each packet after its 32-bit big-endian length.
inline QByteArray LengthPrefixed()
{
    return QByteArray(detail::lengthPrefixed, qsizetype(sizeof detail::lengthPrefixed - 1));
}

// OSC 1.1: each packet between SLIP ends.
inline QByteArray Slip()
{
    return QByteArray(detail::slip, qsizetype(sizeof detail::slip - 1));
}

} // namespace WorkedExport
