#!/bin/sh
# Processor share of the player's marquee animating in a window for 10 s under X.
# Usage: bench/marque/idle_cpu.sh [path to marque_idle]
# Uses $DISPLAY when set, otherwise starts a private Xvfb server for the run.
set -eu

exe=${1:-build/marque/bench/marque/marque_idle}
[ -x "$exe" ] || { echo "no executable at $exe (build the marque_idle target)" >&2; exit 1; }

work=$(mktemp -d)
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$(dirname "$0")/../xvfb.sh"

# CPU time (user + system) of a process in clock ticks.
ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

measure=10
QT_QPA_PLATFORM=xcb "$exe" $((measure + 2)) >"$work/out" &
app_pid=$!
sleep 1 # start-up, font loading and the first frames are not idle cost
start=$(ticks "$app_pid")
sleep "$measure"
end=$(ticks "$app_pid")
wait "$app_pid"
app_pid=
hz=$(getconf CLK_TCK)
awk -v t=$((end - start)) -v hz="$hz" -v s="$measure" 'BEGIN {
    printf "CPU %.2f s over %d s: %.2f %% of one core\n", t / hz, s, 100 * t / hz / s }'
cat "$work/out"
