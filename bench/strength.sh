#!/usr/bin/env bash
# The strength table of the README: zarvell-uci against Stockfish 15.1 at two
# UCI_Elo levels, Phalanx and Toga II (Debian's packages), at 300 ms a move,
# every opening of bench/openings.epd twice with colours swapped, then Win at
# Chess at one second a position and the depth at one second on the ten
# middlegame positions.
#
#   bench/strength.sh OUT_DIR [zarvell option NAME=VALUE ...]
#
# Environment: ZARVELL (default build/zarvell-uci), GAMES (default 88, against
# each Stockfish level), GAMES_OTHERS (default 44, against Phalanx and Toga II),
# CONCURRENCY (default 4: keep it below the idle cores, or time losses are
# the machine's), MOVETIME (default 0.3), SKIP (words among sf2100 sf1850
# phalanx toga wac depth to leave out). Results: OUT_DIR/*.txt, *.pgn, *.json.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: bench/strength.sh OUT_DIR [NAME=VALUE ...]}
shift
mkdir -p "$out"
zarvell=${ZARVELL:-build/zarvell-uci}
games=${GAMES:-88}
games_others=${GAMES_OTHERS:-44}
conc=${CONCURRENCY:-4}
movetime=${MOVETIME:-0.3}
skip=" ${SKIP:-} "
export PYTHONPATH=${PYTHONPATH:-/work/shared/clients/python-chess}

a_options=()
z_options=()
for o in "$@"; do
  a_options+=(--a-option "$o")
  z_options+=(--option "$o")
done

label="zarvell${*:+ $*}"

match() {
  local name=$1 count=$2
  shift 2
  [[ $skip == *" $name "* ]] && return 0
  echo "== $name: $(date -u +%H:%M) load $(cut -d' ' -f1-3 /proc/loadavg)"
  python3 bench/versus.py --a "$zarvell" --a-name "$label" "${a_options[@]}" \
    --movetime "$movetime" --games "$count" --concurrency "$conc" --quiet \
    --pgn "$out/$name.pgn" --json "$out/$name.json" "$@" | tee "$out/$name.txt"
}

match sf2100 "$games" --b /usr/games/stockfish --b-name "Stockfish 15.1 UCI_Elo 2100" \
  --b-option UCI_LimitStrength=true --b-option UCI_Elo=2100
match sf1850 "$games" --b /usr/games/stockfish --b-name "Stockfish 15.1 UCI_Elo 1850" \
  --b-option UCI_LimitStrength=true --b-option UCI_Elo=1850
# Phalanx speaks xboard, and reads its "st" time as an average a move over
# the game, not a limit: it may spend on one move what it saved on others.
# Even so it passes its saving by up to 0.15 s now and then: half a second of
# grace. No book (-b-) and no learning file (-l-).
match phalanx "$games_others" --b "/usr/games/phalanx -l- -b-" --b-protocol xboard \
  --b-name "Phalanx XXV" --b-average --b-margin 0.5
match toga "$games_others" --b /usr/games/toga2 --b-name "Toga II"

if [[ $skip != *" wac "* ]]; then
  echo "== wac: $(date -u +%H:%M)"
  python3 bench/suite.py --engine "$zarvell" "${z_options[@]}" --movetime 1 \
    --concurrency "$conc" --json "$out/wac.json" bench/wac.epd | tee "$out/wac.txt"
fi
if [[ $skip != *" depth "* ]]; then
  echo "== depth: $(date -u +%H:%M)"
  python3 bench/depth.py --engine "$zarvell" "${z_options[@]}" --movetime 1 | tee "$out/depth.txt"
fi
