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
  result=$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' \
             "$root/$path" || true)
  result=$(awk -v root="$root/" -v target="${target%:}" -v allowed=" $allowed " -v known=" $known " '
    {
      split($0, parts, ":")
      file = parts[1]
      if (substr(file, 1, length(root)) == root) file = substr(file, length(root) + 1)
      include = $0; sub(/^[^"]*"/, "", include); sub(/\/.*/, "", include)
      if (index(known, " " include " ") == 0) next
      checked++
      if (index(allowed, " " include " ") == 0) {
        reach = allowed; gsub(/^ +| +$/, "", reach)
        print file ":" parts[2] ": includes " include "/ but " target " reaches only: " reach
        bad++
      }
    }
    END { print "checked " checked + 0 " " bad + 0 }' <<<"$result")
  summary=${result##*$'\n'}
  [ "$summary" = "$result" ] || echo "${result%$'\n'*}"
  read -r _ count bad <<<"$summary"
  checked=$((checked + count))
  [ "$bad" -eq 0 ] || status=1
done <"$layers_file"

if [ "$status" -eq 0 ]; then
  echo "layers: $checked includes, none up a layer"
fi
exit "$status"
