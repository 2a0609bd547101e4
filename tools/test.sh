#!/bin/sh
# Builds everything and runs the whole test suite, then a short fuzz run where clang's
# libFuzzer is installed.
set -eu
cd "$(dirname "$0")/.."
sh tools/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

probe=$(mktemp -d)
printf 'extern "C" int LLVMFuzzerTestOneInput (const unsigned char*, unsigned long) { return 0; }\n' > "$probe/probe.cpp"
if clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
    rm -rf "$probe"
    sh tools/fuzz.sh 60
else
    rm -rf "$probe"
    echo "test.sh: clang++ -fsanitize=fuzzer does not link here, so the fuzz run is skipped"
fi
