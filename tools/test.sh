#!/bin/sh
# Builds everything and runs the whole test suite. The fuzz targets run apart from it
# (sh tools/fuzz.sh, see the README): inputs that JUCE's own readers take more than a
# second over would fail it.
set -eu
cd "$(dirname "$0")/.."
sh tools/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
