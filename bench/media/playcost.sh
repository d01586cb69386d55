#!/bin/bash
# What playing costs, next to other players on the same files in the same run: each of four
# 20 s files (640x480 MPEG-4 + PCM AVI, 320x240 Cinepak AVI, 44.1 kHz WAV, MIDI) played by
# the whole player (started in the file's folder on an Xvfb display, the file clicked and Play
# pressed with xdotool) and by VLC (Qt interface), gst-play-1.0 and Audacious, and a reference:
# the file only decoded, in time, by playbin ("decode"). Prints one table of CPU seconds (the
# process, and the X server over the same time) and peak resident memory, with each one's
# ratio to the player. The player's CPU counts from the Play press to the end of the play;
# the others', which are started with the file, from their start to their exit.
# Installs what it needs from Debian (as root). The peers run as an unprivileged user (VLC
# refuses root) with a private D-Bus session bus; the display number is below 10 so that X
# shared memory works for them. No sound card is needed: every player then plays silently.
# Usage: bench/media/playcost.sh [build dir, default build/bench] [display, default :5] [runs, default 1]
#        [files, default "video cinepak wave midi"]
set -eu

build=${1:-build/bench}
display=${2:-:5}
runs=${3:-1}
kinds=${4:-video cinepak wave midi}
here=$(cd "$(dirname "$0")" && pwd)
telvo=$(realpath "$build/app/telvo")
[ -x "$telvo" ] || { echo "no executable at $telvo (build telvo)" >&2; exit 1; }
user=telvobench
seconds=20

missing=
for pair in vlc:vlc audacious:audacious ffmpeg:ffmpeg gst-play-1.0:gstreamer1.0-tools \
    xdotool:xdotool dbus-run-session:dbus Xvfb:xvfb python3:python3; do
    command -v "${pair%%:*}" >/dev/null || missing="$missing ${pair#*:}"
done
[ -x /usr/bin/time ] || missing="$missing time"
[ -e /usr/share/sounds/sf2/TimGM6mb.sf2 ] || missing="$missing timgm6mb-soundfont"
# gst-play's own choice of video sink tries KMS and DirectFB first: it is given ximagesink.
gst-inspect-1.0 ximagesink >/dev/null 2>&1 || missing="$missing gstreamer1.0-x"
if [ -n "$missing" ]; then
    echo "installing:$missing"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        $missing vlc-plugin-base gstreamer1.0-plugins-bad >/dev/null
fi
id -u "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
chmod 755 "$work"
mkdir -p "$work/home" "$work/out"
chown "$user" "$work/home" "$work/out"

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset 2>"$work/xvfb.log" &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The four files, each alone in its folder (the player's file list then shows it first).
for kind in video cinepak wave midi; do mkdir -p "$work/media/$kind"; done
q="-hide_banner -loglevel error -y"
ffmpeg $q -f lavfi -i "testsrc=size=640x480:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=44100" \
    -t $seconds -ac 2 -c:v mpeg4 -q:v 4 -c:a pcm_s16le "$work/media/video/video.avi"
# FFmpeg's Cinepak encoder is slow: 2 s of it, repeated.
ffmpeg $q -f lavfi -i "testsrc=size=320x240:rate=15" -t 2 -c:v cinepak -max_extra_cb_iterations 0 \
    -max_strips 1 -min_strips 1 "$work/cinepak2s.avi"
ffmpeg $q -stream_loop $((seconds / 2 - 1)) -i "$work/cinepak2s.avi" \
    -f lavfi -i "sine=frequency=330:sample_rate=22050" -t $seconds -c:v copy -c:a pcm_u8 \
    "$work/media/cinepak/cinepak.avi"
ffmpeg $q -f lavfi -i "sine=frequency=440:sample_rate=44100" -t $seconds -ac 2 -c:a pcm_s16le \
    "$work/media/wave/tone.wav"
python3 "$here/makemidi.py" "$work/media/midi/song.mid"
chmod -R a+rX "$work/media"

# Audacious: the soundfont for its MIDI player, and its SDL output (SDL's dummy driver, which
# keeps real time) in place of ALSA, which fails with no sound card. Plugins are chosen in the
# registry that its first run writes.
as_user() {
    runuser -u "$user" -- env -i HOME="$work/home" DISPLAY="$display" PATH=/usr/bin:/bin \
        SDL_AUDIODRIVER=dummy dbus-run-session -- "$@"
}
mkdir -p "$work/home/.config/audacious"
cat >"$work/home/.config/audacious/config" <<CONFIG
[amidiplug]
fsyn_soundfont_file=/usr/share/sounds/sf2/TimGM6mb.sf2
CONFIG
chown -R "$user" "$work/home"
as_user timeout 30 audacious -H -q "$work/media/wave/tone.wav" >/dev/null 2>&1 || true
registry=$work/home/.config/audacious/plugin-registry
[ -s "$registry" ] || { echo "Audacious wrote no plugin registry" >&2; exit 1; }
awk '/^output / { out = $2 }
     /^enabled / && out != "" { if (out ~ /\/alsa\.so$/) $0 = "enabled 0"; if (out ~ /\/sdlout\.so$/) $0 = "enabled 1"; out = "" }
     { print }' "$registry" >"$registry.new" && mv "$registry.new" "$registry"
chown -R "$user" "$work/home"

# First runs build caches (GStreamer's registry, VLC's settings): done before any measuring.
ffmpeg $q -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 1 "$work/warm.wav"
chmod a+r "$work/warm.wav"
as_user gst-inspect-1.0 >/dev/null 2>&1 || true
as_user timeout 30 vlc -I qt --play-and-exit --no-qt-privacy-ask --no-qt-error-dialogs --aout=dummy \
    "$work/warm.wav" >/dev/null 2>&1 || true

ticks=$(getconf CLK_TCK)
# CPU seconds (user + system) of a process so far.
cpu_of() { awk -v t="$ticks" '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / t }' "/proc/$1/stat"; }
peak_mb() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

file_of() {
    case $1 in
    video) echo "$work/media/video/video.avi" ;;
    cinepak) echo "$work/media/cinepak/cinepak.avi" ;;
    wave) echo "$work/media/wave/tone.wav" ;;
    midi) echo "$work/media/midi/song.mid" ;;
    esac
}

# The player: started in the file's folder, the file clicked in the file list, Play pressed.
# Prints "process-CPU X-CPU peak-MB wall-s".
run_telvo() {
    local folder=$work/media/$1 runtime=$work/runtime pid window x y
    rm -rf "$runtime" && mkdir -m 700 "$runtime"
    # A settings folder of its own: a place remembered from other runs would be opened instead.
    (cd "$folder" && XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$work/config exec "$telvo") >"$work/telvo.log" 2>&1 &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Dunmere's Telvo Player$" | head -1)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    x=$X y=$Y
    sleep 1
    xdotool mousemove $((x + 61)) $((y + 159)) click 1 # first row of the file list
    sleep 1.5                                          # the file opens
    local cpu0 x0 start
    cpu0=$(cpu_of $pid) x0=$(cpu_of $xvfb_pid) start=$(date +%s.%N)
    xdotool mousemove $((x + 208)) $((y + 20)) click 1 # Play
    sleep $((seconds + 1))
    local cpu1 x1 end peak
    cpu1=$(cpu_of $pid) x1=$(cpu_of $xvfb_pid) end=$(date +%s.%N) peak=$(peak_mb $pid)
    kill $pid
    wait $pid 2>/dev/null || true
    awk -v a="$cpu0" -v b="$cpu1" -v c="$x0" -v d="$x1" -v m="$peak" -v s="$start" -v e="$end" \
        'BEGIN { printf "%.2f %.2f %s %.1f\n", b - a, d - c, m, e - s }'
}

# A peer started with the file, as the unprivileged user with a private session bus, timed to
# its exit. Prints "process-CPU X-CPU peak-MB wall-s".
run_peer() {
    local player=$1 file=$2 x0 x1
    local -a command
    case $player in
    # VLC's own choice of video output on an X server without a GPU draws with OpenGL through
    # Mesa's software rasteriser (about 6 s of CPU for the 20 s video): it is given its plain X
    # output, as gst-play is given ximagesink, to compare what a desktop with a GPU would see.
    vlc) command=(vlc -I qt --play-and-exit --no-qt-privacy-ask --no-qt-error-dialogs --aout=dummy --vout=xcb_x11 "$file") ;;
    gst-play) command=(gst-play-1.0 --no-interactive -q --videosink=ximagesink "$file") ;;
    # Not a player: the file read, demuxed, decoded and timed by playbin into sinks that drop
    # everything, with no conversion, scaling or drawing: what a player built on playbin pays
    # before it shows anything. The player itself plays without playbin's queues and decodes
    # small pictures on one thread, so it can take less than this.
    decode) command=(gst-launch-1.0 -q playbin "uri=file://$file" "video-sink=fakesink sync=true"
        "audio-sink=fakesink sync=true") ;;
    audacious) command=(audacious -q "$file") ;;
    esac
    rm -f "$work/out/time"
    x0=$(cpu_of $xvfb_pid)
    as_user timeout $((seconds * 3)) /usr/bin/time -f "%U %S %M %e" -o "$work/out/time" "${command[@]}" >"$work/out/$player.log" 2>&1 || true
    x1=$(cpu_of $xvfb_pid)
    [ -s "$work/out/time" ] || { echo "- - - -"; return; }
    awk -v c="$x0" -v d="$x1" '/^[0-9]/ { printf "%.2f %.2f %.1f %.1f\n", $1 + $2, d - c, $3 / 1024, $4 }' "$work/out/time"
}

printf '%-8s %-10s %8s %8s %8s %9s %7s %10s %9s\n' file player "CPU s" "X CPU s" "sum s" "peak MB" "wall s" "CPU ratio" "mem ratio"
for kind in $kinds; do
    for r in $(seq "$runs"); do
        set -- $(run_telvo $kind)
        ours_sum=$(awk -v a="$1" -v b="$2" 'BEGIN { print a + b }') ours_mb=$3
        printf '%-8s %-10s %8s %8s %8.2f %9s %7s %10s %9s\n' $kind telvo "$1" "$2" "$ours_sum" "$3" "$4" 1.00 1.00
        for player in vlc gst-play audacious decode; do
            # Audacious plays no video.
            case $player:$kind in audacious:video | audacious:cinepak) continue ;; esac
            set -- $(run_peer $player "$(file_of $kind)")
            if [ "$1" = - ]; then
                printf '%-8s %-10s %8s\n' $kind $player "failed"
                continue
            fi
            awk -v k=$kind -v p=$player -v c="$1" -v x="$2" -v m="$3" -v w="$4" -v os="$ours_sum" -v om="$ours_mb" \
                'BEGIN { s = c + x; printf "%-8s %-10s %8.2f %8.2f %8.2f %9.1f %7.1f %10.2f %9.2f\n", k, p, c, x, s, m, w, s / os, m / om }'
        done
    done
done
echo "CPU ratio and mem ratio: the peer's figure over the player's (above 1: the player is lighter)."
