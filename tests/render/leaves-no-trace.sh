#!/bin/sh
# Usage: leaves-no-trace.sh RENDER PRESET OUT_DIR
# Renders with the preset while HOME and XDG_CONFIG_HOME point at an empty folder,
# and passes when the render succeeds and the folder is still empty afterwards.
render=$1; preset=$2; out=$3
home=$(mktemp -d "$out/home.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/.config "$render" --preset "$preset" --out "$out/no-trace.wav" --seconds 0.1 || exit 1
left=$(cd "$home" && find . -mindepth 1)
if [ -n "$left" ]; then echo "the render left this in HOME:"; echo "$left"; exit 1; fi
exit 0
