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
trap 'rm -f "$out"' EXIT

valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='QuillfenAudioProcessor::processBlock*' \
    "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.05 >/dev/null 2>&1
total=$(callgrind_annotate "$out" 2>/dev/null | grep 'PROGRAM TOTALS' | awk '{ gsub(",", "", $1); print $1 }')
# The blocks are the calls into processBlock, from the benchmark's uncounted code: in the
# raw file, the calls= lines that follow a cfn= naming it (by its number after the first).
id=$(grep -o '^c\?fn=([0-9]*) QuillfenAudioProcessor::processBlock(' "$out" | head -n 1 | grep -o '([0-9]*)')
blocks=$(awk -v ref="cfn=$id" '/^cfn=/ { hit = index($0, ref) == 1; next } hit && /^calls=/ { sub("calls=", ""); s += $1; hit = 0 } END { print s }' "$out")
echo "$filter: $(echo "$total / ($blocks * $block * $channels)" | bc) instructions per sample and channel"
