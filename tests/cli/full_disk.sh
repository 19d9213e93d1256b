#!/usr/bin/env bash
# full_disk.sh TLVO: the app launched on a full disk (a file-size limit, its signal ignored so that writes
# fail as they do on a full disk) cannot set up its embedded sandbox. It says so in one line on stderr
# and exits with a failure status, not by a signal.
set -u
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
(
  trap '' XFSZ
  ulimit -f 40
  exec "$1" --home "$home" --script /dev/null
) >"$home/out.txt" 2>"$home/err.txt"
status=$?
cat "$home/out.txt" "$home/err.txt"
if [ "$status" -eq 0 ] || [ "$status" -ge 128 ]; then
  echo "exit status $status, expected a failure status"
  exit 1
fi
lines=$(wc -l <"$home/err.txt")
if [ "$lines" -ne 1 ] || ! grep -q "^the embedded sandbox could not start: " "$home/err.txt"; then
  echo "expected one line saying the embedded sandbox could not start, got $lines lines"
  exit 1
fi
exit 0
