# Sourced by the scripts that compare renders. audio_difference A B prints "identical",
# or "largest difference D" with the largest absolute difference of a sample of the two
# audio files (sox), whichever way it goes.
audio_difference() {
    if cmp -s "$1" "$2"; then echo identical; return; fi
    sox -q -m -v 1 "$1" -v -1 "$2" -n stat 2>&1 |
        awk '/Maximum amplitude/ { hi = $3 } /Minimum amplitude/ { lo = -$3 } END { print "largest difference " (hi > lo ? hi : lo) }'
}
