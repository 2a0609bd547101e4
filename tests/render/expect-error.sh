#!/bin/sh
# Usage: expect-error.sh PATTERN COMMAND [ARGS...]
# Passes when COMMAND exits non-zero and its standard error matches PATTERN.
pattern=$1; shift
err=$("$@" 2>&1 >/dev/null)
status=$?
if [ "$status" -eq 0 ]; then echo "expected a failure, got exit 0"; exit 1; fi
if ! printf '%s\n' "$err" | grep -q -- "$pattern"; then
    echo "error text did not match '$pattern':"; printf '%s\n' "$err"; exit 1
fi
exit 0
