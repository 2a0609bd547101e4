#!/bin/sh
# Builds everything and runs the whole test suite, then, where clang with its libFuzzer
# runtime is installed, the fuzz targets' short run (a minute each, see the README).
set -eu
cd "$(dirname "$0")/.."
sh tools/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

canFuzz() {
    probe=$(mktemp -d)
    trap 'rm -rf "$probe"' EXIT
    echo 'extern "C" int LLVMFuzzerTestOneInput (const char*, unsigned long) { return 0; }' > "$probe/probe.cpp"
    command -v clang++ >/dev/null 2>&1 && clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null
}
if canFuzz; then
    sh tools/fuzz.sh 60
else
    echo "test.sh: no clang with libFuzzer here, so the fuzz targets did not run"
fi
