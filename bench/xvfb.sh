# Sourced by the benchmark scripts: when $DISPLAY is unset, starts a private Xvfb server
# (no window manager), exports DISPLAY and sets xvfb_pid for the caller's clean-up.
# Needs $work, a folder of the caller's.
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    tries=0
    until [ -s "$work/display" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
        sleep 0.1
    done
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
fi
