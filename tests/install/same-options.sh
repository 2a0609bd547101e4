#!/bin/sh
# The man page lists the same options as the renderer's --help, in the same order.
#   same-options.sh <quillfen-render> <quillfen-render.1>
set -eu
render=$1 page=$2

help_options=$("$render" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p')
# Each option is the bold start of a .TP entry: ".B \-\-verbose" or ".BI \-\-in " FILE"".
page_options=$(sed -n '/^\.TP/{n;s/^\.BI\{0,1\} \(\\-\\-[a-z\\-]*\).*/\1/p;}' "$page" | sed 's/\\-/-/g')

if [ "$help_options" != "$page_options" ]; then
    echo "the man page's options differ from --help's"
    echo "--help:" $help_options
    echo "man page:" $page_options
    exit 1
fi
echo "$(printf '%s\n' "$help_options" | wc -l) options, the same in both"
