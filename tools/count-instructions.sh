#!/bin/sh
# Instructions that processBlock executes per sample and channel, counted by callgrind
# (apt-get install valgrind): a figure that, unlike the timings, does not move with the
# load on the machine. Counts every block the benchmark runs, its settling included.
#
#   sh tools/count-instructions.sh 'processBlock/scenario:4/channels:2/block:512'
set -eu
filter=${1:-'processBlock/scenario:4/channels:2/block:512'}
bench=${BENCH:-build/bench/quillfen_bench}
block=$(echo "$filter" | sed -n 's/.*block:\([0-9]*\).*/\1/p')
channels=$(echo "$filter" | sed -n 's/.*channels:\([0-9]*\).*/\1/p')
out=$(mktemp)
trap 'rm -f "$out" "$out.tree"' EXIT

valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='QuillfenAudioProcessor::processBlock*' \
    "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.05 >/dev/null 2>&1
callgrind_annotate --threshold=100 --tree=calling "$out" >"$out.tree" 2>/dev/null

total=$(grep 'PROGRAM TOTALS' "$out.tree" | awk '{ gsub(",", "", $1); print $1 }')
# Called once per block; the Release build keeps it a call of its own.
blocks=$(grep -E '> .*refreshParameterSnapshot.*x\)' "$out.tree" | grep -o '([0-9,]*x)' | head -n 1 | tr -d '(),x')
echo "$filter: $(echo "$total / ($blocks * $block * $channels)" | bc) instructions per sample and channel"
