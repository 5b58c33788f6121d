#pragma once
// What the original platform offered at start-up that Linux has no counterpart for: the operating
// system's version test and its automatic gathering of windows into tabs. Both answer "not
// applicable" here and change nothing, so the start-up keeps its steps and their order.

namespace SystemInformation {

// Whether the system is macOS 10.12 or later (with orLater) — never on Linux.
inline bool isSierra(bool orLater)
{
    (void)orLater;
    return false;
}

} // namespace SystemInformation

namespace WindowTabbing {

// Linux window managers do not gather an application's windows into tabs on their own.
inline bool applicable()
{
    return false;
}

inline void setAllowsAutomaticWindowTabbing(bool allow)
{
    (void)allow;
}

} // namespace WindowTabbing
