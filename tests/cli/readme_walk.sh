#!/usr/bin/env bash
# readme_walk.sh TLVO README NAME: runs the README's walk NAME (the lines of the code block between
# "<!-- walk NAME -->" and "<!-- /walk -->") as a script, as run_script.sh runs one; it must pass.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
awk -v name="$3" '
  $0 == "<!-- walk " name " -->" { inside = 1; next }
  inside && $0 == "<!-- /walk -->" { exit }
  inside && !/^```/ { print }
' "$2" >"$dir/$3.tlvo"
if ! grep -qv '^#' "$dir/$3.tlvo"; then
  echo "the README has no walk \"$3\""
  exit 1
fi
bash "$(dirname "$0")/run_script.sh" "$1" "$dir/$3.tlvo" 0
