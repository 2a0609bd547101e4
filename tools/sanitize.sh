#!/bin/sh
# Usage: tools/sanitize.sh [address|thread]
# Builds the unit tests with sanitizers in a build folder of their own and runs them.
#   address: AddressSanitizer and UndefinedBehaviorSanitizer (build-asan) over the whole
#            unit-test suite and the renderer's tests (render.*).
#   thread:  ThreadSanitizer (build-tsan) over the tests that run the plug-in from more
#            than one thread.
# The first error ends a run. JOBS sets the build's parallel jobs (default: all cores).
# Reports that belong to JUCE itself are suppressed in tools/sanitizers/.
set -eu
cd "$(dirname "$0")/.."
kind=${1:-address}
case $kind in
    address) dir=build-asan; targets="quillfen_tests quillfen-render" ;;
    thread) dir=build-tsan; targets=quillfen_tests ;;
    *) echo "usage: tools/sanitize.sh [address|thread]" >&2; exit 2 ;;
esac

# Parameter changes from other threads, the modulation-source hand-over and resync,
# the MIDI input and its handlers, the preset list read by host threads, the cloud
# scanner and the editor beside a running audio thread.
thread_tests='^(ModulationHandover|ModulationProcessor|MidiReceive|MidiSystemInput|MidiProgramChange|MidiControllerMap'
thread_tests=$thread_tests'|PresetPrograms|PresetLibraryAlone|CloudScanner|CloudPresetList)\.'
thread_tests=$thread_tests'|^Chain\.TransportStartResetsTheChannelsAndCountsOneResync$'
thread_tests=$thread_tests'|^ProcessorFixture\.EditorComingAndGoingLeavesTheAudioThreadAllocationFree$'

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_SANITIZE="$kind" \
    -DQUILLFEN_BUILD_BENCHMARKS=OFF -DQUILLFEN_BUILD_MANUAL=OFF >/dev/null
cmake --build "$dir" -j"${JOBS:-$(nproc)}" --target $targets

# Nothing reaches the real home, whatever a test forgets.
home=$(mktemp -d /tmp/quillfen-sanitize-XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
supp=$(pwd)/tools/sanitizers
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp:print_suppressions=0"

# Each test runs in a process of its own, as in the normal test run: the process keeps
# one cloud scanner and one message queue, which a test may leave in any state.
start=$(date +%s)
if [ "$kind" = address ]; then
    # Everything built here: the unit tests and the renderer's tests.
    ctest --test-dir "$dir" -E '^hosts\.|_NOT_BUILT$' --output-on-failure -j"${JOBS:-$(nproc)}"
else
    ctest --test-dir "$dir" -R "$thread_tests" --output-on-failure -j"${JOBS:-$(nproc)}"
fi
echo "sanitize.sh $kind: every run passed in $(($(date +%s) - start)) s"
