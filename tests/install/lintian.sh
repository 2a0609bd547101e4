#!/bin/sh
# Debian's package checker finds no errors in the package (warnings are listed).
#   lintian.sh <package folder>
set -eu
if ! command -v lintian >/dev/null; then
    echo "lintian is missing (sh tools/setup.sh installs it), so the package is unchecked"
    exit 77
fi
# lintian fails on errors only (its default --fail-on), and on any trouble of its own.
lintian --tag-display-limit 0 "$1"/quillfen_*_amd64.deb
