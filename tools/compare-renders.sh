#!/bin/sh
# Renders a fixed set of files through the renderer, or compares two such sets: the
# demo, every factory preset over the demo with a sidechain, and three presets on 1-,
# 3- and 16-channel material. Made to check that a change to the engine keeps the sound.
#
#   sh tools/compare-renders.sh render DIR [RENDERER]   (default build/quillfen-render)
#   sh tools/compare-renders.sh compare BEFORE AFTER [LIMIT]
#
# compare prints, per file, identical or the largest difference of a sample, and fails
# when one exceeds LIMIT (default 0.00001).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

render_set() {
    out=$1
    renderer=${2:-$root/build/quillfen-render}
    mkdir -p "$out/material"
    m=$out/material
    # A pulsing sidechain, and material of 1, 3 and 16 channels: plucked tones, each
    # channel its own pitch, with a little noise.
    sox -q -n -r 48000 -c 1 -b 24 "$m/sidechain.wav" synth 8 sine 90 tremolo 3 100 vol 0.7
    for channels in 1 3 16; do
        tones=""
        c=0
        while [ $c -lt $channels ]; do
            tones="$tones pluck $((110 + 37 * c))"
            c=$((c + 1))
        done
        sox -q -n -r 48000 -c $channels -b 24 "$m/tones-$channels.wav" synth 4 $tones vol 0.5
    done

    "$renderer" --out "$out/demo.wav" >/dev/null
    for preset in "$root"/resources/presets/*.json; do
        name=$(basename "$preset" .json)
        "$renderer" --preset "$preset" --sidechain "$m/sidechain.wav" --out "$out/preset $name.wav" >/dev/null
    done
    set -- "Chains꞉Serial Funk" "Chorus꞉Lush Ensemble" "Tremolo꞉Harmonic Vibe"
    for channels in 1 3 16; do
        for preset in "$@"; do
            "$renderer" --in "$m/tones-$channels.wav" --preset "$root/resources/presets/$preset.json" --tail 1 \
                --out "$out/$channels channels $preset.wav" >/dev/null
        done
    done
}

. "$root/tools/audio-difference.sh"

compare_sets() {
    before=$1 after=$2 limit=${3:-0.00001}
    failed=0
    for file in "$before"/*.wav; do
        name=$(basename "$file")
        if [ ! -f "$after/$name" ]; then
            echo "missing: $name"
            failed=1
            continue
        fi
        result=$(audio_difference "$file" "$after/$name")
        if [ "$result" = identical ]; then
            echo "identical: $name"
        else
            difference=${result##* }
            echo "differs by $difference: $name"
            if awk -v d="$difference" -v l="$limit" 'BEGIN { exit !(d > l) }'; then
                failed=1
            fi
        fi
    done
    return $failed
}

case ${1:-} in
    render) shift; render_set "$@" ;;
    compare) shift; compare_sets "$@" ;;
    *) sed -n '2,10p' "$0" >&2; exit 2 ;;
esac
