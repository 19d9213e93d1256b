#!/usr/bin/env bash
# run_script.sh TLVO SCRIPT STATUS [SECONDS]: runs the app on the script in a fresh home and checks its
# exit status and, when SECONDS is given, what the run cost. The photos of a folder NAME.photos beside
# the script are the home's photo library.
#
# Scripts run on virtual time, so a run costs its work and nothing else. SECONDS bounds that work: the
# processor time of the app, every thread (user and system), which a busy machine barely changes, where
# real time grows with every other process sharing the cores. A walk that waited in real time instead
# shows in real time alone: when its waits cover a minute or more of virtual time, the run must take
# less real time than they cover. Below a minute a busy machine and a real wait cannot be told apart.
set -u
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
photos="${2%.tlvo}.photos"
if [ -d "$photos" ]; then
  mkdir -p "$home/Pictures" && cp "$photos"/* "$home/Pictures/"
fi
TIMEFORMAT='%R %U %S'
{ time "$1" --home "$home" --script "$2" >"$home/out.txt" 2>&1; } 2>"$home/took.txt"
status=$?
read -r real user system <"$home/took.txt"
cat "$home/out.txt"
if [ "$status" -ne "$3" ]; then
  echo "exit status $status, expected $3"
  exit 1
fi
if [ "$3" -ne 0 ] && ! grep -qE "expect failed|error:" "$home/out.txt"; then
  echo "failed without saying why"
  exit 1
fi
if [ $# -ge 4 ]; then
  waited=$(awk '$1 == "wait" { s += $2 } END { print s + 0 }' "$2")
  echo "took $real s of real time and $user + $system s of processor time; the script waits $waited s"
  if ! awk -v u="$user" -v s="$system" -v limit="$4" 'BEGIN { exit !(u + s < limit) }'; then
    echo "$user + $system s of processor time, $4 s or more"
    exit 1
  fi
  if ! awk -v r="$real" -v w="$waited" 'BEGIN { exit !(w < 60 || r < w) }'; then
    echo "$real s of real time for $waited s of waits: the script waited in real time"
    exit 1
  fi
fi
exit 0
