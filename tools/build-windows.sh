#!/bin/sh
# Cross-builds the Windows VST3, Standalone, renderer and their tests into ./build-win
# with MinGW-w64 (the README's "Windows" section says what lands where).
set -eu
cd "$(dirname "$0")/.."
sh tools/setup.sh
deps="$PWD/build-win/deps"
sh tools/windows/build-deps.sh "$deps"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64.cmake -DQUILLFEN_WINDOWS_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_BUILD_BENCHMARKS=OFF
cmake --build build-win -j"$(nproc)"
