#!/usr/bin/env bash
# cmdline-start.sh PROGRAM: starts Flexigraph on a headless X server, as a desktop would start it
# for files, and checks the windows it opens: two curve files on the command line give two
# document windows titled after the files, in no particular stacking; no file gives one new
# window; a launch while the program runs hands its file to it, also while the splash is still up,
# with an empty argument beside the file, and after the program's socket file was removed.
# Exits 77 (skipped) when there is no X server to run.
set -euo pipefail
program=$1
if ! command -v xvfb-run >/dev/null || ! command -v xwininfo >/dev/null; then
  echo "xvfb-run or xwininfo missing: skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
curve() {
  printf '{"object":"FlexigraphCurve","version":1.0,"id":%s,"label":"%s","data":{"mode":"bezier","controlPoints":[{"x":0.3,"y":0.6}]}}' "$1" "$2"
}
curve 1 Front >"$work/a.curv"
curve 2 Back >"$work/b.curv"

# A runtime folder of its own: a Flexigraph that runs elsewhere on this machine never takes these
# launches.
mkdir -m 700 "$work/runtime"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime FLEXIGRAPH_NO_SPLASH=1 FLEXIGRAPH_NO_UPDATE_CHECK=1
unset QT_QPA_PLATFORM
# A sanitizer build runs with the options the scripts set, as it would run for a user under X.

# run EXPECTED_WINDOWS OUT ARGS...: starts the program, waits until it shows that many named
# top-level windows (or 20 s), saves the window list to OUT and stops the program.
run() {
  local expected=$1 out=$2
  shift 2
  xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
    expected=$1 out=$2 program=$3
    shift 3
    "$program" "$@" &
    pid=$!
    for _ in $(seq 1 200); do
      xwininfo -root -children 2>/dev/null | grep "(\"flexigraph\" " >"$out" || true
      [ "$(wc -l <"$out")" -ge "$expected" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    sleep 0.5
    xwininfo -root -children 2>/dev/null | grep "(\"flexigraph\" " >"$out" || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' run "$expected" "$out" "$program" "$@"
}

fail=0
run 2 "$work/two.txt" "$work/a.curv" "$work/b.curv"
echo "== flexigraph a.curv b.curv"
cat "$work/two.txt"
[ "$(wc -l <"$work/two.txt")" -eq 2 ] || { echo "expected two windows"; fail=1; }
grep -q '"a.curv"' "$work/two.txt" || { echo "no window titled a.curv"; fail=1; }
grep -q '"b.curv"' "$work/two.txt" || { echo "no window titled b.curv"; fail=1; }

run 1 "$work/none.txt"
echo "== flexigraph"
cat "$work/none.txt"
[ "$(wc -l <"$work/none.txt")" -eq 1 ] || { echo "expected one window"; fail=1; }
grep -q '"untitled' "$work/none.txt" || { echo "no new untitled window"; fail=1; }

# hand_over OUT SPLASH FIRST SECOND [PREP]: starts the program with FIRST (none when empty; with its
# splash when SPLASH is 1), launches it again with SECOND as soon as a window of it shows, and
# keeps the second launch's status in OUT.rc, the windows once SECOND's shows (or after 15 s) in
# OUT, and "gone" in OUT.first when the first program ended. PREP "no-socket" removes the running
# program's socket file before the second launch, and waits two seconds; "empty" puts an empty
# argument before SECOND.
hand_over() {
  xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
    out=$1 program=$2 splash=$3 first=$4 second=$5 prep=$6
    [ "$splash" = 1 ] && no_splash= || no_splash=1
    FLEXIGRAPH_NO_SPLASH=$no_splash "$program" ${first:+"$first"} &
    pid=$!
    for _ in $(seq 1 400); do
      xwininfo -root -children 2>/dev/null | grep -q "(\"flexigraph\" " && break
      sleep 0.05
    done
    if [ "$prep" = no-socket ]; then
      sleep 0.5
      for f in "$XDG_RUNTIME_DIR"/flexigraph-*; do
        case $f in *.lock) ;; *) rm -f "$f" ;; esac
      done
      sleep 2
    fi
    if [ "$prep" = empty ]; then
      timeout 20 "$program" "" "$second"
    else
      timeout 20 "$program" "$second"
    fi
    echo $? >"$out.rc"
    for _ in $(seq 1 150); do
      xwininfo -root -children 2>/dev/null | grep "(\"flexigraph\" " >"$out" || true
      grep -q "\"${second##*/}\"" "$out" && break
      sleep 0.1
    done
    sleep 0.5
    xwininfo -root -children 2>/dev/null | grep "(\"flexigraph\" " >"$out" || true
    kill -0 "$pid" 2>/dev/null || echo gone >"$out.first"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' run "$1" "$program" "$2" "$3" "$4" "${5:-}"
}

# A second launch while the program runs: it hands a.curv over and ends; the running program shows
# the file next to its untitled window.
hand_over "$work/again.txt" 0 "" "$work/a.curv"
echo "== flexigraph, then flexigraph a.curv"
cat "$work/again.txt"
[ "$(cat "$work/again.txt.rc")" = 0 ] || { echo "the second launch did not end at once"; fail=1; }
[ ! -e "$work/again.txt.first" ] || { echo "the running program ended"; fail=1; }
[ "$(wc -l <"$work/again.txt")" -eq 2 ] || { echo "expected two windows"; fail=1; }
grep -q '"untitled' "$work/again.txt" || { echo "the running program's window went"; fail=1; }
grep -q '"a.curv"' "$work/again.txt" || { echo "no window titled a.curv"; fail=1; }

# A launch while the running program still shows its splash: held until start-up is over, then
# opened next to the program's own file.
hand_over "$work/splash.txt" 1 "$work/a.curv" "$work/b.curv"
echo "== flexigraph a.curv (splash), then flexigraph b.curv"
cat "$work/splash.txt"
[ "$(cat "$work/splash.txt.rc")" = 0 ] || { echo "the second launch did not end at once"; fail=1; }
[ ! -e "$work/splash.txt.first" ] || { echo "the running program ended"; fail=1; }
grep -q '"a.curv"' "$work/splash.txt" || { echo "no window titled a.curv"; fail=1; }
grep -q '"b.curv"' "$work/splash.txt" || { echo "the launch during the splash never opened"; fail=1; }

# An empty argument beside the file: skipped, and the file handed over at once.
hand_over "$work/empty.txt" 0 "" "$work/a.curv" empty
echo "== flexigraph, then flexigraph \"\" a.curv"
cat "$work/empty.txt"
[ "$(cat "$work/empty.txt.rc")" = 0 ] || { echo "the launch with an empty argument failed"; fail=1; }
grep -q '"a.curv"' "$work/empty.txt" || { echo "no window titled a.curv"; fail=1; }

# The running program's socket file removed (a cleaner, a tidy user): within a second it listens
# again, and the next launch still reaches it rather than starting a program of its own.
hand_over "$work/nosocket.txt" 0 "$work/a.curv" "$work/b.curv" no-socket
echo "== flexigraph a.curv, its socket file removed, then flexigraph b.curv"
cat "$work/nosocket.txt"
[ "$(cat "$work/nosocket.txt.rc")" = 0 ] || { echo "the second launch did not end at once"; fail=1; }
[ ! -e "$work/nosocket.txt.first" ] || { echo "the running program ended"; fail=1; }
[ "$(grep -c '"[ab].curv"' "$work/nosocket.txt")" -eq 2 ] || { echo "expected both files' windows"; fail=1; }

exit $fail
