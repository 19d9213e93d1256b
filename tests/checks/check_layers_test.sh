#!/usr/bin/env bash
# The include check on a small tree: a core below a subsystem below the app. An include down a
# layer passes; one up a layer, one across to another subsystem and one into the sandbox each
# fail, named with their file and line.
set -euo pipefail
check="$(dirname "$0")/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/src/{model,booking,tracking,app} "$tree"/platform/ui
cat >"$tree/layers.txt" <<'LAYERS'
platform platform: platform
src/model tlvo_core: platform model
src/booking tlvo_booking: platform booking model
src/tracking tlvo_tracking: platform tracking model
src/app tlvo_app: platform app booking tracking model
LAYERS
printf '#include "platform/ui/view.h"\n#include <string>\n' >"$tree/src/model/order.h"
printf '#include "model/order.h"\n#include "booking/form.h"\n' >"$tree/src/booking/form.cpp"
printf '#include "model/order.h"\n' >"$tree/src/tracking/progress.cpp"
printf '#include "booking/form.h"\n#include "tracking/progress.h"\n' >"$tree/src/app/app.cpp"
printf '#include "platform/ui/window.h"\n' >"$tree/platform/ui/view.h"

fail() { echo "FAIL: $*"; exit 1; }

out=$(bash "$check" "$tree/layers.txt" "$tree") || fail "a tree of downward includes failed: $out"
[[ "$out" == "layers: 7 includes, none up a layer" ]] || fail "unexpected summary: $out"

printf '// a comment\n  #  include "app/app.h"\n' >>"$tree/src/model/order.h"
printf '#include "tracking/progress.h"\n' >>"$tree/src/booking/form.cpp"
printf '#include "sandbox/app_server.h"\n' >>"$tree/src/tracking/progress.cpp"
printf '#include "model/order.h"\n' >>"$tree/platform/ui/view.h"
if out=$(bash "$check" "$tree/layers.txt" "$tree"); then fail "upward includes passed: $out"; fi
for expected in \
    "src/model/order.h:4: includes app/ but tlvo_core reaches only: platform model" \
    "src/booking/form.cpp:3: includes tracking/ but tlvo_booking reaches only: platform booking model" \
    "src/tracking/progress.cpp:2: includes sandbox/ but tlvo_tracking reaches only: platform tracking model" \
    "platform/ui/view.h:2: includes model/ but platform reaches only: platform"; do
  grep -qxF "$expected" <<<"$out" || fail "missing: $expected (got: $out)"
done
[ "$(wc -l <<<"$out")" -eq 4 ] || fail "more than the four includes named: $out"
echo "check_layers: passes a downward tree, names each include up or across"
