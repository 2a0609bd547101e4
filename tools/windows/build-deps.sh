#!/bin/sh
# Builds the static libraries that JUCE's image loaders need for Windows (libpng and
# libjpeg-turbo, which Debian does not package for MinGW) from Debian's source packages,
# into the prefix given as the first argument. zlib comes from libz-mingw-w64-dev.
# Does nothing when the prefix already holds both.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1
[ -f "$prefix/lib/libpng.a" ] && [ -f "$prefix/lib/libjpeg.a" ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
# apt-get source needs a deb-src entry for the release's main archive.
if ! apt-get source --print-uris libpng1.6 >/dev/null 2>&1; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        | $SUDO tee /etc/apt/sources.list.d/quillfen-deb-src.sources >/dev/null
    $SUDO apt-get update
fi

mkdir -p "$prefix/src"
cd "$prefix/src"
rm -rf libpng1.6-* libjpeg-turbo-*
apt-get source --download-only libpng1.6 libjpeg-turbo
for dsc in libpng1.6_*.dsc libjpeg-turbo_*.dsc; do dpkg-source -x "$dsc"; done

toolchain="$root/cmake/MinGW-w64.cmake"
zlib=/usr/x86_64-w64-mingw32/lib/libz.a
cmake_static() {
    src=$1; shift
    cmake -S "$src" -B "$src/build-mingw" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@"
    cmake --build "$src/build-mingw" -j"$(nproc)"
    cmake --install "$src/build-mingw"
}
source_dir() { ls -d "$PWD/$1"-*/ | head -n 1; }

png=$(source_dir libpng1.6)
cmake_static "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
jpeg=$(source_dir libjpeg-turbo)
cmake_static "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
# JUCE reads libjpeg's internals too, as Debian's libjpeg-dev ships them.
cp "$jpeg/jpegint.h" "$prefix/include/"
# JUCE includes jpeglib.h inside a namespace of its own after windows.h, whose rpcndr.h
# keeps jconfig.h from declaring "boolean" there; the same typedef twice is harmless.
sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* declared in every scope that includes it */|' "$prefix/include/jconfig.h"
