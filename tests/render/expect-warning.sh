#!/bin/sh
# Usage: expect-warning.sh PATTERN COMMAND [ARGS...]
# Passes when COMMAND exits 0 and its standard error matches PATTERN. The standard
# error is shown, so that a test can also name what must not appear in it.
pattern=$1; shift
err=$("$@" 2>&1 >/dev/null)
status=$?
printf '%s\n' "$err"
if [ "$status" -ne 0 ]; then echo "expected success, got exit $status"; exit 1; fi
if ! printf '%s\n' "$err" | grep -q -- "$pattern"; then echo "warnings did not match '$pattern'"; exit 1; fi
exit 0
