#!/bin/sh
# Big folders as a user meets them: the player started in a folder of 10,000, 30,000 and
# 100,000 files (3 % of them media), launch to first paint and idle resident memory, minus
# the same in an empty folder; next to QDir::entryList with the media name filters on the
# same folder in the same run. Uses $DISPLAY when set, otherwise a private Xvfb server.
# Aim: the player's extra time within 1.5x entryList at every size, and its extra memory
# under 5 MB for the 100,000-file folder.
# Usage: bench/controls/bigfolder.sh [build dir, default build/bench] [runs, default 7]
set -eu

build=${1:-build/bench}
runs=${2:-7}
probe=$build/bench/main/telvo-launch-probe
helper=$build/bench/controls/telvo-bigfolder
for exe in "$probe" "$helper" "$build/app/telvo"; do
    [ -x "$exe" ] || { echo "no executable at $exe (build telvo, telvo-launch-probe and telvo-bigfolder)" >&2; exit 1; }
done
probe=$(realpath "$probe")
helper=$(realpath "$helper")
telvo=$(realpath "$build/app/telvo")

work=$(mktemp -d)
cleanup() {
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$(dirname "$0")/../xvfb.sh"
# A settings folder of its own: a place remembered from other runs would be opened instead.
export XDG_CONFIG_HOME=$work/config

# "median of N: mapped A ms, first paint B ms, idle VmRSS C MB" -> "B C"
launch() {
    (cd "$1" && "$probe" --runs "$runs" --idle-ms 700 --title "Dunmere's Telvo Player" -- "$telvo") |
        awk '/^median/ { for (i = 1; i <= NF; ++i) { if ($i == "paint") p = $(i + 1); if ($i == "VmRSS") m = $(i + 1) } print p, m }'
}

mkdir "$work/empty"
for size in 10000 30000 100000; do
    mkdir "$work/$size"
    "$helper" make "$work/$size" "$size"
done

printf '%-8s %12s %12s %8s %14s\n' files "player +ms" "entryList ms" ratio "player +MB"
for size in 10000 30000 100000; do
    # The empty folder again for each size, so slow drift on a shared machine cancels.
    set -- $(launch "$work/empty")
    empty_ms=$1 empty_mb=$2
    set -- $(launch "$work/$size")
    big_ms=$1 big_mb=$2
    set -- $("$helper" list "$work/$size" "$runs")
    list_ms=$1
    awk -v n="$size" -v b="$big_ms" -v e="$empty_ms" -v l="$list_ms" -v bm="$big_mb" -v em="$empty_mb" \
        'BEGIN { d = b - e; printf "%-8s %12.1f %12.1f %8.2f %14.1f\n", n, d, l, d / l, bm - em }'
done
