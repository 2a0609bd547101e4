#!/bin/sh
# Installs the built Quillfen for the current user, without root: the plug-ins into
# ~/.vst3 and ~/.lv2, the programs into ~/.local/bin, the desktop entry, icon, man page
# and manual under ~/.local/share. The build folder's own install paths are put back
# afterwards.
#   sh tools/install-user.sh [build folder]
set -eu
build=${1:-build}
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
prefix=$(cache_value CMAKE_INSTALL_PREFIX)
vst3_dir=$(cache_value QUILLFEN_INSTALL_VST3_DIR)
lv2_dir=$(cache_value QUILLFEN_INSTALL_LV2_DIR)

cmake "$build" -DCMAKE_INSTALL_PREFIX="$HOME/.local" \
    -DQUILLFEN_INSTALL_VST3_DIR="$HOME/.vst3" -DQUILLFEN_INSTALL_LV2_DIR="$HOME/.lv2" >/dev/null
status=0
cmake --install "$build" || status=$?
cmake "$build" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQUILLFEN_INSTALL_VST3_DIR="$vst3_dir" -DQUILLFEN_INSTALL_LV2_DIR="$lv2_dir" >/dev/null
exit "$status"
