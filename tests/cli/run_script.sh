#!/usr/bin/env bash
# run_script.sh TLVO SCRIPT STATUS: runs the app on the script in a fresh home and checks its exit status.
set -u
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$1" --home "$home" --script "$2" >"$home/out.txt" 2>&1
status=$?
cat "$home/out.txt"
if [ "$status" -ne "$3" ]; then
  echo "exit status $status, expected $3"
  exit 1
fi
if [ "$3" -ne 0 ] && ! grep -qE "expect failed|error:" "$home/out.txt"; then
  echo "failed without saying why"
  exit 1
fi
exit 0
