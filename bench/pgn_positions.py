#!/usr/bin/env python3
"""The positions of PGN games, one a line, for fitting the evaluation's weights.

Writes "FEN | the move played there (UCI) | the game's result" for every
position of every finished game, the same lines as engine_games.py
--positions writes, so that the games of matches (bench/versus.py --pgn) can
be fitted to as well. Games without a result ("*") are left out; a game
that starts from a set-up position (FEN tag) starts there.

    PYTHONPATH=/work/shared/clients/python-chess bench/pgn_positions.py \\
        games.pgn > games.pos
"""

import argparse
import sys

try:
    import chess
    import chess.pgn
except ImportError:
    sys.exit("pgn_positions.py needs python-chess: PYTHONPATH=/work/shared/clients/python-chess")

START = chess.STARTING_FEN


def positions(game):
    """(FEN, UCI move) for each position of the game's main line; the last
    position has the move "-"."""
    board = game.board()
    out = []
    for move in game.mainline_moves():
        out.append((board.fen(), move.uci()))
        board.push(move)
    out.append((board.fen(), "-"))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pgn", nargs="+")
    args = parser.parse_args()
    games = 0
    for path in args.pgn:
        with open(path) as source:
            while True:
                game = chess.pgn.read_game(source)
                if game is None:
                    break
                result = game.headers.get("Result", "*")
                if result not in ("1-0", "0-1", "1/2-1/2"):
                    continue
                lines = positions(game)
                # The tuner counts a game where it meets the initial position.
                if lines[0][0] != START:
                    lines.insert(0, (START, "-"))
                for fen, move in lines:
                    sys.stdout.write(f"{fen} | {move} | {result}\n")
                games += 1
    sys.stderr.write(f"{games} games\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
