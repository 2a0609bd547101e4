#!/bin/sh
# Unpacks the package into a root of its own and runs what it ships from there: the LV2
# through LV2_PATH, the VST3 through a host program, the renderer on its demo; checks its
# version, man page and documents.
#   check-package.sh <package folder> <version> <LV2 URI> <quillfen_unpacked_bundle_tests>
set -eu
out=$1 version=$2 uri=$3 bundle_tests=$4
deb=$out/quillfen_${version}_amd64.deb
root=$out/root
rm -rf "$root"
dpkg-deb -x "$deb" "$root"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "package version is not $version"; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q libc6 || { echo "no run-time dependencies computed"; exit 1; }
for file in usr/share/doc/quillfen/copyright usr/share/doc/quillfen/changelog.gz usr/share/man/man1/quillfen-render.1.gz \
    usr/share/man/man1/quillfen.1.gz usr/lib/vst3/Quillfen.vst3/Contents/x86_64-linux/Quillfen.so usr/bin/quillfen; do
    [ -s "$root/$file" ] || { echo "missing: /$file"; exit 1; }
done
zcat "$root/usr/share/doc/quillfen/changelog.gz" | head -1 | grep -q "^quillfen ($version)" \
    || { echo "the changelog's newest entry is not $version"; exit 1; }
for page in quillfen quillfen-render; do
    zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "Quillfen $version" \
        || { echo "the man page of $page does not carry $version"; exit 1; }
done

ports=$(LV2_PATH=$root/usr/lib/lv2 lv2info "$uri" | grep -c 'Port [0-9]*:')
[ "$ports" -gt 0 ] || { echo "lv2info lists no ports of $uri"; exit 1; }

HOME=$out/home XDG_CONFIG_HOME=$out/home/.config XDG_DATA_HOME=$out/home/.local/share
export HOME XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME"
"$root/usr/bin/quillfen-render" --version | grep -qx "quillfen-render $version"
"$root/usr/bin/quillfen-render" --out "$out/demo.wav" --seconds 1 | grep "clipped by the plug-in"
QUILLFEN_UNPACKED_VST3=$root/usr/lib/vst3/Quillfen.vst3 "$bundle_tests"
echo "the unpacked LV2 lists $ports ports, the unpacked VST3 runs in a host and the unpacked renderer renders its demo"
