#!/bin/sh
# Debian's package checker finds neither errors nor warnings in the package.
#   lintian.sh <package folder>
set -eu
if ! command -v lintian >/dev/null; then
    echo "lintian is missing (sh tools/setup.sh installs it), so the package is unchecked"
    exit 77
fi
# lintian fails on the tags named, and on any trouble of its own.
lintian --fail-on error,warning --tag-display-limit 0 "$1"/quillfen_*_amd64.deb
