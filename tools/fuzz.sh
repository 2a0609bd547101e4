#!/bin/sh
# Usage: tools/fuzz.sh [SECONDS] [TARGET...]
# Builds the libFuzzer targets with clang in build-fuzz and runs each for SECONDS
# (default 60), one after the other: state_record, preset_file, render_preset,
# midi_packets and audio_file unless TARGETs are named. An input that takes more than a second counts as
# a finding. Each target starts from its seeds in fuzz/corpus (the preset targets also
# from the factory presets) and keeps what it learns in build-fuzz/corpus; findings land
# in build-fuzz/findings. JOBS sets the build's parallel jobs (default: all cores).
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-state_record preset_file render_preset midi_packets audio_file}
dir=build-fuzz

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DQUILLFEN_FUZZ=ON -DQUILLFEN_BUILD_TESTS=OFF -DQUILLFEN_BUILD_BENCHMARKS=OFF -DQUILLFEN_BUILD_MANUAL=OFF >/dev/null
cmake --build "$dir" -j"${JOBS:-$(nproc)}" --target quillfen_fuzz

# The targets make their own temporary homes in TMPDIR; this one also catches anything
# before that.
home=$(mktemp -d /tmp/quillfen-fuzz-XXXXXX)
trap 'rm -rf "$home"' EXIT
export TMPDIR="$home" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$(pwd)/tools/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$(pwd)/tools/sanitizers/lsan.supp:print_suppressions=0"

failed=""
summary=""
for target in $targets; do
    seeds=""
    [ -d "fuzz/corpus/$target" ] && seeds=fuzz/corpus/$target
    case $target in state_record | preset_file | render_preset) seeds="$seeds resources/presets" ;; esac
    mkdir -p "$dir/corpus/$target" "$dir/findings/$target"
    log=$dir/findings/$target.log
    echo "== $target, $seconds s"
    status=0
    "$dir/fuzz/quillfen_fuzz_$target" -timeout=1 -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$dir/findings/$target/" "$dir/corpus/$target" $seeds >"$log" 2>&1 || status=$?
    # The last status line: executions, coverage (cov: edges, ft: features) and corpus.
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    if [ "$status" -ne 0 ]; then
        failed="$failed $target"
        tail -n 40 "$log"
        summary="$summary$target: FINDING after ${runs:-?} runs, see $log and $dir/findings/$target/
"
    else
        summary="$summary$target: ${runs:-?} runs in $seconds s; $(echo "$last" | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[^ ]+')
"
    fi
done
printf '\n%s' "$summary"
if [ -n "$failed" ]; then
    echo "fuzz.sh: findings in:$failed" >&2
    exit 1
fi
