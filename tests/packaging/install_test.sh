#!/usr/bin/env bash
# install_test.sh <build dir> <application id> <version>
# Installs the build into a temporary prefix, checks the files a desktop needs are there
# and that the desktop entry and the AppStream metainfo pass their validators.
set -euo pipefail
build=$1 id=$2 version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
need() {
    [ -e "$prefix/$1" ] || { echo "missing after install: $1"; fail=1; }
}
need bin/telvo
[ -x "$prefix/bin/telvo" ] || { echo "bin/telvo is not executable"; fail=1; }
# The probe tool is installed whenever the build has it.
if [ -e "$build/platform/media/telvo-probe" ]; then need bin/telvo-probe; fi
need "share/applications/$id.desktop"
need "share/metainfo/$id.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
    need "share/icons/hicolor/${size}x${size}/apps/$id.png"
done
need share/doc/telvo/help/index.html
# Every page the contents page links to is installed beside it.
for page in $(grep -o 'href="[^"#]*"' "$prefix/share/doc/telvo/help/index.html" | cut -d'"' -f2); do
    need "share/doc/telvo/help/$page"
done

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail=1
grep -qx 'Exec=telvo %F' "$desktop" || { echo "Exec is not telvo %F (files handed over)"; fail=1; }
grep -qx "Icon=$id" "$desktop" || { echo "Icon is not $id"; fail=1; }
for type in video/x-msvideo audio/x-wav audio/wav audio/midi; do
    grep -q "^MimeType=.*$type;" "$desktop" || { echo "MimeType lacks $type"; fail=1; }
done

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail=1
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    { echo "metainfo does not launch $id.desktop"; fail=1; }
grep -q "<release version=\"$version\"" "$metainfo" ||
    { echo "metainfo has no release $version"; fail=1; }
grep -q '<dbus type="user">org.mpris.MediaPlayer2.telvo</dbus>' "$metainfo" ||
    { echo "metainfo does not provide the MPRIS bus name"; fail=1; }

exit $fail
