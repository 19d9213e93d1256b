#!/usr/bin/env bash
# Every C++ source of the tree is as the project's .clang-format writes it. Names each file that
# is not (`make format` writes them so) and fails when there is one.
# Usage: check_format.sh CLANG_FORMAT SOURCE_ROOT
set -euo pipefail
clang_format=$1
cd "$2"
if ! command -v "$clang_format" >/dev/null; then
  echo "no clang-format ($clang_format): make deps installs it"
  exit 1
fi
mapfile -d '' files < <(find src platform sandbox cli tests bench fuzz \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if report=$("$clang_format" --style=file --dry-run --Werror "${files[@]}" 2>&1); then
  echo "format: ${#files[@]} files as .clang-format writes them"
  exit 0
fi
unformatted=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$report" | cut -d: -f1 | sort -u)
if [ -z "$unformatted" ]; then
  echo "$report"
  exit 1
fi
sed 's/^/not formatted: /' <<<"$unformatted"
echo "$(wc -l <<<"$unformatted") of ${#files[@]} files differ from .clang-format: make format writes them"
exit 1
