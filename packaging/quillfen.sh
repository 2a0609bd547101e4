#!/bin/sh
# Starts the Standalone from its own folder, where it finds the factory presets and
# the manual in Resources beside it.
exec "$(dirname "$(readlink -f "$0")")/../lib/quillfen/Quillfen" "$@"
