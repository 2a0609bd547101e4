#!/bin/sh
# Builds everything and runs the whole test suite.
set -eu
cd "$(dirname "$0")/.."
sh tools/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
