#!/bin/sh
# Usage: make-inputs.sh DIR
# Writes the renderer's test inputs into DIR: small WAV and AIFF files whose headers
# are written byte by byte (sound ones and broken ones), and state records.
set -e
out=$1
mkdir -p "$out"

byte() { printf "\\$(printf %03o $(($1 & 255)))"; }
le16() { byte "$1"; byte $(($1 >> 8)); }
le32() { le16 "$1"; le16 $(($1 >> 16)); }
be16() { byte $(($1 >> 8)); byte "$1"; }
be32() { be16 $(($1 >> 16)); be16 "$1"; }
zeros() { head -c "$1" /dev/zero; }

# A chunk: ID, the size its header states, and that many bytes of silence unless
# BYTES says how many the file really gets.
chunk() { printf '%s' "$1"; le32 "$2"; zeros "${3:-$2}"; }
# fmt TAG CHANNELS RATE BITS [BLOCK_ALIGN]
fmt() {
    align=${5:-$(($2 * $4 / 8))}
    printf 'fmt '; le32 16; le16 "$1"; le16 "$2"; le32 "$3"; le32 $(($3 * align)); le16 "$align"; le16 "$4"
}
# fmtx CHANNELS RATE BITS SUB_FORMAT: WAVE_FORMAT_EXTENSIBLE
fmtx() {
    printf 'fmt '; le32 40; le16 65534; le16 "$1"; le32 "$2"; le32 $(($2 * $1 * $3 / 8)); le16 $(($1 * $3 / 8)); le16 "$3"
    le16 22; le16 "$3"; le32 0; le16 "$4"; printf '\000\000\000\000\020\000\200\000\000\252\000\070\233\161'
}
# wav NAME [RIFF_SIZE]: the chunks from standard input under a RIFF WAVE header.
wav() {
    cat > "$out/.body"
    size=${2:-$(($(wc -c < "$out/.body") + 4))}
    { printf RIFF; le32 "$size"; printf WAVE; cat "$out/.body"; } > "$out/$1"
    rm "$out/.body"
}

# The 80-bit extended float of a whole sample rate.
rate80() {
    e=0; while [ $((1 << (e + 1))) -le "$1" ]; do e=$((e + 1)); done
    be16 $((16383 + e)); be32 $(($1 << (31 - e))); be32 0
}
# comm CHANNELS FRAMES BITS RATE [COMPRESSION]: AIFC when a compression is given
comm() {
    printf COMM
    if [ -n "$5" ]; then be32 24; else be32 18; fi
    be16 "$1"; be32 "$2"; be16 "$3"; rate80 "$4"
    if [ -n "$5" ]; then printf '%s\000\000' "$5"; fi
}
# ssnd BYTES: a sound data chunk holding BYTES of silence
ssnd() { printf SSND; be32 $(($1 + 8)); be32 0; be32 0; zeros "$1"; }
# comt COUNT: a comment chunk that says it holds COUNT notes and holds one, "hi"
comt() { printf COMT; be32 12; be16 "$1"; be32 0; be16 0; be16 2; printf hi; }
# mark COUNT: a marker chunk that says it holds COUNT markers and holds one, "abc"
mark() { printf MARK; be32 12; be16 "$1"; be16 1; be32 0; byte 3; printf abc; }
# aiff NAME TYPE [FORM_SIZE]: the chunks from standard input under a FORM header.
aiff() {
    cat > "$out/.body"
    size=${3:-$(($(wc -c < "$out/.body") + 4))}
    { printf FORM; be32 "$size"; printf '%s' "$2"; cat "$out/.body"; } > "$out/$1"
    rm "$out/.body"
}

# Sound files: 4800 frames, a tenth of a second at 48 kHz.
{ fmt 1 1 48000 16; chunk data 9600; } | wav pcm16.wav
{ fmt 1 1 48000 16; chunk data 4294967295 9600; } | wav streamed.wav 4294967295
{ fmtx 2 48000 24 1; chunk data 28800; } | wav extensible24.wav
{ comm 2 4800 16 48000; ssnd 19200; } | aiff pcm16.aiff AIFF
{ comm 1 4800 32 48000 fl32; ssnd 19200; } | aiff float32.aifc AIFC
{ comt 1; mark 1; comm 2 4800 16 48000; ssnd 19200; } | aiff notes-and-markers.aiff AIFF
# An XML chunk cut off inside a character; the audio is read without it.
{ fmt 1 1 48000 16; printf iXML; le32 4; printf '<\261L\375'; chunk data 9600; } | wav broken-xml.wav
{ fmt 1 16 48000 16; chunk data 153600; } | wav sixteen-channels.wav
{ fmt 1 16 768000 16; chunk data 32; } | wav sixteen-channels-768k.wav

# Broken and unsupported files.
: > "$out/empty.wav"
printf 'RIFF\044\000\000\000' > "$out/riff-header-only.wav"
printf 'just some text, no audio\n' > "$out/text.wav"
{ printf 'fmt '; le32 16; zeros 6; } | wav cut-in-format.wav 36
{ fmt 1 1 48000 16; } | wav no-data.wav
{ chunk data 9600; } | wav no-format.wav
{ chunk data 9600; fmt 1 1 48000 16; } | wav data-before-format.wav
{ fmt 1 1 48000 16; chunk data 9600 9590; } | wav data-cut-short.wav
{ chunk LIST 2147483647 8; fmt 1 1 48000 16; chunk data 9600; } | wav chunk-past-end.wav
{ fmt 3 1 48000 16; chunk data 9600; } | wav float16.wav
{ fmt 3 1 48000 64; chunk data 38400; } | wav float64.wav
{ fmt 6 1 8000 8; chunk data 800; } | wav alaw.wav
{ fmt 7 1 8000 8; chunk data 800; } | wav mulaw.wav
{ fmt 17 1 8000 4 256; chunk data 2048; } | wav ima-adpcm.wav
{ fmt 1 1 48000 12 2; chunk data 9600; } | wav pcm12.wav
{ fmt 1 2 48000 16 8; chunk data 9600; } | wav wrong-block-align.wav
{ fmt 1 1 2000000000 16; chunk data 9600; } | wav rate-2ghz.wav
{ fmt 1 18 48000 16; chunk data 3456; } | wav eighteen-channels.wav
{ fmt 1 0 48000 16 2; chunk data 9600; } | wav no-channels.wav
{ comm 2 2147483648 16 48000; ssnd 19200; } | aiff frames-80000000.aiff AIFF
{ comm 2 4294967295 16 48000; ssnd 19200; } | aiff frames-ffffffff.aiff AIFF
# A rate of 2^100 Hz, beyond every integer.
{ printf COMM; be32 18; be16 1; be32 4800; be16 16; be16 $((16383 + 100)); be32 2147483648; be32 0; ssnd 9600; } | aiff rate-2e100.aiff AIFF
{ comm 2 4800 16 48000; printf SSND; be32 19208; be32 0; be32 0; zeros 10000; } | aiff cut-short.aiff AIFF 19246
{ comm 2 4800 16 48000; } | aiff no-sound.aiff AIFF
{ comm 1 4800 64 48000 fl64; ssnd 38400; } | aiff float64.aifc AIFC
{ comt 40000; comm 2 4800 16 48000; ssnd 19200; } | aiff comment-count-lies.aiff AIFF
{ comm 2 4800 16 48000; mark 300; ssnd 19200; } | aiff marker-count-lies.aiff AIFF
# A comment chunk whose header starts 2 bytes before the end of the FORM chunk.
{ comm 2 4800 16 48000; ssnd 19200; printf COMT; be32 3071; printf '\377\377'; zeros 3069; } | aiff past-form-end.aiff AIFF 19248
{ comm 1 4800 16 48000 alaw; ssnd 4800; } | aiff alaw.aifc AIFC
{ comm 1 4800 16 48000 ulaw; ssnd 4800; } | aiff ulaw.aifc AIFC

# State records.
printf '{\r\n  "version": 66564,\r\n  "In Gain": 0.0,\r\n  "Dry Wet": \r\n}\r\n' > "$out/invalid.json"
printf '[1, 2]\n' > "$out/array.json"
: > "$out/empty.json"
printf '{ "version": 66564 }\n}\n' > "$out/trailing.json"
printf '{ "version": 66564, "Wah_Frq": 2500, "Colour": 3 }\n' > "$out/unknown-keys.json"
printf '{ "Wah_On": 1, "Wah_Freq": 2500 }\n' > "$out/no-version.json"
printf '{ "version": 66000, "Phaser_LFOFrac": 3, "In Gain": 0.5, "Out Gain": 2 }\n' > "$out/old-version.json"
printf '{ "version": 66564, "In Gain": 1e9, "Dry Wet": -5, "BPM": 120 }\n' > "$out/out-of-range.json"
printf '{ "version": 66564, "In Gain": "loud", "Dry Wet": [100] }\n' > "$out/not-numbers.json"
printf '{ "version": 66564, "midi_progr_change_mode": 7, "midi_CC_receive_mode": -3, "midi_progr_change_channel": 99, "Wah_On": 1, "Wah_Src": 9 }\n' > "$out/odd-midi.json"
printf '{ "version": 66564, "PresetComment": "\351t\351" }\n' > "$out/latin1.json"
# Records far outside a record's shape, refused before any parser sees them: nested
# 50,000 levels deep, and 400,000 keys in about 5 MB.
head -c 50000 /dev/zero | tr '\0' '[' > "$out/deep-arrays.json"
yes '{"a":' | head -n 50000 | tr -d '\n' > "$out/deep-objects.json"
awk 'BEGIN { printf "{"; for (i = 0; i < 400000; ++i) printf "%s\"key%d\": %d", (i ? ", " : ""), i, i; print "}" }' > "$out/many-keys.json"
