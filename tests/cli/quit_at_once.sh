#!/usr/bin/env bash
# quit_at_once.sh TLVO: the app at the terminal ends on a `quit`, and on the end of its input, however
# early they come: a fresh home each time, so each launch does all of its first work while the line or
# the end of input is already there to be read. Many runs, the two kinds side by side, since when they
# come depends on the machine; a run that loses them never ends, and the runner's time limit ends the
# test.
set -u
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for i in $(seq 20); do
  declare -A pids=()
  printf 'quit\n' | "$1" --home "$home/quit$i" >"$home/quit.txt" 2>&1 &
  pids[quit]=$!
  "$1" --home "$home/empty$i" </dev/null >"$home/empty.txt" 2>&1 &
  pids[empty]=$!
  for run in quit empty; do
    if ! wait "${pids[$run]}"; then
      echo "FAIL: $run, run $i: exit status $?"
      cat "$home/$run.txt"
      exit 1
    fi
  done
done
echo "quit_at_once: 20 runs each of quit and of an empty input ended"
