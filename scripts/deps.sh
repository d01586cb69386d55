#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing the player need.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libunwind-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
    gstreamer1.0-libav gstreamer1.0-alsa gstreamer1.0-tools gstreamer1.0-plugins-base-apps
    libsndfile1-dev libfluidsynth-dev libxcb-shm0-dev timgm6mb-soundfont libfontconfig-dev
    ffmpeg
    libbenchmark-dev
    fonts-liberation2 fonts-dejavu-core
    xvfb xauth xdotool imagemagick x11-utils openbox weston qt6-wayland
    dbus-daemon dbus-bin at-spi2-core python3-pyatspi libglib2.0-bin playerctl
    dpkg-dev file appstream desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
