#!/bin/sh
# Installs the Debian 12 packages that building and testing Quillfen need.
# Safe to run again: apt-get skips what is already installed.
set -eu

packages="build-essential cmake pkg-config git
  juce-modules-source libmsgpack-cxx-dev libxsimd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libpng-dev libjpeg-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev libxtst-dev
  lv2-dev lilv-utils
  groff img2pdf
  lintian desktop-file-utils
  ardour jalv jackd2 sox xvfb xauth
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev nsis"

missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done

if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
