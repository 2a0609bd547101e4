#!/bin/sh
# Installs the build into an empty DESTDIR under a prefix of its own and checks the tree:
# every installed file is there, the bundles are complete and the desktop entry is valid.
#   install-tree.sh <build folder> <work folder> <factory preset folder>
set -eu
build=$1 work=$2 presets=$3
prefix=/opt/quillfen
root=$work/root
rm -rf "$work"
mkdir -p "$work"
DESTDIR=$root cmake --install "$build" --prefix "$prefix" > "$work/install.log"

missing=0
for file in \
    lib/vst3/Quillfen.vst3/Contents/x86_64-linux/Quillfen.so \
    lib/vst3/Quillfen.vst3/Contents/Resources/QuillfenHelp.pdf \
    lib/lv2/Quillfen.lv2/libQuillfen.so lib/lv2/Quillfen.lv2/manifest.ttl \
    lib/lv2/Quillfen.lv2/dsp.ttl lib/lv2/Quillfen.lv2/ui.ttl \
    lib/lv2/Quillfen.lv2/Resources/QuillfenHelp.pdf \
    lib/quillfen/Quillfen lib/quillfen/Resources/QuillfenHelp.pdf \
    bin/quillfen bin/quillfen-render \
    share/man/man1/quillfen-render.1.gz share/man/man1/quillfen.1.gz \
    share/doc/quillfen/QuillfenHelp.pdf share/doc/quillfen/copyright share/doc/quillfen/changelog.gz \
    share/applications/quillfen.desktop \
    share/icons/hicolor/16x16/apps/quillfen.png share/icons/hicolor/32x32/apps/quillfen.png \
    share/icons/hicolor/48x48/apps/quillfen.png share/icons/hicolor/64x64/apps/quillfen.png \
    share/icons/hicolor/128x128/apps/quillfen.png share/icons/hicolor/256x256/apps/quillfen.png
do
    if [ ! -s "$root$prefix/$file" ]; then
        echo "missing: $prefix/$file"
        missing=1
    fi
done
# Each program carries the factory presets, no more and no fewer: none left over from
# an earlier build under a name that is gone.
factory=$(cd "$presets" && ls -- *.json)
for folder in lib/vst3/Quillfen.vst3/Contents/Resources lib/lv2/Quillfen.lv2/Resources lib/quillfen/Resources; do
    shipped=$(cd "$root$prefix/$folder" && ls -- *.json)
    [ "$shipped" = "$factory" ] || { echo "$folder holds other presets than $presets:"; \
        printf '%s\n' "$shipped" | grep -vxF "$factory"; missing=1; }
done
for program in bin/quillfen bin/quillfen-render lib/quillfen/Quillfen; do
    [ -x "$root$prefix/$program" ] || { echo "not executable: $prefix/$program"; missing=1; }
done
# Nothing lands outside the prefix.
outside=$(find "$root" -mindepth 1 -maxdepth 1 ! -name opt)
[ -z "$outside" ] || { echo "installed outside the prefix: $outside"; missing=1; }
[ "$missing" -eq 0 ] || exit 1

if ! command -v desktop-file-validate >/dev/null; then
    echo "the tree is complete; desktop-file-validate is missing (sh tools/setup.sh installs desktop-file-utils), so the desktop entry is unchecked"
    exit 77
fi
desktop-file-validate "$root$prefix/share/applications/quillfen.desktop"
echo "the tree under $prefix is complete and the desktop entry is valid"
