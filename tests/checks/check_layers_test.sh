#!/usr/bin/env bash
# The include check on a small tree: a core below a subsystem below the app, the shell above it all,
# the sandbox beside the app. An include down a layer passes, in every form it takes; one up a layer,
# one across to another subsystem and one into the sandbox each fail, named with their file and line,
# in every form too; the sandbox shares only platform/ with the app.
set -euo pipefail
check="$(dirname "$0")/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/src/{model,booking,tracking,app} "$tree"/platform/ui "$tree"/sandbox "$tree"/cli
cat >"$tree/layers.txt" <<'LAYERS'
platform platform: platform
src/model tlvo_core: platform model
src/booking tlvo_booking: platform booking model
src/tracking tlvo_tracking: platform tracking model
src/app tlvo_app: platform app booking tracking model
sandbox tlvo_sandbox: platform sandbox
cli tlvo_cli: platform cli app booking tracking model sandbox
LAYERS
printf '#include "platform/ui/view.h"\n#include <string>\n' >"$tree/src/model/order.h"
printf '#include "model/order.h"\n#include "booking/form.h"\n' >"$tree/src/booking/form.cpp"
printf '#include "model/order.h"\n' >"$tree/src/tracking/progress.cpp"
printf '#include "booking/form.h"\n#include "tracking/progress.h"\n' >"$tree/src/app/app.cpp"
printf '#include "platform/ui/window.h"\n' >"$tree/platform/ui/view.h"

fail() { echo "FAIL: $*"; exit 1; }
# The check fails on the tree and names each include given (file, line, what it reaches), no other.
fails_naming() {
  local out expected
  if out=$(bash "$check" "$tree/layers.txt" "$tree"); then fail "upward includes passed: $out"; fi
  for expected in "$@"; do
    grep -qxF "$expected" <<<"$out" || fail "missing: $expected (got: $out)"
  done
  [ "$(wc -l <<<"$out")" -eq $# ] || fail "more than the $# includes named: $out"
}

out=$(bash "$check" "$tree/layers.txt" "$tree") || fail "a tree of downward includes failed: $out"
[[ "$out" == "layers: 7 includes, none up a layer" ]] || fail "unexpected summary: $out"

# Down a layer in every form: relative to the file's own directory, in angle brackets, from the
# top of the tree; the shell reaches everything, the sandbox platform/ and itself. A header of the
# system is none of the tree's.
printf '#include "../model/order.h"\n#include "./form.h"\n#include <model/order.h>\n' >"$tree/src/booking/ways.cpp"
printf '#include "src/model/order.h"\n#include "../../platform/ui/view.h"\n#include <openssl/sha.h>\n' \
  >>"$tree/src/booking/ways.cpp"
printf '#include "app/app.h"\n#include "sandbox/server.h"\n#include "platform/ui/view.h"\n' >"$tree/cli/shell.cpp"
printf '#include "cli/shell.h"\n#include "src/tracking/progress.h"\n' >>"$tree/cli/shell.cpp"
printf '#include "platform/ui/view.h"\n#include "sandbox/store.h"\n#include "../platform/ui/window.h"\n' \
  >"$tree/sandbox/server.cpp"
out=$(bash "$check" "$tree/layers.txt" "$tree") || fail "downward includes in every form failed: $out"
[[ "$out" == "layers: 20 includes, none up a layer" ]] || fail "unexpected summary: $out"

printf '// a comment\n  #  include "app/app.h"\n' >>"$tree/src/model/order.h"
printf '#include "tracking/progress.h"\n' >>"$tree/src/booking/form.cpp"
printf '#include "sandbox/app_server.h"\n' >>"$tree/src/tracking/progress.cpp"
printf '#include "model/order.h"\n' >>"$tree/platform/ui/view.h"
upward=(
  "src/model/order.h:4: includes app/ but tlvo_core reaches only: platform model"
  "src/booking/form.cpp:3: includes tracking/ but tlvo_booking reaches only: platform booking model"
  "src/tracking/progress.cpp:2: includes sandbox/ but tlvo_tracking reaches only: platform tracking model"
  "platform/ui/view.h:2: includes model/ but platform reaches only: platform")
fails_naming "${upward[@]}"

# Up or across in the other forms, and out of the sandbox into the app or the shell.
printf '#include "../tracking/progress.h"\n#include <tracking/progress.h>\n#include "src/tracking/progress.h"\n' \
  >"$tree/src/booking/up.cpp"
printf '#include "../src/model/order.h"\n#include "model/order.h"\n#include <cli/shell.h>\n' >"$tree/sandbox/up.cpp"
fails_naming "${upward[@]}" \
  "src/booking/up.cpp:1: includes tracking/ but tlvo_booking reaches only: platform booking model" \
  "src/booking/up.cpp:2: includes tracking/ but tlvo_booking reaches only: platform booking model" \
  "src/booking/up.cpp:3: includes tracking/ but tlvo_booking reaches only: platform booking model" \
  "sandbox/up.cpp:1: includes model/ but tlvo_sandbox reaches only: platform sandbox" \
  "sandbox/up.cpp:2: includes model/ but tlvo_sandbox reaches only: platform sandbox" \
  "sandbox/up.cpp:3: includes cli/ but tlvo_sandbox reaches only: platform sandbox"
echo "check_layers: passes a downward tree, names each include up or across, in every form"
