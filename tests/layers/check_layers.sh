#!/usr/bin/env bash
# Every include of a layer's own headers ("DIR/...") names a directory that layer may reach: its
# own, those of the layers it links, platform/. LAYERS_FILE is written by CMake from the layers'
# targets, a line each: "PATH TARGET: DIR...". Prints each include that goes up or across, and
# fails when there is one.
# Usage: check_layers.sh LAYERS_FILE SOURCE_ROOT
set -euo pipefail
layers_file=$1
root=$2

# The directories an include can name: platform, the sandbox, the shell and every layer of src/.
known="platform sandbox cli"
while read -r path _; do
  [ "$path" = platform ] || known="$known ${path#src/}"
done <"$layers_file"

status=0
checked=0
while read -r path target allowed; do
  target=${target%:}
  while IFS= read -r line; do
    file=${line%%:*}
    rest=${line#*:}
    number=${rest%%:*}
    dir=$(sed -E 's|^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^/"]+)/.*|\1|' <<<"${rest#*:}")
    [[ " $known " == *" $dir "* ]] || continue
    checked=$((checked + 1))
    if [[ " $allowed " != *" $dir "* ]]; then
      echo "${file#"$root"/}:$number: includes $dir/ but $target reaches only: $allowed"
      status=1
    fi
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' "$root/$path" || true)
done <"$layers_file"

if [ "$status" -eq 0 ]; then
  echo "layers: $checked includes, none up a layer"
fi
exit "$status"
