#!/bin/sh
# Usage: progress-redraws.sh RENDER OUT_DIR
# Renders a long demo in many small blocks and passes when the progress bar was drawn
# at most four times a second (plus its first and last drawing), not once a block.
render=$1; out=$2
start=$(date +%s)
"$render" --out "$out/progress.wav" --seconds 25 --block 16 2> "$out/progress.txt" >/dev/null || exit 1
seconds=$(($(date +%s) - start + 1))
draws=$(tr '\r' '\n' < "$out/progress.txt" | grep -c '^\[')
echo "$draws drawings in about $seconds s"
[ "$draws" -ge 2 ] && [ "$draws" -le $((4 * seconds + 2)) ]
