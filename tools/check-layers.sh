#!/usr/bin/env bash
# Proves that no folder includes a folder above it (ARCHITECTURE.md): each
# folder may include itself and the folders listed for it here, nothing else.
# Exits 1 and names every include that runs the wrong way.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
    [board]=""
    [eval]="board"
    [play]="board"
    [learn]="board eval play"
    [search]="board eval play learn"
    [ui]="board eval play learn search"
    [game]="board eval play learn search ui"
    [uci]="board eval play learn search"
    [tools]="board eval play learn search ui"
    [bench]="board eval play learn search"
)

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
