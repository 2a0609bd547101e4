#!/bin/sh
# jalv on a dummy JACK server: the LV2 instantiates with stereo ports, passes a click
# track unchanged with every effect off, and a saved state that switches the phaser on
# changes it.
#
#   jalv-check.sh LV2_URI WORK_DIR PHASER_STATE_DIR
set -eu

uri=$1
work=$2/jalv
state=$3
mkdir -p "$work"

fail() { echo "FAIL: $*"; exit 1; }

# One fixed name: JACK reclaims a server entry of the same name that a killed run left
# behind, while leftovers of other names count towards its limit of eight servers.
export JACK_DEFAULT_SERVER="quillfen-test"
jackd --no-realtime -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
pids=""
# The clients are killed outright: a JACK client's own TERM handler may wait forever
# for a server that is going away. The server ends on TERM, or is killed after 10 s.
cleanup() {
    for pid in $pids; do kill -KILL "$pid" 2>/dev/null || true; done
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
    kill "$jackd_pid" 2>/dev/null || true
    (sleep 10; kill -KILL "$jackd_pid" 2>/dev/null) > /dev/null 2>&1 &
    watchdog=$!
    wait "$jackd_pid" 2>/dev/null || true
    kill "$watchdog" 2>/dev/null || true
}
trap cleanup EXIT INT TERM
timeout 20 jack_wait -w > /dev/null 2>&1 || fail "the dummy JACK server does not start (see $work/jackd.log)"

jack_metro -n metro -b 240 -f 440 -A 0.4 -D 60 > "$work/metro.log" 2>&1 &
pids="$pids $!"

# run_plugin NAME [jalv options]: starts jalv as JACK client NAME, feeds the click
# into its main inputs and records two seconds of its outputs beside the click.
run_plugin() {
    name=$1; shift
    # jalv reads commands from its standard input and quits at its end: a silent
    # writer keeps it running. Both are jobs of their own, so that each can be ended.
    rm -f "$work/$name.commands" && mkfifo "$work/$name.commands"
    sleep 60 > "$work/$name.commands" &
    pids="$pids $!"
    jalv -x -n "$name" "$@" "$uri" < "$work/$name.commands" > "$work/$name.log" 2>&1 &
    pids="$pids $!"
    for attempt in $(seq 50); do
        jack_lsp 2>/dev/null | grep -q "^$name:" && break
        sleep 0.2
    done
    jack_lsp 2>/dev/null | grep -q "^$name:" || fail "jalv does not start the plug-in (see $work/$name.log)"
    metro_port=$(jack_lsp | grep "^metro:" | head -1)
    jack_connect "$metro_port" "$name:audio_in_1"
    jack_connect "$metro_port" "$name:audio_in_2"
    sleep 0.5 # the fresh instance fades in
    timeout 20 jack_rec -f "$work/$name.wav" -d 2 "$name:audio_out_1" "$name:audio_out_2" "$metro_port" \
        > "$work/rec-$name.log" 2>&1 || fail "jack_rec failed (see $work/rec-$name.log)"
}
# Largest absolute difference between output channel $2 and the click (channel 3),
# after the half second in which jack_rec joins the graph (one block may then come
# through a cycle late).
difference_from_click() {
    sox "$work/$1.wav" -n remix "$2"v1,3v-1 trim 0.5 stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}

run_plugin quillfen
inputs=$(jack_lsp quillfen: | grep -c "audio_in_" || true)
outputs=$(jack_lsp quillfen: | grep -c "audio_out_" || true)
echo "   jalv ports: $inputs audio inputs (main and sidechain), $outputs audio outputs"
[ "$inputs" -eq 4 ] && [ "$outputs" -eq 2 ] || fail "expected stereo in, stereo sidechain and stereo out"
for channel in 1 2; do
    d=$(difference_from_click quillfen "$channel")
    echo "   output $channel differs from the click by at most $d"
    awk -v d="$d" 'BEGIN { exit !(d <= 1e-4) }' || fail "with every effect off, output $channel is not the input"
done

run_plugin quillfen-phaser -l "$state"
d=$(difference_from_click quillfen-phaser 1)
echo "   with the saved phaser state, output 1 differs from the click by $d"
awk -v d="$d" 'BEGIN { exit !(d > 1e-2) }' || fail "the saved state with the phaser on did not change the sound"
if grep -q -i "segmentation\|double free\|core dumped" "$work"/*.log; then
    fail "a crash (see $work)"
fi
echo "   jalv: PASS"
