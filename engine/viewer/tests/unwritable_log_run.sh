#!/bin/sh
# Runs the viewer ($1) where crash.log is a folder: the run must end with
# zero and say once on standard error that the log cannot be written.
mkdir -p crash.log
err=$("$1" 2>&1 >/dev/null)
status=$?
printf '%s\n' "$err"
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
count=$(printf '%s\n' "$err" | grep -c '^log: cannot write crash.log: Is a directory$')
[ "$count" -eq 1 ] || { echo "$count log lines on standard error"; exit 1; }
