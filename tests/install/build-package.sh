#!/bin/sh
# Builds the Debian package into a folder of its own, as cpack -G DEB in the build folder does.
#   build-package.sh <build folder> <package folder>
set -eu
build=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" > "$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
ls "$out"/quillfen_*_amd64.deb
