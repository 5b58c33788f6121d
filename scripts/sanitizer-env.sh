# Sourced, not run: the sanitizer options for a build made with -DFLEX_SANITIZE=ON, one set for
# the test suite and for the program itself under a real X server:
#   . scripts/sanitizer-env.sh && build-asan/src/flexigraph
# strict_string_checks holds our code to terminated strings. cmake/asan.supp lets one system
# library through: libxkbcommon-x11 copies X names that have no terminator with strndup, a sound
# copy, and without the suppression the program aborts at start under X. A suppression rather
# than a second, looser set of options for GUI runs, so the program under X is checked as
# strictly as the tests.
flex_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$flex_root/cmake/asan.supp
export LSAN_OPTIONS=suppressions=$flex_root/cmake/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
unset flex_root
