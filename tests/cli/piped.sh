#!/usr/bin/env bash
# piped.sh TLVO: input that is not a terminal meets the window as a person would. The launch's loading
# has ended before the first line runs, each line runs on the window the one before it left and is
# echoed, a failed line ends the run with a failure status, the end of input and `quit` end it however
# early they come, and the pipe runs on the virtual clock.
set -u
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() {
  echo "FAIL: $1"
  cat "$home/out.txt"
  exit 1
}
run() {  # run NAME LINES: the app in a fresh home, fed LINES through a pipe; sets status
  printf "$2" | "$TLVO" --home "$home/$1" >"$home/out.txt" 2>&1
  status=$?
}
TLVO=$1

# The side menu, opened on the home map right after the launch's first alert.
run menu 'alert 我知道了\ntap btnMenu\nexpect menu=open\nquit\n'
[ "$status" -eq 0 ] || fail "the menu walk: exit status $status"
grep -qx '> tap btnMenu' "$home/out.txt" || fail "the lines are not echoed"
grep -q 'Screen OrderMapStoryboard/orderMapVC car=中面包车 menu=open' "$home/out.txt" ||
  fail "the window after the tap has no open menu"

# A failed line fails the run, and what follows it does not run.
run failed 'alert 我知道了\ntap btnNoSuchButton\nscreen\n'
[ "$status" -ne 0 ] || fail "a failed line: exit status 0"
grep -q '^error: ' "$home/out.txt" || fail "a failed line says nothing"
! grep -qx '> screen' "$home/out.txt" || fail "the line after the failed one ran"
run expectation 'alert 我知道了\nexpect 没有这段文字\n'
[ "$status" -ne 0 ] || fail "a failed expect: exit status 0"

# An input with nothing in it, or with `quit` as its first line, ends the run as the launch's loading
# ends: a run that lost them would never end, and the runner's time limit would end the test.
run empty ''
[ "$status" -eq 0 ] || fail "an empty input: exit status $status"
run quit 'quit\n'
[ "$status" -eq 0 ] || fail "quit as the first line: exit status $status"

# The end of input ends the run, and a wait moves the virtual clock: a pipe on the real clock would wait
# ten minutes, past the runner's time limit for this test.
run clock 'alert 我知道了\nwait 600\n'
[ "$status" -eq 0 ] || fail "the end of input: exit status $status"
echo "piped: the walks held"
