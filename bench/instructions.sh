#!/bin/sh
# Instructions per node of the search's bench and per leaf of perft, counted
# by callgrind, which machine load does not move (wall-clock rates on a shared
# machine do). Usage: bench/instructions.sh [BUILD_DIR] [BENCH_DEPTH] [PERFT_DEPTH]
# BUILD_DIR defaults to build (the Release build of `make build`).
set -eu

build=${1:-build}
depth=${2:-}
perft=${3:-5}
uci="$build/zarvell-uci"

if [ ! -x "$uci" ]; then
    echo "no $uci: build it first (make build)" >&2
    exit 1
fi
if ! command -v valgrind >/dev/null 2>&1; then
    echo "valgrind is needed (apt-get install valgrind)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs zarvell-uci under callgrind on the commands given and leaves the total
# instruction count in $work/$1.ir and the program's answer in $work/$1.out.
count() {
    name=$1
    shift
    printf '%s\n' "$@" quit |
        valgrind --tool=callgrind --callgrind-out-file="$work/$name.cg" "$uci" \
            >"$work/$name.out" 2>"$work/$name.err"
    sed -n 's/^summary: *//p' "$work/$name.cg" >"$work/$name.ir"
    if [ ! -s "$work/$name.ir" ]; then
        echo "callgrind gave no count for $name" >&2
        cat "$work/$name.err" >&2
        exit 1
    fi
}

# The program's fixed cost (start-up, tables), measured on a run that does
# nothing, is taken off both figures.
count idle "isready"
# The classic search's bench unless SEARCH names the other one (Modern).
count bench "setoption name Search value ${SEARCH:-Classic}" "bench $depth"
count perft "position startpos" "go perft $perft"

idle=$(cat "$work/idle.ir")
benchIr=$(cat "$work/bench.ir")
perftIr=$(cat "$work/perft.ir")
nodes=$(sed -n 's/^Nodes searched *: *//p' "$work/bench.out")
leaves=$(sed -n 's/^Nodes searched *: *//p' "$work/perft.out")

if [ -z "$nodes" ] || [ -z "$leaves" ]; then
    echo "no node count in the program's answer" >&2
    exit 1
fi

awk -v i="$idle" -v b="$benchIr" -v p="$perftIr" -v n="$nodes" -v l="$leaves" -v d="$perft" 'BEGIN {
    printf "bench: %d nodes, %.0f instructions, %.0f per node\n", n, b - i, (b - i) / n
    printf "perft %d: %d leaves, %.0f instructions, %.1f per leaf\n", d, l, p - i, (p - i) / l
}'
