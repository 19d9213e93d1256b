#!/usr/bin/env bash
# Every include of the project's own headers names a directory that the including directory may
# reach: its own, those of the layers it links, platform/. LAYERS_FILE is written by CMake from the
# targets, a line each: "PATH TARGET: DIR..."; a path of src/ is included by its name below src/
# ("model/..."), any other by its own ("platform/...", "sandbox/...", "cli/..."). An include is read
# in every form that compiles: "DIR/x.h", <DIR/x.h>, "src/DIR/x.h", and a relative "../DIR/x.h" or
# "./x.h" taken from the including file's own directory. Prints each include that goes up or across,
# and fails when there is one. One pass over the sources.
# Usage: check_layers.sh LAYERS_FILE SOURCE_ROOT
set -euo pipefail
layers_file=$(realpath "$1")
cd "$2"

paths=$(awk '{ print $1 }' "$layers_file")
# shellcheck disable=SC2086 # the paths are words
{ grep -rsnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' $paths || true; } |
  awk '
    # The directory an include names, by the name it is included by; empty when it names none of ours.
    function included(path,    n, parts, i, kept, k) {
      n = split(path, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "." || parts[i] == "") continue
        if (parts[i] == "..") { if (k > 0) k--; continue }
        kept[++k] = parts[i]
      }
      if (k < 2) return ""
      if (kept[1] == "src") return k > 2 && (kept[2] in known) ? kept[2] : ""
      return kept[1] in known ? kept[1] : ""
    }
    FNR == NR {
      target[$1] = substr($2, 1, length($2) - 1)
      allowed[$1] = ""
      for (i = 3; i <= NF; i++) allowed[$1] = allowed[$1] " " $i
      name = $1; sub(/^src\//, "", name)
      known[name] = 1
      next
    }
    {
      first = index($0, ":"); file = substr($0, 1, first - 1)
      rest = substr($0, first + 1); second = index(rest, ":")
      line = substr(rest, 1, second - 1); text = substr(rest, second + 1)
      sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", text)
      sub(/[>"].*/, "", text)
      # The layer of the file: the longest path of the layers file it lies in.
      layer = ""
      for (p in target)
        if (index(file, p "/") == 1 && length(p) > length(layer)) layer = p
      if (layer == "") next
      dir = file; sub(/\/[^\/]*$/, "", dir)
      include = text ~ /^\.\.?\// ? included(dir "/" text) : included(text)
      if (include == "") next
      checked++
      if (index(allowed[layer] " ", " " include " ") == 0) {
        reach = allowed[layer]; sub(/^ +/, "", reach)
        print file ":" line ": includes " include "/ but " target[layer] " reaches only: " reach
        bad++
      }
    }
    END {
      if (bad > 0) exit 1
      print "layers: " checked + 0 " includes, none up a layer"
    }' "$layers_file" -
