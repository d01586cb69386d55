#!/bin/sh
# How long a second copy of the player takes to end, from its start to its exit, RUNS times
# (default 10) in each case: the first copy reachable (it is asked to come forward), the
# first copy's socket removed while it runs, and its socket path taken by a folder. Prints
# every run and the medians. Aim: under 500 ms in every case. Uses $DISPLAY when set,
# otherwise starts a private Xvfb server.
# Usage: bench/app/second_copy.sh [build dir, default build/bench] [runs]
set -eu

build=${1:-build/bench}
runs=${2:-10}
telvo=$(realpath "$build/app/telvo")
[ -x "$telvo" ] || { echo "no executable at $build/app/telvo (build telvo)" >&2; exit 1; }

work=$(mktemp -d)
first_pid=
cleanup() {
    [ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$(dirname "$0")/../xvfb.sh"

# A runtime folder of our own, so no other copy of the player is in the way; the player
# lists its current folder: start it in an empty one.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$work/start"
cd "$work/start"

start_first() {
    "$telvo" >"$work/first.log" 2>&1 &
    first_pid=$!
}

# Waits for the first copy's file with the given ending.
wait_for() {
    tries=0
    until ls "$XDG_RUNTIME_DIR"/*"$1" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -le 200 ] || { echo "the first copy made no $1 file" >&2; exit 1; }
        sleep 0.05
    done
}

stop_first() {
    kill "$first_pid"
    wait "$first_pid" 2>/dev/null || true
    first_pid=
    rm -rf "$XDG_RUNTIME_DIR"/*
}

time_second_copies() {
    echo "== $1"
    times=
    i=0
    while [ "$i" -lt "$runs" ]; do
        i=$((i + 1))
        start=$(date +%s%N)
        "$telvo" || { echo "the second copy ended with $?" >&2; exit 1; }
        ms=$((($(date +%s%N) - start) / 1000000))
        echo "run $i: $ms ms"
        times="$times $ms"
    done
    echo "median: $(printf '%s\n' $times | sort -n | sed -n "$(((runs + 1) / 2))p") ms"
}

start_first
wait_for .socket
time_second_copies "first copy reachable"
socket=$(ls "$XDG_RUNTIME_DIR"/*.socket)
rm "$socket"
time_second_copies "first copy's socket removed"
stop_first

mkdir "$socket"
start_first
wait_for .lock
time_second_copies "first copy's socket path taken by a folder"
