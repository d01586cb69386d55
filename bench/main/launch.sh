#!/bin/sh
# Launch to the first painted window, and the resident memory after 2 s idle, of the player,
# of a bare Qt window and of a Qt window with text and lists (the least a window like the
# player's pays), each started RUNS times (default 10); prints every run and the
# medians. Uses $DISPLAY when set, otherwise starts a private Xvfb server (no window
# manager: the probe needs the windows as children of the root window).
# Usage: bench/main/launch.sh [build dir, default build/bench] [runs]
set -eu

build=${1:-build/bench}
runs=${2:-10}
probe=$build/bench/main/telvo-launch-probe
for exe in "$probe" "$build/app/telvo" "$build/bench/main/bench_bare_window"; do
    [ -x "$exe" ] || { echo "no executable at $exe (build telvo, telvo-launch-probe and bench_bare_window)" >&2; exit 1; }
done

work=$(mktemp -d)
cleanup() {
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$(dirname "$0")/../xvfb.sh"

# The player lists its current folder: start it in an empty one, with a settings folder of
# its own (a place remembered from other runs would be opened instead).
mkdir "$work/start"
export XDG_CONFIG_HOME=$work/config
probe=$(realpath "$probe")
telvo=$(realpath "$build/app/telvo")
bare=$(realpath "$build/bench/main/bench_bare_window")
cd "$work/start"
echo "== telvo"
"$probe" --runs "$runs" --title "Dunmere's Telvo Player" -- "$telvo"
echo "== bare Qt 6 window"
"$probe" --runs "$runs" --title "Bare Qt Window" -- "$bare"
echo "== Qt 6 window with text and lists"
"$probe" --runs "$runs" --title "Qt Window With Text" -- "$bare" --text
