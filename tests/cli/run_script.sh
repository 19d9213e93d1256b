#!/usr/bin/env bash
# run_script.sh TLVO SCRIPT STATUS: runs the app on the script in a fresh home and checks its exit
# status. The photos of a folder NAME.photos beside the script are the home's photo library.
#
# Scripts run on virtual time, so a run costs its work and nothing else; what that work costs is a
# benchmark figure (bench/, docs/PERFORMANCE.md), never a bound here, since a busy machine changes it.
# A walk that waited in real time instead is a fault this run does catch: when a script's waits
# cover a minute or more of virtual time, the run must take less real time than they cover. Below a
# minute a busy machine and a real wait cannot be told apart.
set -u
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
photos="${2%.tlvo}.photos"
if [ -d "$photos" ]; then
  mkdir -p "$home/Pictures" && cp "$photos"/* "$home/Pictures/"
fi
TIMEFORMAT='%R'
{ time "$1" --home "$home" --script "$2" >"$home/out.txt" 2>&1; } 2>"$home/took.txt"
status=$?
read -r real <"$home/took.txt"
cat "$home/out.txt"
if [ "$status" -ne "$3" ]; then
  echo "exit status $status, expected $3"
  exit 1
fi
if [ "$3" -ne 0 ] && ! grep -qE "expect failed|error:" "$home/out.txt"; then
  echo "failed without saying why"
  exit 1
fi
waited=$(awk '$1 == "wait" { s += $2 } END { print s + 0 }' "$2")
if ! awk -v r="$real" -v w="$waited" 'BEGIN { exit !(w < 60 || r < w) }'; then
  echo "$real s of real time for $waited s of waits: the script waited in real time"
  exit 1
fi
exit 0
