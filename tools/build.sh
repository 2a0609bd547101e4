#!/bin/sh
# Configures and builds everything (plug-in formats, renderer, tests, benchmarks) in ./build.
set -eu
cd "$(dirname "$0")/.."
sh tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
