#!/usr/bin/env bash
# Sets up everything the tests need, builds the project with warnings as errors and runs
# every test: the offscreen suites and the end-to-end tests under a private Xvfb server.
# Then builds it again with AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# suite once more with leak checking on. Any other arguments go to both ctest runs.
#
#   scripts/test.sh                  both runs (what CI does)
#   scripts/test.sh --no-sanitize    the first run only (or TELVO_NO_SANITIZE=1)
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=1
[ "${TELVO_NO_SANITIZE:-}" = 1 ] && sanitize=0
if [ "${1:-}" = --no-sanitize ]; then
    sanitize=0
    shift
fi

./scripts/deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVO_WERROR=ON >/dev/null
cmake --build build/test

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    # -displayfd picks a free display number and reports it once the server is ready.
    fifo_dir=$(mktemp -d)
    mkfifo "$fifo_dir/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo_dir/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t 20 display_number <"$fifo_dir/display"
    rm -rf "$fifo_dir"
    export DISPLAY=":$display_number"
fi

ctest --test-dir build/test --output-on-failure --timeout 300 -j 2 "$@"

[ "$sanitize" = 1 ] || exit 0

echo "== The same suite under AddressSanitizer and UndefinedBehaviorSanitizer"
# Warnings were checked above; the sanitizer build does not make them errors because GCC's
# instrumentation brings false warnings of its own.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTELVO_SANITIZE=ON \
    -DTELVO_BENCHMARKS=OFF >/dev/null
cmake --build build/sanitize

# Reports go to files so that those of the processes the tests start (the player, helpers)
# are seen even where a test does not look at how the process ended. UndefinedBehaviorSanitizer
# writes to standard error and ends the process with a failure.
reports="$PWD/build/sanitize/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# fast_unwind_on_malloc=0: the system libraries have no frame pointers, and the leak
# suppressions need whole allocation stacks to match. strict_string_checks stays off: its only
# report is a false one inside libxkbcommon-x11 (strndup on X atom names that are counted, not
# NUL-terminated), and matching a suppression for it starts ASan's symbolizer at once, which
# then cannot name the functions of libraries loaded later (FluidSynth) for leaks at exit.
# intercept_tls_get_addr=0: this compiler's runtime takes a dynamic TLS block that happens to
# start 16 bytes into a page for an old glibc's, reads the two words before it as the block's
# bounds, and the leak check at exit then dies scanning that made-up range ("Tracer caught
# signal 11", "LeakSanitizer has encountered a fatal error") after a test has passed. Those
# blocks are heap allocations reached from each thread's TLS, so they are still scanned.
export ASAN_OPTIONS="intercept_tls_get_addr=0:detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/report:log_exe_name=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# GLib's slice allocator would hide leaked GStreamer messages, buffers and objects from the
# leak checker: every allocation goes through malloc instead.
export G_SLICE=always-malloc G_DEBUG=gc-friendly

# The packaging tests check installed files, not code: they are left to the first run.
status=0
ctest --test-dir build/sanitize --output-on-failure --timeout 900 -j 2 -LE packaging "$@" ||
    status=$?

# A leak check that dies on the way ("has encountered a fatal error") fails its test; its
# report is shown as well, since the test's own output ends before it.
findings=$(grep -l -E "ERROR: (Address|Leak)Sanitizer|Sanitizer has encountered a fatal error" \
    "$reports"/* 2>/dev/null || true)
if [ -n "$findings" ]; then
    for report in $findings; do
        echo "== $report"
        cat "$report"
    done
    echo "Sanitizer findings in $(echo "$findings" | wc -l) process(es)."
    status=1
fi
exit "$status"
