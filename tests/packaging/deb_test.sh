#!/usr/bin/env bash
# deb_test.sh <build dir> <application id> <version>
# Packs the build with CPack into a temporary folder and checks the package's control
# fields, its declared dependencies and its files.
set -euo pipefail
build=$1 id=$2 version=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/telvo_*.deb)
info=$(dpkg-deb -I "$deb")
files=$(dpkg-deb -c "$deb")
echo "$info"

fail=0
field() {
    grep -q "^ $1: $2" <<<"$info" || { echo "control field $1 is not '$2'"; fail=1; }
}
field Package telvo
field Version "$version"
field Section video
field Maintainer '.*<.*@.*>'
field Description '.'

depends=$(sed -n 's/^ Depends: //p' <<<"$info")
# Run-time pieces that are loaded rather than linked, and two shared libraries that
# only dpkg-shlibdeps adds.
for dep in gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav \
    'gstreamer1.0-alsa | gstreamer1.0-pulseaudio' 'timgm6mb-soundfont | fluid-soundfont-gm' \
    fonts-liberation2 fonts-dejavu-core libqt6widgets6 libfluidsynth3; do
    grep -qF "$dep" <<<"$depends" || { echo "Depends lacks $dep"; fail=1; }
done

for path in ./usr/bin/telvo "./usr/share/applications/$id.desktop" \
    "./usr/share/metainfo/$id.metainfo.xml" "./usr/share/icons/hicolor/48x48/apps/$id.png" \
    "./usr/share/icons/hicolor/256x256/apps/$id.png" ./usr/share/doc/telvo/help/index.html; do
    grep -qF " $path" <<<"$files" || { echo "package lacks $path"; fail=1; }
done

exit $fail
