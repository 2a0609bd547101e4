#!/bin/sh
# Runs the Windows build (tools/build-windows.sh) under Wine on a virtual display, in a
# fresh Wine prefix that is removed afterwards: the unit and editor tests, the VST3
# hosted by JUCE (its sound compared with the Linux build's), and the renderer on its
# demo and on a factory preset, compared with the Linux renderer's files.
set -eu
cd "$(dirname "$0")/.."
if [ -z "${QUILLFEN_UNDER_XVFB:-}" ]; then
    QUILLFEN_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$@"
fi
for needed in build/quillfen-render build/tests/hosted-vst3-block.f32 build-win/quillfen-render.exe; do
    [ -e "$needed" ] || { echo "test-windows.sh: $needed is missing: run sh tools/test.sh (the Linux build and tests) and sh tools/build-windows.sh first"; exit 1; }
done

work=$(mktemp -d /tmp/quillfen-wine-XXXXXX)
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() { wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
# One Wine server for the whole run: each test is a program of its own, and a server that
# quit between two of them would have the prefix start up again for the next.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot --init > /dev/null 2>&1
# A crash ends the program with a backtrace instead of a dialog that nobody closes.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f > /dev/null

QUILLFEN_HOSTED_BLOCK_REFERENCE=$(winepath -w "$PWD/build/tests/hosted-vst3-block.f32")
export QUILLFEN_HOSTED_BLOCK_REFERENCE
# Under Wine a test program now and then fails to start at all (0.03 s, no output); a
# test that fails twice fails the run.
ctest --test-dir build-win --output-on-failure --repeat until-pass:2

. tools/audio-difference.sh

# Both renderers write $name-linux.wav and $name-windows.wav with the options given.
render_linux() { build/quillfen-render "$@" --seconds 4 --out "$work/$name-linux.wav" > /dev/null; }
render_windows() {
    wine build-win/quillfen-render.exe "$@" --seconds 4 --out "$(winepath -w "$work/$name-windows.wav")" > "$work/$name-windows.log"
}
# Passes when the two renders are identical or differ by at most 1e-5 (below what a
# 16-bit file holds).
check_renders() {
    result=$(audio_difference "$work/$name-linux.wav" "$work/$name-windows.wav")
    echo "renderer, $name: Windows against Linux: $result"
    [ "$result" = identical ] || echo "$result" | awk '{ exit !($3 <= 0.00001) }' || { cat "$work/$name-windows.log"; return 1; }
}

name=demo
render_linux
render_windows
check_renders

# Under an ASCII locale Wine cannot pass the group mark of a factory file's name, so
# both read a copy.
name=factory-preset
cp "$(ls resources/presets/*.json | head -n 1)" "$work/preset.json"
render_linux --preset "$work/preset.json"
render_windows --preset "$(winepath -w "$work/preset.json")"
check_renders

# The installer, silently: the installed VST3 loads from the common VST3 folder and the
# installed renderer renders; the silent uninstall leaves nothing behind.
installer=$(ls build-win/Quillfen-*-setup.exe)
wine "$installer" /S
drive_c="$WINEPREFIX/drive_c"
installed_vst3="$drive_c/Program Files/Common Files/VST3/Quillfen.vst3"
for file in "$installed_vst3/Contents/x86_64-win/Quillfen.vst3" "$installed_vst3/Contents/Resources/QuillfenHelp.pdf" \
    "$drive_c/Program Files/Quillfen/Quillfen.exe" "$drive_c/Program Files/Quillfen/Resources/QuillfenHelp.pdf" \
    "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillfen.lnk"; do
    [ -e "$file" ] || { echo "installer: $file is missing"; exit 1; }
done
ls "$installed_vst3/Contents/Resources/"*.json > /dev/null || { echo "installer: no factory presets in the installed bundle"; exit 1; }
QUILLFEN_VST3_UNDER_TEST=$(winepath -w "$installed_vst3") wine build-win/tests/quillfen_host_tests.exe \
    --gtest_filter='HostedPlugin.Vst3BundleLoadsAndBehaves:HostedPlugin.Vst3SoundsAsTheReferenceBuild'
wine "C:\\Program Files\\Quillfen\\quillfen-render.exe" --seconds 1 --out "$(winepath -w "$work/installed.wav")" | grep "clipped by the plug-in"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillfen' /v DisplayVersion | grep -q DisplayVersion \
    || { echo "installer: not registered under Add/Remove Programs"; exit 1; }

# The uninstaller runs from a copy of itself that it starts and leaves running.
wine "C:\\Program Files\\Quillfen\\Uninstall.exe" /S
for _ in $(seq 1 60); do
    [ -e "$drive_c/Program Files/Quillfen" ] || break
    sleep 1
done
for left in "$installed_vst3" "$drive_c/Program Files/Quillfen" "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillfen.lnk"; do
    [ ! -e "$left" ] || { echo "uninstaller: $left is left behind"; exit 1; }
done
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillfen' > /dev/null 2>&1; then
    echo "uninstaller: the Add/Remove Programs entry is left behind"; exit 1
fi
echo "installer: installs, runs and uninstalls silently, leaving nothing"
