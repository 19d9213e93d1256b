#!/usr/bin/env bash
# run_script.sh TLVO SCRIPT STATUS [SECONDS]: runs the app on the script in a fresh home and checks its
# exit status, and that it took less than SECONDS of real time when given. The photos of a folder
# NAME.photos beside the script are the home's photo library.
set -u
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
photos="${2%.tlvo}.photos"
if [ -d "$photos" ]; then
  mkdir -p "$home/Pictures" && cp "$photos"/* "$home/Pictures/"
fi
started=$(date +%s%N)
"$1" --home "$home" --script "$2" >"$home/out.txt" 2>&1
status=$?
took_ms=$((($(date +%s%N) - started) / 1000000))
cat "$home/out.txt"
if [ "$status" -ne "$3" ]; then
  echo "exit status $status, expected $3"
  exit 1
fi
if [ "$3" -ne 0 ] && ! grep -qE "expect failed|error:" "$home/out.txt"; then
  echo "failed without saying why"
  exit 1
fi
if [ $# -ge 4 ] && [ "$took_ms" -ge $(($4 * 1000)) ]; then
  echo "took $took_ms ms, $4 s or more"
  exit 1
fi
exit 0
