#!/bin/sh
# Usage: writes-format.sh RENDER OUT_DIR
# Renders the demo to files whose extensions name WAV or AIFF, in either case, and
# passes when each file starts with that format's header and reads back as input.
render=$1; out=$2
for case in wav:RIFF....WAVE aiff:FORM....AIFF AIF:FORM....AIFF WAV:RIFF....WAVE; do
    file=$out/format.${case%%:*}
    "$render" --out "$file" --seconds 0.1 > /dev/null || exit 1
    head=$(head -c 12 "$file" | tr -c 'A-Z' '.')
    if [ "$head" != "${case#*:}" ]; then echo "$file starts with $head, expected ${case#*:}"; exit 1; fi
    "$render" --in "$file" --out "$out/format-read.wav" | grep -q 'rendered 0.10 s' || { echo "$file does not read back"; exit 1; }
done
exit 0
