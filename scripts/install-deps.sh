#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev libcairo2-dev libfontconfig-dev fonts-dejavu-core
  libx11-dev libx11-xcb-dev libxcb1-dev libxcb-xfixes0-dev libxcb-icccm4-dev libxcb-util-dev libxcb-shm0-dev
  libgl-dev libgl1-mesa-dri libglx-mesa0 xvfb xauth x11-utils
  # The editor's desktop programs (file dialogs, clipboard, links); the GUI tests click with xdotool.
  zenity xclip xdg-utils xdotool
  # The fuzz targets: clang and its runtime libraries, libFuzzer among them; the source format;
  # lld, which links the test build.
  clang libclang-rt-14-dev clang-format lld
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
