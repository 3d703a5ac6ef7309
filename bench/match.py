#!/usr/bin/env python3
"""A small match referee for UCI engines: zarvell-uci against another engine.

Plays games at a time control (base + increment per side), alternating
colours, the way a GUI does: "position startpos moves ..." and "go wtime ...
btime ... winc ... binc ..." for every move, with the clocks kept by the
referee from the time between "go" and "bestmove". A game is lost on an
illegal move, a crash, a missing answer or a clock below zero.

The rules (legal moves, check, the FEN for draws) come from a third engine
process used only as a referee through "go perft 1" and "d", which the
Stockfish family answers; it plays no moves.

Example:
    bench/match.py --games 20 --tc 10+0.1 --opponent /usr/games/stockfish \
        --opponent-option "Skill Level=3"
"""

import argparse
import concurrent.futures
import queue
import subprocess
import sys
import threading
import time


class Engine:
    def __init__(self, command, name, options=()):
        self.name = name
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read_all, daemon=True).start()
        self.send("uci")
        self.wait_for("uciok", 10)
        for name_value in options:
            name, value = name_value.split("=", 1)
            self.send(f"setoption name {name} value {value}")
        self.ready()

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def _read_all(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def read_line(self, deadline):
        """The next output line, or None at the deadline or the end of output."""
        try:
            return self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            return None

    def wait_for(self, prefix, seconds):
        deadline = time.monotonic() + seconds
        lines = []
        while True:
            line = self.read_line(deadline)
            if line is None:
                return None, lines
            if line.startswith(prefix):
                return line, lines
            lines.append(line)

    def ready(self):
        self.send("isready")
        line, _ = self.wait_for("readyok", 30)
        if line is None:
            raise RuntimeError(f"{self.name}: no readyok")

    def alive(self):
        return self.proc.poll() is None

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(2)
        except Exception:
            self.proc.kill()


class Referee(Engine):
    """Legal moves and the position's FEN, from an engine's perft and d."""

    def legal_moves(self, moves):
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        self.send("go perft 1")
        line, lines = self.wait_for("Nodes searched", 30)
        return {l.split(":")[0] for l in lines if ":" in l and len(l.split(":")[0]) in (4, 5)}

    def fen_and_check(self, moves):
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        self.send("d")
        line, lines = self.wait_for("Checkers:", 30)
        fen = next(l[5:] for l in lines if l.startswith("Fen: "))
        return fen, line.strip() != "Checkers:"


def insufficient_material(fen):
    pieces = [c for c in fen.split()[0] if c.isalpha() and c not in "kK"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "nNbB")


def play_game(number, zarvell_cmd, opponent_cmd, opponent_options, zarvell_options, base, inc,
              referee_cmd, log, movetime=None):
    zarvell_white = number % 2 == 0
    zarvell = Engine(zarvell_cmd, "zarvell", zarvell_options)
    opponent = Engine(opponent_cmd, "opponent", opponent_options)
    referee = Referee(referee_cmd, "referee")
    engines = [zarvell, opponent] if zarvell_white else [opponent, zarvell]
    for e in engines:
        e.send("ucinewgame")
        e.ready()
    clocks = [base, base]
    moves, seen = [], {}
    result, reason, flags = None, None, []
    zarvell_side = 0 if zarvell_white else 1
    lowest = base  # the least zarvell had left after a move, before the increment
    sources = {"opening": 0, "experience": 0}
    try:
        for ply in range(400):
            side = ply % 2
            legal = referee.legal_moves(moves)
            fen, in_check = referee.fen_and_check(moves)
            key = " ".join(fen.split()[:4])
            seen[key] = seen.get(key, 0) + 1
            if not legal:
                result = ("0-1" if side == 0 else "1-0") if in_check else "1/2-1/2"
                reason = "mate" if in_check else "stalemate"
                break
            if seen[key] >= 3 or int(fen.split()[4]) >= 100 or insufficient_material(fen):
                result, reason = "1/2-1/2", "draw by rule"
                break
            engine = engines[side]
            engine.send("position startpos moves " + " ".join(moves) if moves
                        else "position startpos")
            start = time.monotonic()
            if movetime is not None:
                # A fixed time a move: no clocks to keep, only an answer to wait for.
                engine.send(f"go movetime {int(movetime * 1000)}")
                line, said = engine.wait_for("bestmove", movetime + 5)
                spent = 0.0
            else:
                engine.send(f"go wtime {int(clocks[0] * 1000)} btime {int(clocks[1] * 1000)} "
                            f"winc {int(inc * 1000)} binc {int(inc * 1000)}")
                line, said = engine.wait_for("bestmove", clocks[side] + 5)
                spent = time.monotonic() - start
            clocks[side] -= spent
            loser = "0-1" if side == 0 else "1-0"
            if line is None or not engine.alive():
                result, reason = loser, f"{engine.name} gave no answer or died"
                break
            if clocks[side] < 0:
                result, reason = loser, f"{engine.name} lost on time"
                flags.append(engine.name)
                break
            if side == zarvell_side:
                lowest = min(lowest, clocks[side])
                # Moves that needed no search: from the library or the tree.
                for said_line in said:
                    for kind in sources:
                        if said_line.startswith("info string " + kind):
                            sources[kind] += 1
            clocks[side] += inc
            move = line.split()[1]
            if move not in legal:
                result, reason = loser, f"{engine.name} played the illegal move {move}"
                break
            moves.append(move)
        else:
            result, reason = "1/2-1/2", "adjudicated at 400 plies"
    finally:
        for e in (zarvell, opponent, referee):
            e.close()
    zarvell_score = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result]
    if not zarvell_white:
        zarvell_score = 1.0 - zarvell_score
    with log[1]:
        log[0].write(f"game {number + 1}: zarvell {'white' if zarvell_white else 'black'} "
                     f"{result} ({reason}), {len(moves)} plies, zarvell's clock at least "
                     f"{lowest:.2f} s, {sources['opening']} library and "
                     f"{sources['experience']} experience moves\n  {' '.join(moves)}\n")
        log[0].flush()
    return zarvell_score, reason, lowest


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--zarvell", default="build/zarvell-uci")
    parser.add_argument("--zarvell-option", action="append", default=[])
    parser.add_argument("--opponent", default="/usr/games/stockfish")
    parser.add_argument("--opponent-option", action="append", default=[])
    parser.add_argument("--referee", default="/usr/games/stockfish")
    parser.add_argument("--games", type=int, default=10)
    parser.add_argument("--tc", default="10+0.1", help="base seconds + increment seconds")
    parser.add_argument("--movetime", type=float, default=None,
                        help="seconds a move for both engines (go movetime) instead of --tc")
    parser.add_argument("--first-game", type=int, default=0,
                        help="number of the first game, so that several referees can share a match")
    parser.add_argument("--concurrency", type=int, default=4)
    parser.add_argument("--log", default="match.log")
    args = parser.parse_args()
    base, inc = (float(x) for x in args.tc.split("+"))
    log = (open(args.log, "w"), threading.Lock())
    scores, reasons, lowest = [], [], []
    with concurrent.futures.ThreadPoolExecutor(args.concurrency) as pool:
        futures = [pool.submit(play_game, n, [args.zarvell], [args.opponent],
                               args.opponent_option, args.zarvell_option, base, inc,
                               [args.referee], log, args.movetime)
                   for n in range(args.first_game, args.first_game + args.games)]
        for f in futures:
            score, reason, least = f.result()
            scores.append(score)
            reasons.append(reason)
            lowest.append(least)
    wins = scores.count(1.0)
    draws = scores.count(0.5)
    losses = scores.count(0.0)
    control = f"{args.movetime} s a move" if args.movetime is not None else args.tc
    print(f"{args.games} games at {control}: zarvell +{wins} ={draws} -{losses} "
          f"({sum(scores)}/{args.games})")
    for reason in sorted(set(reasons)):
        print(f"  {reasons.count(reason)} x {reason}")
    print(f"  zarvell's clock never below {min(lowest):.2f} s after a move")
    return 0


if __name__ == "__main__":
    sys.exit(main())
