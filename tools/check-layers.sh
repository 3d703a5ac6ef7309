#!/usr/bin/env bash
# Proves that no folder includes a folder above it (ARCHITECTURE.md): each
# folder may include itself and the folders the build links it to, nothing
# else, in every source file and header.
# Exits 1 and names every include that runs the wrong way.
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders each folder may use, as the build links them: the
# set(ZARVELL_USES_<folder> ...) lines of CMakeLists.txt. The benchmarks are
# no layer of their own; they may use everything below the front ends.
declare -A allowed=([bench]="board eval play learn search computer")
while read -r folder uses; do
    allowed[$folder]="$uses"
done < <(sed -nE 's/^set\(ZARVELL_USES_([a-z]+) *"?([a-z ]*)"?\)$/\1 \2/p' CMakeLists.txt)
if [ "${#allowed[@]}" -lt 2 ]; then
    echo "check-layers: no ZARVELL_USES_ lines found in CMakeLists.txt" >&2
    exit 1
fi

status=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    while IFS=: read -r file line text; do
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
        [ "$target" = "$folder" ] && continue
        case " ${allowed[$folder]} " in
            *" $target "*) ;;
            *)
                echo "$file:$line: $folder/ may not include $target/: $text"
                status=1
                ;;
        esac
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$folder" \
                 --include='*.cpp' --include='*.h' || true)
done
if [ $status -eq 0 ]; then echo "layers: no folder includes a folder above it"; fi
exit $status
