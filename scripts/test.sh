#!/usr/bin/env bash
# Sets up everything the tests need, builds the project with warnings as errors and runs
# every test: the offscreen suites and the end-to-end tests under a private Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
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
