#!/usr/bin/env bash
# Fuzzes with libFuzzer for SECONDS (default 600): builds the target with clang in build/fuzz,
# makes a seed corpus of valid AVI, WAV and MIDI files with the test media makers, and runs.
# The target is $TELVO_FUZZ_TARGET: fuzz_open (the default, the device's whole open path) or
# one of the fast byte readers fuzz_midi, fuzz_sniff, fuzz_riff. New inputs collect in
# build/fuzz/corpus-TARGET; crashes are written to build/fuzz/findings. Needs clang and
# libclang-rt-14-dev (installed if missing).
# Usage: [TELVO_FUZZ_TARGET=fuzz_midi] scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
target="${TELVO_FUZZ_TARGET:-fuzz_open}"
case "$target" in
fuzz_open | fuzz_midi | fuzz_sniff | fuzz_riff) ;;
*) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y clang libclang-rt-14-dev
fi

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTELVO_FUZZ=ON -DBUILD_TESTING=OFF -DTELVO_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "$target" fuzz_make_corpus

corpus="$build/corpus-$target"
mkdir -p "$corpus" "$build/seeds" "$build/findings"
# (GStreamer's process-wide caches would read as leaks at the generator's exit.)
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_make_corpus" "$build/seeds"

# Leak checking stays off here: GStreamer keeps registries and type caches for the life of
# the process, which the leak check would report at every exit; the sanitizer CI job
# checks leaks over the test suite instead.
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "$build/fuzz/$target" "$corpus" "$build/seeds" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=65536 \
    -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$build/findings/" "$@"
