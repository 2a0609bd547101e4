#!/bin/sh
# Drives real Linux hosts headlessly with the built bundles, in a temporary HOME:
# Ardour 7 (Dummy backend) with the VST3 and the LV2, and jalv on a dummy JACK server
# with the LV2.
#
#   real-hosts.sh VST3_BUNDLE LV2_BUNDLE WORK_DIR
#
# Exits 77 (skipped) when a host is not installed (sh tools/setup.sh installs them).
# REOPENS (3 unless set) is how often the session with a host-picked preset is reopened.
set -eu

vst3_bundle=$(realpath "$1")
lv2_bundle=$(realpath "$2")
work=$3
here=$(dirname "$(realpath "$0")")

lv2_uri="https://harlowe.audio/plugins/quillfen"

for tool in ardour7-lua ardour7-export jalv jackd jack_lsp jack_connect jack_metro jack_rec sox; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (sh tools/setup.sh)"; exit 77; }
done

fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work/home/.config/ardour7" "$work/home/.vst3" "$work/home/.lv2"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run" JACK_NO_AUDIO_RESERVATION=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cat > "$HOME/.config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
XML
cp -r "$vst3_bundle" "$HOME/.vst3/"
cp -r "$lv2_bundle" "$HOME/.lv2/"
# The plug-in lists the presets of its local folder as the host's programs.
mkdir -p "$XDG_DATA_HOME/Quillfen/Presets"
cp "$vst3_bundle"/Contents/Resources/*.json "$XDG_DATA_HOME/Quillfen/Presets/"
# Headless Ardour uses only VST3 plug-ins its scanner has cached, and trusts a cache
# only when it is strictly newer than the bundle.
find "$HOME/.vst3" -exec touch -d "1 minute ago" {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst3-scanner "$HOME/.vst3/Quillfen.vst3" \
    > "$work/scan.log" 2>&1 || fail "the VST3 scanner failed on the bundle (see $work/scan.log)"

# One session operation per process, each under a time limit. ardour7-export itself
# aborts now and then, even without plug-ins, so exports are retried.
run_lua() { # LOG SCRIPT SESSION [VAR=VALUE...]
    log=$1 script=$2 session=$3; shift 3
    env SESSION_DIR="$work/$session" SESSION_NAME="$session" HOSTS_DIR="$here" \
        LV2_URI="$lv2_uri" "$@" timeout 180 ardour7-lua "$here/$script" > "$work/$log.log" 2>&1 \
        || fail "$script on $session (see $work/$log.log)"
}
export_session() { # SESSION OUT.wav
    for attempt in 1 2 3 4 5; do
        if timeout 180 ardour7-export -b float -o "$work/$2" "$work/$1" "$1" > "$work/export-$1.log" 2>&1; then
            return 0
        fi
    done
    fail "ardour7-export failed five times on $1 (see $work/export-$1.log)"
}
copy_session() { # FROM TO
    cp -r "$work/$1" "$work/$2"
    mv "$work/$2/$1.ardour" "$work/$2/$2.ardour"
}
# Largest absolute sample difference between two files of the same length. A fresh
# instance glides in over its first 100 ms, which may overlap the export's start.
difference() {
    sox -m -v 1 "$work/$1" -v -1 "$work/$2" -n trim 0.1 stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}
check_crash_free() {
    if grep -q -i "segmentation\|double free\|core dumped" "$work/$1.log"; then
        fail "a crash in $1 (see $work/$1.log)"
    fi
}

echo "== Ardour: the VST3 on stereo tracks with and without strict I/O"
run_lua channels ardour-channels.lua channels
grep "^CHANNELS" "$work/channels.log" | sed 's/^/   /'
for track in strict loose; do
    grep -q "^CHANNELS $track plugin_in=4 plugin_out=2 track_out=2\$" "$work/channels.log" \
        || fail "on a stereo track ($track) the VST3 runs other than stereo with a stereo sidechain (see $work/channels.log)"
done

echo "== Ardour: recording pink noise onto a mono, a stereo and an 8-channel track"
run_lua record ardour-record.lua plain
export_session plain plain.wav

for kind in ${KINDS:-vst3 lv2}; do
    echo "== Ardour with the $kind: all effects off"
    copy_session plain "$kind-off"
    run_lua "insert-$kind-off" ardour-insert.lua "$kind-off" PLUGIN_TYPE=$kind
    check_crash_free "insert-$kind-off"
    export_session "$kind-off" "$kind-off.wav"
    off=$(difference plain.wav "$kind-off.wav")
    echo "   largest difference from the export without the plug-in: $off"
    awk -v d="$off" 'BEGIN { exit !(d <= 1e-6) }' || fail "$kind with every effect off changes the sound (difference $off)"

    echo "== Ardour with the $kind: phaser switched on by the host, saved, reopened"
    copy_session plain "$kind-phaser"
    run_lua "insert-$kind-phaser" ardour-insert.lua "$kind-phaser" PLUGIN_TYPE=$kind PHASER_ON=1
    # Ardour 7's LV2 property controls keep what the host last set and are not saved,
    # whatever the plug-in reports, so only the VST3's control can show the reopened
    # value; the host tests check that the LV2 reports its values.
    if [ "$kind" = vst3 ]; then
        run_lua "show-$kind-phaser" ardour-show.lua "$kind-phaser" PLUGIN_TYPE=$kind
        shown=$(grep -c "^HOST-VIEW .* Phaser_On=1" "$work/show-$kind-phaser.log" || true)
        [ "$shown" -eq 3 ] || fail "after reopening, Ardour does not show the $kind's phaser on for all three tracks (see $work/show-$kind-phaser.log)"
    fi
    cp -r "$work/$kind-phaser/plugins" "$work/$kind-phaser-states"
    export_session "$kind-phaser" "$kind-phaser.wav"
    on=$(difference plain.wav "$kind-phaser.wav")
    echo "   largest difference from the export without the plug-in: $on"
    awk -v d="$on" 'BEGIN { exit !(d > 1e-3) }' || fail "$kind with the phaser on sounds like no plug-in"
done

# The host picks a program, then changes a value the program set; the changed value
# must come back on every reopening, not the program's.
preset="Phaser:Slow Sweep" changed=0.6
echo "== Ardour with the vst3: preset \"$preset\" picked by the host, Phaser_Rate changed to $changed, saved, reopened ${REOPENS:-3} times"
copy_session plain vst3-preset
run_lua insert-vst3-preset ardour-preset.lua vst3-preset PRESET="$preset" PARAMETER=Phaser_Rate VALUE=$changed
grep "^PRESET-VALUE" "$work/insert-vst3-preset.log" | sed 's/^/   /'
for reopening in $(seq "${REOPENS:-3}"); do
    run_lua "show-vst3-preset-$reopening" ardour-show.lua vst3-preset PLUGIN_TYPE=vst3 PARAMETER=Phaser_Rate
    kept=$(awk -v want=$changed -F= '/^HOST-VIEW/ { d = $2 - want; if (d < 0) d = -d; if (d < 1e-3) n++ } END { print n + 0 }' \
        "$work/show-vst3-preset-$reopening.log")
    [ "$kept" -eq 3 ] || fail "reopening $reopening: Phaser_Rate is back at the preset's value on $((3 - kept)) of 3 tracks (see $work/show-vst3-preset-$reopening.log)"
done
echo "   all 3 tracks kept $changed on every reopening"

echo "== jalv on a dummy JACK server"
phaser_state=$(dirname "$(find "$work/lv2-phaser-states" -name state.ttl | head -1)")
sh "$here/jalv-check.sh" "$lv2_uri" "$work" "$phaser_state" || fail "jalv"

echo "PASS"
