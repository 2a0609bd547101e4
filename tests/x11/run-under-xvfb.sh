#!/bin/sh
# Runs a test program on a virtual X server of its own, large enough for the editor.
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIP: xvfb-run is not installed (tools/setup.sh installs xvfb)"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
