#!/usr/bin/env bash
# Every C++ source of the tree is as the project's .clang-format writes it. Names each file that
# is not (`clang-format -i FILE` writes it so) and fails when there is one.
# Usage: check_format.sh CLANG_FORMAT SOURCE_ROOT
set -euo pipefail
clang_format=$1
root=$2
cd "$root"
unformatted=0
count=0
while IFS= read -r -d '' file; do
  count=$((count + 1))
  if ! "$clang_format" --style=file "$file" | cmp -s - "$file"; then
    echo "not formatted: $file"
    unformatted=$((unformatted + 1))
  fi
done < <(find src platform sandbox cli tests bench fuzz \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if [ "$unformatted" -ne 0 ]; then
  echo "$unformatted of $count files differ from .clang-format: clang-format -i them"
  exit 1
fi
echo "format: $count files as .clang-format writes them"
