#!/usr/bin/env python3
"""One engine (A) against another (B) over a set of openings, colours swapped.

Every opening of the file is played twice, A with White and then A with
Black, so that an unbalanced opening favours neither side. Games are played
several at a time (--concurrency), each worker keeping its own pair of engine
processes and restarting one that dies. The rules come from python-chess: a
game ends by mate, stalemate, threefold repetition, the fifty-move rule or
insufficient material, or is lost by an illegal move, a crash, a missing
answer or the clock; optionally (--adjudicate) by a score both engines agree
on for several moves, to save time in decided positions.

A and B are engine commands (UCI by default; --b-protocol xboard for an
xboard engine such as Phalanx) with their own options, so the same build can
play against itself with different settings:

    PYTHONPATH=/work/shared/clients/python-chess bench/versus.py \\
        --a build/zarvell-uci --a-option Search=Modern \\
        --b build/zarvell-uci --b-option Search=Classic \\
        --movetime 0.3 --concurrency 6 --sprt 0,10

At the end it prints A's score (wins, draws, losses from A's side), the Elo
difference with its 95% interval and the likelihood of superiority, how the
games ended, and the illegal moves, time losses and crashes of each side.
With --sprt ELO0,ELO1 it stops as soon as the sequential probability ratio
test accepts one of the two hypotheses.
"""

import argparse
import collections
import json
import math
import os
import queue
import re
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    import chess
    import chess.pgn
except ImportError:
    sys.exit("versus.py needs python-chess: PYTHONPATH=/work/shared/clients/python-chess")

from engine_io import EngineDied, Limit, make_engine, parse_move  # noqa: E402

DEFAULT_OPENINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "openings.epd")


# ---------------------------------------------------------------- openings

def read_openings(path):
    """The first positions of the games: (name, board) pairs. An EPD or FEN
    file gives one position a line (four or six FEN fields, EPD operations
    after them; an `id` names it); a PGN file gives the end of each game's
    main line."""
    openings = []
    if path.lower().endswith(".pgn"):
        with open(path) as f:
            while True:
                game = chess.pgn.read_game(f)
                if game is None:
                    break
                board = game.end().board()
                name = game.headers.get("Opening") or game.headers.get("Event") or ""
                openings.append((name or f"line {len(openings) + 1}", _rooted(board)))
        return openings
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            try:
                if len(fields) >= 6 and fields[4].isdigit() and fields[5].isdigit():
                    board = chess.Board(" ".join(fields[:6]))
                    name = f"{path}:{number}"
                    rest = " ".join(fields[6:])
                    if rest:
                        name = _epd_id(" ".join(fields[:4]) + " " + rest) or name
                else:
                    board, ops = chess.Board.from_epd(line)
                    name = ops.get("id") or f"{path}:{number}"
            except ValueError as error:
                raise SystemExit(f"{path}:{number}: not a position ({error})")
            if not board.is_valid():
                raise SystemExit(f"{path}:{number}: not a legal position")
            openings.append((str(name), board))
    return openings


def _epd_id(epd):
    try:
        return chess.Board.from_epd(epd)[1].get("id")
    except ValueError:
        return None


def _rooted(board):
    """The board's position as the start of a fresh game (no move stack)."""
    return chess.Board(board.fen())


# ---------------------------------------------------------------- statistics

def elo_of(score):
    score = min(max(score, 1e-9), 1 - 1e-9)
    return -400 * math.log10(1 / score - 1)


def score_of(elo):
    return 1 / (1 + 10 ** (-elo / 400))


def phi(x):
    return 0.5 * (1 + math.erf(x / math.sqrt(2)))


class Tally:
    """A's results, game by game and pair by pair (the two games of one
    opening), and the counts of faults."""

    def __init__(self):
        self.points = []                  # A's score of each game
        self.pairs = collections.defaultdict(dict)   # opening index -> {colour: points}
        self.endings = collections.Counter()
        self.faults = {"A": collections.Counter(), "B": collections.Counter()}
        self.late = {"A": 0.0, "B": 0.0}  # the most time over the limit, seconds
        self.thinking = {"A": [0.0, 0], "B": [0.0, 0]}  # seconds and moves
        self.depths = {"A": [0, 0], "B": [0, 0]}  # sum of reported depths, moves
        self.notes = {"A": collections.Counter(), "B": collections.Counter()}  # info strings

    def add(self, game):
        self.points.append(game.a_points)
        self.pairs[game.opening_index][game.a_white] = game.a_points
        self.endings[game.ending] += 1
        if game.fault_side:
            self.faults[game.fault_side][game.fault] += 1
        for side in "AB":
            self.late[side] = max(self.late[side], game.late[side])
            self.thinking[side][0] += game.thinking[side][0]
            self.thinking[side][1] += game.thinking[side][1]
            self.depths[side][0] += game.depths[side][0]
            self.depths[side][1] += game.depths[side][1]
            self.notes[side].update(game.notes[side])

    def wdl(self):
        return (self.points.count(1.0), self.points.count(0.5), self.points.count(0.0))

    def pentanomial(self):
        """Complete pairs by A's points in the pair: 0, 0.5, 1, 1.5, 2."""
        counts = [0] * 5
        for pair in self.pairs.values():
            if len(pair) == 2:
                counts[round(2 * sum(pair.values()))] += 1
        return counts

    def elo(self):
        """Elo difference and its 95% interval from the spread of the game
        scores (normal approximation)."""
        n = len(self.points)
        mean = sum(self.points) / n
        variance = sum((p - mean) ** 2 for p in self.points) / n
        margin = 1.96 * math.sqrt(variance / n)
        return elo_of(mean), elo_of(mean - margin), elo_of(mean + margin)

    def pair_elo(self):
        """Elo difference and its 95% interval from the complete pairs: the
        two games of an opening share its bias, so their mean is the unit."""
        units = [sum(pair.values()) / 2 for pair in self.pairs.values() if len(pair) == 2]
        n = len(units)
        if n < 2:
            return None
        mean = sum(units) / n
        variance = sum((u - mean) ** 2 for u in units) / n
        margin = 1.96 * math.sqrt(variance / n)
        return elo_of(mean), elo_of(mean - margin), elo_of(mean + margin)

    def los(self):
        """Likelihood that A is the stronger, from wins and losses."""
        wins, _, losses = self.wdl()
        if wins + losses == 0:
            return 0.5
        return phi((wins - losses) / math.sqrt(wins + losses))

    def llr(self, elo0, elo1):
        """Log-likelihood ratio of elo1 against elo0 (logistic Elo), in the
        normal approximation of the generalised SPRT. Complete pairs are used
        as the units when there are any (their scores are less noisy than
        single games, since the colour bias cancels), else single games."""
        units = [sum(pair.values()) / 2 for pair in self.pairs.values() if len(pair) == 2]
        # The spread a unit may have before any is seen: that of a pair's
        # five outcomes (0, 1/4, ... 1) taken as equally likely, or of a
        # game's three. A few equal results have no spread of their own, and
        # taken alone they would decide the test after a handful of games.
        prior_variance = 0.125
        if not units:
            units = self.points
            prior_variance = 0.25
        n = len(units)
        if n < 2:
            return 0.0
        mean = sum(units) / n
        squares = sum((u - mean) ** 2 for u in units)
        prior_weight = 2
        variance = (squares + prior_weight * prior_variance) / (n + prior_weight)
        s0, s1 = score_of(elo0), score_of(elo1)
        return n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * variance)


def sprt_bounds(alpha, beta):
    return math.log(beta / (1 - alpha)), math.log((1 - beta) / alpha)


# ---------------------------------------------------------------- one game

class Side:
    """One engine of the match, as given on the command line."""

    def __init__(self, letter, command, protocol, options, name):
        self.letter = letter
        self.command = command
        self.protocol = protocol
        self.options = options
        self.name = name

    def start(self, cwd=None):
        return make_engine(self.command, self.protocol, self.name, self.options, cwd)


class Game:
    def __init__(self, number, opening_index, opening_name, board, a_white):
        self.number = number
        self.opening_index = opening_index
        self.opening_name = opening_name
        self.board = board.copy()
        self.a_white = a_white
        self.result = "*"
        self.ending = None
        self.fault = None
        self.fault_side = None
        self.a_points = 0.5
        self.late = {"A": 0.0, "B": 0.0}
        self.thinking = {"A": [0.0, 0], "B": [0.0, 0]}
        self.depths = {"A": [0, 0], "B": [0, 0]}
        self.notes = {"A": collections.Counter(), "B": collections.Counter()}
        self.comment = ""


def info_string_kind(line):
    """What an engine's info string says, without its numbers and its
    details: "info string experience: 12 positions from the tree in the
    table" -> "experience: N positions from the tree in the table". The
    match counts these kinds by side, so that one can see how often an
    engine says it did something (played a move from its tree, say)."""
    text = line[len("info string "):].split(",")[0].strip()
    return re.sub(r"\d+(\.\d+)?", "N", text)


def game_over_by_rule(board):
    """(result, ending) when the rules end the game, else None. Mate before
    the fifty-move rule: a mate on the hundredth half-move stands."""
    if board.is_checkmate():
        return ("0-1" if board.turn == chess.WHITE else "1-0"), "mate"
    if board.is_stalemate():
        return "1/2-1/2", "stalemate"
    if board.is_insufficient_material():
        return "1/2-1/2", "insufficient material"
    if board.halfmove_clock >= 100:
        return "1/2-1/2", "fifty moves"
    if board.is_repetition(3):
        return "1/2-1/2", "threefold repetition"
    return None


class Adjudicator:
    """Ends a game early when both engines agree on the score: a win when
    the mover's score and the opponent's mirrored score both pass WIN
    centipawns for PLIES plies running; a draw when both stay within DRAW
    centipawns for PLIES plies running past ply FROM."""

    def __init__(self, win, draw, plies, draw_from):
        self.win, self.draw, self.plies, self.draw_from = win, draw, plies, draw_from
        self.history = []  # White's view of each reported score, or None

    def note(self, board_after, reply):
        # reply's score is from the mover's side; the mover is the side that
        # just moved, i.e. not board_after.turn.
        mover_white = board_after.turn == chess.BLACK
        if reply.mate is not None:
            value = 100000 if reply.mate > 0 else -100000
        elif reply.score is not None:
            value = reply.score
        else:
            self.history.append(None)
            return None
        self.history.append(value if mover_white else -value)
        recent = self.history[-self.plies:]
        if len(recent) < self.plies or any(v is None for v in recent):
            return None
        if self.win is not None:
            if all(v >= self.win for v in recent):
                return "1-0", "adjudicated win"
            if all(v <= -self.win for v in recent):
                return "0-1", "adjudicated win"
        if self.draw is not None and len(board_after.move_stack) >= self.draw_from:
            if all(abs(v) <= self.draw for v in recent):
                return "1/2-1/2", "adjudicated draw"
        return None


def play(game, engines, args):
    """Plays one game; engines is {"A": engine, "B": engine}, restarted by
    the caller when one died."""
    board = game.board
    white, black = ("A", "B") if game.a_white else ("B", "A")
    by_colour = {chess.WHITE: white, chess.BLACK: black}
    clocks = [args.base, args.base]
    saved = {"A": 0.0, "B": 0.0}  # time a move not spent so far, for averaged sides
    adjudicator = Adjudicator(args.adjudicate_win, args.adjudicate_draw, args.adjudicate_plies,
                              args.adjudicate_draw_from) if args.adjudicate else None
    for side in "AB":
        engines[side].new_game()
    verdict = None
    while verdict is None:
        verdict = game_over_by_rule(board)
        if verdict is not None:
            break
        if len(board.move_stack) >= args.max_plies:
            verdict = ("1/2-1/2", "ply limit")
            break
        colour = board.turn
        side = by_colour[colour]
        engine = engines[side]
        loses = "0-1" if colour == chess.WHITE else "1-0"
        if args.movetime is not None:
            limit = Limit(movetime=args.movetime)
        else:
            limit = Limit(clocks=tuple(clocks), inc=args.inc)
        banked = saved[side] if args.movetime is not None and args.averaged[side] else 0.0
        try:
            reply = engine.think(board, limit,
                                 grace=max(0.0, banked) + max(args.margins[side], 1.0) + 4.0)
        except EngineDied as error:
            game.fault, game.fault_side = "crash", side
            verdict = (loses, "crash")
            game.comment = str(error)
            break
        if not engine.alive():
            game.fault, game.fault_side = "crash", side
            verdict = (loses, "crash")
            break
        if args.movetime is not None:
            allowed = args.movetime + banked
            saved[side] += args.movetime - reply.seconds
        else:
            allowed = clocks[0 if colour else 1]
        over = reply.seconds - allowed
        game.late[side] = max(game.late[side], over)
        game.thinking[side][0] += reply.seconds
        game.thinking[side][1] += 1
        for text in reply.lines:
            if text.startswith("info string "):
                game.notes[side][info_string_kind(text)] += 1
        if reply.depth is not None:
            game.depths[side][0] += reply.depth
            game.depths[side][1] += 1
        if reply.move is None or over > args.margins[side]:
            game.fault, game.fault_side = "time loss", side
            verdict = (loses, "time loss")
            game.comment = f"{side} took {reply.seconds:.3f} s of {allowed:.3f} s"
            break
        if reply.move == "resign":
            verdict = (loses, "resignation")
            break
        if args.movetime is None:
            index = 0 if colour == chess.WHITE else 1
            clocks[index] += args.inc - reply.seconds
        move = parse_move(board, reply.move)
        if move is None:
            game.fault, game.fault_side = "illegal move", side
            verdict = (loses, "illegal move")
            game.comment = f"{side} played {reply.move!r} in {board.fen()}"
            break
        board.push(move)
        if adjudicator:
            verdict = adjudicator.note(board, reply)
    game.result, game.ending = verdict
    white_points = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[game.result]
    game.a_points = white_points if game.a_white else 1.0 - white_points
    return game


def pgn_text(game, names, args, opening_board):
    pgn = chess.pgn.Game.from_board(game.board)
    white, black = ("A", "B") if game.a_white else ("B", "A")
    pgn.headers["Event"] = args.event
    pgn.headers["Site"] = "versus.py"
    pgn.headers["Date"] = time.strftime("%Y.%m.%d", time.gmtime())
    pgn.headers["Round"] = str(game.number + 1)
    pgn.headers["White"] = names[white]
    pgn.headers["Black"] = names[black]
    pgn.headers["Result"] = game.result
    pgn.headers["Opening"] = game.opening_name
    pgn.headers["TimeControl"] = (f"movetime {args.movetime:g}" if args.movetime is not None
                                  else f"{args.base:g}+{args.inc:g}")
    pgn.headers["Termination"] = game.ending + (f" ({game.comment})" if game.comment else "")
    if opening_board.fen() != chess.STARTING_FEN:
        pgn.headers["SetUp"] = "1"
        pgn.headers["FEN"] = opening_board.fen()
    return str(pgn) + "\n\n"


# ---------------------------------------------------------------- the match

def _elo_text(elo):
    """An Elo figure; a score of 0 or 1 (or an interval reaching past them)
    has no finite Elo."""
    if elo <= -2000:
        return "-inf"
    if elo >= 2000:
        return "+inf"
    return f"{elo:+.1f}"


def summary(tally, names, args, games_planned, stopped=None):
    n = len(tally.points)
    if n == 0:
        return "no games"
    wins, draws, losses = tally.wdl()
    elo, low, high = (_elo_text(x) for x in tally.elo())
    control = (f"{args.movetime:g} s a move" if args.movetime is not None
               else f"{args.base:g} s + {args.inc:g} s")
    out = [f"{names['A']} (A) against {names['B']} (B), {control}, "
           f"{n} of {games_planned} games",
           f"A: +{wins} ={draws} -{losses}, score {sum(tally.points):g}/{n} "
           f"({100 * sum(tally.points) / n:.1f}%), Elo {elo} "
           f"(95%: {low} .. {high}), LOS {100 * tally.los():.1f}%"]
    penta = tally.pentanomial()
    if sum(penta):
        line = f"pairs by A's points 0/0.5/1/1.5/2: {' '.join(map(str, penta))}"
        paired = tally.pair_elo()
        if paired:
            p_elo, p_low, p_high = (_elo_text(x) for x in paired)
            line += f"; from the pairs, Elo {p_elo} (95%: {p_low} .. {p_high})"
        out.append(line)
    out.append("endings: " + ", ".join(f"{count} {ending}" for ending, count
                                       in tally.endings.most_common()))
    for side in "AB":
        f = tally.faults[side]
        seconds, moves = tally.thinking[side]
        depth_sum, depth_moves = tally.depths[side]
        depth = f", depth {depth_sum / depth_moves:.1f}" if depth_moves else ""
        out.append(f"{side} {names[side]}: {f['illegal move']} illegal moves, "
                   f"{f['time loss']} time losses, {f['crash']} crashes; "
                   f"{1000 * seconds / max(1, moves):.0f} ms{depth} a move on average, at "
                   f"most {1000 * max(0.0, tally.late[side]):.0f} ms over the time")
    if args.sprt:
        elo0, elo1 = args.sprt
        lower, upper = sprt_bounds(args.alpha, args.beta)
        llr = tally.llr(elo0, elo1)
        verdict = stopped or ("H1 accepted" if llr >= upper else
                              "H0 accepted" if llr <= lower else "undecided")
        out.append(f"SPRT elo0={elo0:g} elo1={elo1:g} alpha={args.alpha:g} beta={args.beta:g}: "
                   f"LLR {llr:.2f} ({lower:.2f} .. {upper:.2f}), {verdict}")
    return "\n".join(out)


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    for letter, default in (("a", "build/zarvell-uci"), ("b", "build/zarvell-uci")):
        parser.add_argument(f"--{letter}", default=default,
                            help=f"engine {letter.upper()}'s command (default {default})")
        parser.add_argument(f"--{letter}-option", action="append", default=[],
                            metavar="NAME=VALUE", help="an option for it, repeatable")
        parser.add_argument(f"--{letter}-protocol", choices=("uci", "xboard"), default="uci")
        parser.add_argument(f"--{letter}-name", help="its name in the results and the PGN")
        parser.add_argument(f"--{letter}-margin", type=float, help="its own --margin")
        parser.add_argument(f"--{letter}-average", action="store_true",
                            help="with --movetime: the time a move is an average over the "
                                 "game, so the engine may spend what it saved on earlier "
                                 "moves (how Phalanx reads xboard's st)")
    parser.add_argument("--openings", default=DEFAULT_OPENINGS,
                        help="EPD/FEN or PGN file of first positions (default bench/openings.epd)")
    parser.add_argument("--games", type=int,
                        help="games to play (default: every opening twice); rounded up to pairs")
    parser.add_argument("--first-opening", type=int, default=0,
                        help="index of the first opening used")
    parser.add_argument("--movetime", type=float, help="seconds a move (go movetime)")
    parser.add_argument("--tc", help="base+increment in seconds, e.g. 10+0.1")
    parser.add_argument("--margin", type=float, default=0.1,
                        help="seconds an answer may come after its time before it loses "
                             "(default 0.1)")
    parser.add_argument("--concurrency", type=int, default=1)
    parser.add_argument("--max-plies", type=int, default=600,
                        help="a draw after this many plies (default 600)")
    parser.add_argument("--adjudicate", action="store_true",
                        help="end games on scores both engines agree on (see the next options)")
    parser.add_argument("--adjudicate-win", type=int, default=1000, metavar="CP")
    parser.add_argument("--adjudicate-draw", type=int, default=10, metavar="CP")
    parser.add_argument("--adjudicate-plies", type=int, default=8)
    parser.add_argument("--adjudicate-draw-from", type=int, default=80, metavar="PLY")
    parser.add_argument("--sprt", help="ELO0,ELO1: stop when the test decides")
    parser.add_argument("--alpha", type=float, default=0.05)
    parser.add_argument("--beta", type=float, default=0.05)
    parser.add_argument("--pgn", help="write the games to this PGN file")
    parser.add_argument("--json", help="write the results to this JSON file")
    parser.add_argument("--event", default="versus")
    parser.add_argument("--quiet", action="store_true", help="no line for each game")
    args = parser.parse_args(argv)
    if (args.movetime is None) == (args.tc is None):
        parser.error("give either --movetime or --tc")
    if args.tc:
        try:
            args.base, args.inc = (float(x) for x in args.tc.split("+"))
        except ValueError:
            parser.error("--tc is BASE+INC in seconds")
    else:
        args.base, args.inc = 0.0, 0.0
    if args.sprt:
        try:
            args.sprt = tuple(float(x) for x in args.sprt.split(","))
            assert len(args.sprt) == 2
        except (ValueError, AssertionError):
            parser.error("--sprt is ELO0,ELO1")
    args.averaged = {"A": args.a_average, "B": args.b_average}
    args.margins = {"A": args.margin if args.a_margin is None else args.a_margin,
                    "B": args.margin if args.b_margin is None else args.b_margin}
    if args.concurrency < 1:
        parser.error("--concurrency is at least 1")
    return args


def main(argv=None):
    args = parse_args(argv)
    openings = read_openings(args.openings)
    if not openings:
        sys.exit(f"{args.openings}: no openings")
    sides = {}
    for letter in "ab":
        command = getattr(args, letter)
        name = getattr(args, f"{letter}_name") or os.path.basename(command.split()[0])
        options = getattr(args, f"{letter}_option")
        if options and not getattr(args, f"{letter}_name"):
            name += " " + " ".join(options)
        sides[letter.upper()] = Side(letter.upper(), command, getattr(args, f"{letter}_protocol"),
                                     options, name)
    names = {k: s.name for k, s in sides.items()}
    pairs = (args.games + 1) // 2 if args.games else len(openings)
    jobs = queue.Queue()
    for p in range(pairs):
        index = (args.first_opening + p) % len(openings)
        name, board = openings[index]
        for a_white in (True, False):
            jobs.put(Game(2 * p + (0 if a_white else 1), index, name, board, a_white))
    planned = 2 * pairs

    tally = Tally()
    lock = threading.Lock()
    stop = threading.Event()
    stopped = [None]
    pgn_file = open(args.pgn, "w") if args.pgn else None
    failures = []

    def worker():
        engines = {}
        try:
            for letter, side in sides.items():
                engines[letter] = side.start()
            while not stop.is_set():
                try:
                    game = jobs.get_nowait()
                except queue.Empty:
                    break
                opening_board = game.board.copy()
                play(game, engines, args)
                for letter, engine in engines.items():
                    if not engine.alive() or game.fault in ("crash", "time loss"):
                        engine.close()
                        engines[letter] = sides[letter].start()
                with lock:
                    tally.add(game)
                    if pgn_file:
                        pgn_file.write(pgn_text(game, names, args, opening_board))
                        pgn_file.flush()
                    if not args.quiet:
                        w, d, l = tally.wdl()
                        white = "A" if game.a_white else "B"
                        print(f"game {game.number + 1} ({game.opening_name}, A "
                              f"{'White' if white == 'A' else 'Black'}): {game.result} "
                              f"{game.ending}, {len(game.board.move_stack)} plies"
                              f"{' - ' + game.comment if game.comment else ''}; "
                              f"A +{w} ={d} -{l}", flush=True)
                    if args.sprt:
                        lower, upper = sprt_bounds(args.alpha, args.beta)
                        llr = tally.llr(*args.sprt)
                        if llr >= upper or llr <= lower:
                            stopped[0] = "H1 accepted" if llr >= upper else "H0 accepted"
                            stop.set()
        except Exception as error:  # an engine that cannot even start
            with lock:
                failures.append(f"{type(error).__name__}: {error}")
            stop.set()
        finally:
            for engine in engines.values():
                engine.close()

    threads = [threading.Thread(target=worker) for _ in range(min(args.concurrency, planned))]
    for t in threads:
        t.start()
    try:
        for t in threads:
            t.join()
    except KeyboardInterrupt:
        stop.set()
        for t in threads:
            t.join()
    if pgn_file:
        pgn_file.close()
    for failure in failures:
        print("error:", failure, file=sys.stderr)
    print(summary(tally, names, args, planned, stopped[0]))
    if args.json and tally.points:
        elo, low, high = tally.elo()
        wins, draws, losses = tally.wdl()
        with open(args.json, "w") as f:
            json.dump({"a": names["A"], "b": names["B"], "games": len(tally.points),
                       "wins": wins, "draws": draws, "losses": losses,
                       "score": sum(tally.points) / len(tally.points),
                       "elo": elo, "elo_low": low, "elo_high": high, "los": tally.los(),
                       "pentanomial": tally.pentanomial(),
                       "pair_elo": tally.pair_elo(),
                       "endings": dict(tally.endings),
                       "faults": {k: dict(v) for k, v in tally.faults.items()},
                       "info_strings": {k: dict(v) for k, v in tally.notes.items()},
                       "moves": {k: tally.thinking[k][1] for k in "AB"},
                       "sprt": stopped[0]}, f, indent=1)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
