#!/usr/bin/env bash
# Checks that every C++ source and header is formatted as .clang-format says.
# With --fix it formats them in place instead. Prints the files that differ
# and the number of lines clang-format would change; exits 1 when any would.
# Data tables are kept as written between "// clang-format off" and
# "// clang-format on".
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null 2>&1; then
    echo "check-format: $format is not installed" >&2
    exit 2
fi

fix=0
[ "${1:-}" = "--fix" ] && fix=1

changed=0
files=0
while IFS= read -r file; do
    if [ $fix -eq 1 ]; then
        "$format" -i --style=file "$file"
        continue
    fi
    lines=$("$format" --style=file "$file" | diff "$file" - | grep -c '^[<>]' || true)
    if [ "$lines" -gt 0 ]; then
        echo "$file: $lines lines"
        changed=$((changed + lines))
        files=$((files + 1))
    fi
done < <(git ls-files '*.cpp' '*.h')

[ $fix -eq 1 ] && exit 0
if [ $changed -gt 0 ]; then
    echo "check-format: $files files, $changed changed lines (tools/check-format.sh --fix formats them)"
    exit 1
fi
echo "check-format: every file is formatted"
