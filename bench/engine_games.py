#!/usr/bin/env python3
"""Games of a UCI engine against itself, written as PGN with SAN moves.

Makes a collection of strong games for `zarvell-tool learn`: every move is the
engine's own choice at a short time a move, except that in the first
--vary plies a move is drawn at random among the engine's best few (MultiPV)
that lose at most --margin centipawns against its best, so that the games do
not all repeat one line. A game ends by mate, stalemate, the draw rules, or
adjudication: a win when the engine's score stays beyond --resign centipawns
for 8 plies, a draw when it
stays within --level centipawns for 20 plies past ply 60, and at 200 plies. The legal moves and
positions come from the engine's own "go perft 1" and "d", as in match.py.

Example:
    bench/engine_games.py --games 500 --movetime 0.05 --seed 1 --out sf.pgn

With --positions the games' positions are written too, each with the move
played there and the game's result: the material for fitting the evaluation's
weights to results (tools/tune).
"""

import argparse
import random
import sys
import time

from match import Engine, Referee, insufficient_material


def board_from_fen(fen):
    """Square name -> piece letter (upper case White) for the placement field."""
    board = {}
    for rank_index, row in enumerate(fen.split()[0].split("/")):
        file_index = 0
        for c in row:
            if c.isdigit():
                file_index += int(c)
            else:
                board["abcdefgh"[file_index] + str(8 - rank_index)] = c
                file_index += 1
    return board


def san(move, board, legal, fen):
    """The SAN of a UCI move, without the check mark."""
    source, dest = move[:2], move[2:4]
    piece = board[source].upper()
    if piece == "K" and source[0] == "e" and dest[0] in "gc" and source[1] == dest[1]:
        return "O-O" if dest[0] == "g" else "O-O-O"
    en_passant = fen.split()[3]
    capture = dest in board or (piece == "P" and dest == en_passant)
    if piece == "P":
        text = (source[0] + "x" if capture else "") + dest
        if len(move) == 5:
            text += "=" + move[4].upper()
        return text
    rivals = [m for m in legal if m != move and m[2:4] == dest and
              board.get(m[:2], "").upper() == piece and board[m[:2]].isupper() ==
              board[source].isupper()]
    which = ""
    if rivals:
        if all(m[0] != source[0] for m in rivals):
            which = source[0]
        elif all(m[1] != source[1] for m in rivals):
            which = source[1]
        else:
            which = source
    return piece + which + ("x" if capture else "") + dest


def engine_choice(engine, moves, movetime, multipv):
    """The engine's (move, score) lines of its last completed depth, best first."""
    engine.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
    engine.send(f"go movetime {int(movetime * 1000)}")
    lines = {}
    while True:
        line = engine.read_line(time.monotonic() + movetime + 30)
        if line is None:
            raise RuntimeError("the engine stopped answering")
        if line.startswith("bestmove"):
            break
        words = line.split()
        if "pv" not in words or "score" not in words:
            continue
        index = int(words[words.index("multipv") + 1]) if "multipv" in words else 1
        kind, value = words[words.index("score") + 1: words.index("score") + 3]
        score = int(value) if kind == "cp" else (100000 if int(value) > 0 else -100000)
        lines[index] = (words[words.index("pv") + 1], score)
    best = line.split()[1]
    ranked = [lines[i] for i in sorted(lines) if i <= multipv]
    return best, ranked


def play(engine, referee, rng, args, positions=None):
    """One game: its SAN moves and result. With positions (a list), every
    position met is appended to it as (FEN, the UCI move played there or "")."""
    moves, seen, adjudicate, sans, level, multipv_on = [], {}, 0, [], 0, True
    while True:
        legal = referee.legal_moves(moves)
        fen, in_check = referee.fen_and_check(moves)
        if positions is not None:
            if moves:
                positions[-1] = (positions[-1][0], moves[-1])
            positions.append((fen, ""))
        if moves:
            sans.append(san(moves[-1], *before))
        key = " ".join(fen.split()[:4])
        seen[key] = seen.get(key, 0) + 1
        white = len(moves) % 2 == 0
        if not legal:
            return sans, ("0-1" if white else "1-0") if in_check else "1/2-1/2"
        if seen[key] >= 3 or int(fen.split()[4]) >= 100 or insufficient_material(fen) or \
                len(moves) >= 200:
            return sans, "1/2-1/2"
        varying = len(moves) < args.vary
        if varying != multipv_on:
            engine.send(f"setoption name MultiPV value {args.multipv if varying else 1}")
            multipv_on = varying
        best, ranked = engine_choice(engine, moves, args.movetime, args.multipv)
        move = best
        if len(moves) < args.vary and ranked:
            top = ranked[0][1]
            near = [m for m, s in ranked if s >= top - args.margin and m in legal]
            if near:
                move = rng.choice(near)
        # Scores are the mover's; from White's side a won game keeps its sign.
        score = ranked[0][1] if ranked else 0
        white_view = score if white else -score
        if abs(white_view) >= args.resign:
            sign = 1 if white_view > 0 else -1
            adjudicate = adjudicate + sign if adjudicate * sign > 0 else sign
            if abs(adjudicate) >= 8:
                return sans + [san(move, board_from_fen(fen), legal, fen)], \
                    "1-0" if white_view > 0 else "0-1"
        else:
            adjudicate = 0
        # A level game past the opening is a draw once it stays level.
        level = level + 1 if abs(score) <= args.level and len(moves) >= 60 else 0
        if level >= 20:
            return sans + [san(move, board_from_fen(fen), legal, fen)], "1/2-1/2"
        before = (board_from_fen(fen), legal, fen)
        moves.append(move)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default="/usr/games/stockfish")
    parser.add_argument("--games", type=int, default=100)
    parser.add_argument("--movetime", type=float, default=0.05)
    parser.add_argument("--vary", type=int, default=12, help="plies with a random near-best move")
    parser.add_argument("--multipv", type=int, default=4)
    parser.add_argument("--margin", type=int, default=30)
    parser.add_argument("--resign", type=int, default=1000)
    parser.add_argument("--level", type=int, default=15,
                        help="a draw when the score stays within this for 20 plies past ply 60")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", default="games.pgn")
    parser.add_argument("--positions", help="also write every position of every game to this "
                        "file, one a line: FEN | the move played there | the game's result")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    engine = Engine([args.engine], "engine", [f"MultiPV={args.multipv}"])
    referee = Referee([args.engine], "referee")
    positions_out = open(args.positions, "w") if args.positions else None
    with open(args.out, "w") as out:
        for number in range(args.games):
            positions = [] if positions_out else None
            sans, result = play(engine, referee, rng, args, positions)
            if positions_out:
                for fen, move in positions:
                    positions_out.write(f"{fen} | {move or '-'} | {result}\n")
                positions_out.flush()
            text = []
            for i, move in enumerate(sans):
                if i % 2 == 0:
                    text.append(f"{i // 2 + 1}.")
                text.append(move)
            text.append(result)
            out.write(f'[Event "engine games {args.seed}"]\n[Round "{number + 1}"]\n'
                      f'[White "{args.engine}"]\n[Black "{args.engine}"]\n'
                      f'[Result "{result}"]\n\n')
            line = ""
            for word in text:
                if len(line) + len(word) + 1 > 79:
                    out.write(line + "\n")
                    line = word
                else:
                    line = word if not line else line + " " + word
            out.write(line + "\n\n")
            out.flush()
            engine.send("ucinewgame")
            engine.ready()
    engine.close()
    referee.close()
    if positions_out:
        positions_out.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
