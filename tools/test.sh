#!/bin/sh
# Builds everything and runs the whole test suite, then the Windows build's tests under
# Wine and the fuzz targets' short run (a minute each, with clang; see the README).
set -eu
cd "$(dirname "$0")/.."
sh tools/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
    sh tools/build-windows.sh
    sh tools/test-windows.sh
else
    echo "test.sh: no MinGW-w64 compiler or no Wine (sh tools/setup.sh installs them): the Windows build is not tested"
fi
sh tools/fuzz.sh 60
