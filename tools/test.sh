#!/bin/sh
# Builds everything and runs the whole test suite, then the fuzz targets' short run
# (a minute each, with clang; see the README).
set -eu
cd "$(dirname "$0")/.."
sh tools/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
sh tools/fuzz.sh 60
