#!/usr/bin/env python3
"""A test suite of EPD positions: does the engine find the best move?

Each line of the file is a position with a `bm` (best moves: one of them
must be played) or an `am` (avoid moves: none of them may be played)
operation, and usually an `id`. The engine gets --movetime seconds a
position ("go movetime"), starting from a new game each time, and its
bestmove decides. Positions are given to --concurrency engine processes at
once.

Win at Chess (bench/wac.epd) at one second a position:

    PYTHONPATH=/work/shared/clients/python-chess bench/suite.py \\
        --engine build/zarvell-uci --movetime 1 --concurrency 6 bench/wac.epd

It prints the positions missed with the move played, then the number
solved, and for the solved ones the median time from which the engine's
line started with a right move and kept it (from its info lines).
"""

import argparse
import json
import os
import queue
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    import chess
except ImportError:
    sys.exit("suite.py needs python-chess: PYTHONPATH=/work/shared/clients/python-chess")

from engine_io import EngineDied, Limit, make_engine, parse_move  # noqa: E402


def read_suite(path):
    """(id, board, best moves, avoid moves) for each line with bm or am."""
    positions = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            try:
                board, ops = chess.Board.from_epd(line)
            except ValueError as error:
                raise SystemExit(f"{path}:{number}: {error}")
            best, avoid = ops.get("bm", []), ops.get("am", [])
            if not best and not avoid:
                continue
            positions.append((str(ops.get("id", f"{path}:{number}")), board, set(best),
                              set(avoid)))
    return positions


def right(move, best, avoid):
    if move is None:
        return False
    if best and move not in best:
        return False
    return move not in avoid


def found_at(board, lines, best, avoid):
    """Seconds from which the first move of the engine's reported line was
    right until the end, or None when its last line was not."""
    since = None
    for line in lines:
        if not line.startswith("info") or " pv " not in line:
            continue
        words = line.split()
        first = line.split(" pv ", 1)[1].split()[0]
        try:
            move = chess.Move.from_uci(first)
        except ValueError:
            continue
        seconds = None
        if "time" in words:
            try:
                seconds = int(words[words.index("time") + 1]) / 1000
            except (ValueError, IndexError):
                pass
        if right(move, best, avoid):
            if since is None:
                since = seconds
        else:
            since = None
    return since


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("epd")
    parser.add_argument("--engine", default="build/zarvell-uci")
    parser.add_argument("--option", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--protocol", choices=("uci", "xboard"), default="uci")
    parser.add_argument("--movetime", type=float, default=1.0, help="seconds a position")
    parser.add_argument("--concurrency", type=int, default=1)
    parser.add_argument("--first", type=int, default=0, help="index of the first position")
    parser.add_argument("--count", type=int, help="how many positions (default all)")
    parser.add_argument("--json", help="write the results to this JSON file")
    args = parser.parse_args(argv)

    positions = read_suite(args.epd)[args.first:]
    if args.count is not None:
        positions = positions[:args.count]
    if not positions:
        sys.exit(f"{args.epd}: no positions with bm or am")
    jobs = queue.Queue()
    for index, position in enumerate(positions):
        jobs.put((index, position))
    results = [None] * len(positions)
    errors = []

    def worker():
        engine = None
        try:
            engine = make_engine(args.engine, args.protocol, options=args.option)
            while True:
                try:
                    index, (name, board, best, avoid) = jobs.get_nowait()
                except queue.Empty:
                    return
                try:
                    engine.new_game()
                    reply = engine.think(board, Limit(movetime=args.movetime), grace=5)
                    move = parse_move(board, reply.move) if reply.move else None
                    text = board.san(move) if move else (reply.move or "no answer")
                    ok = right(move, best, avoid)
                    since = found_at(board, reply.lines, best, avoid) if ok else None
                    results[index] = (name, ok, text, reply.depth, since, reply.seconds)
                except EngineDied as error:
                    results[index] = (name, False, "crash", None, None, None)
                    errors.append(f"{name}: {error}")
                    engine.close()
                    engine = make_engine(args.engine, args.protocol, options=args.option)
        except Exception as error:
            errors.append(f"{type(error).__name__}: {error}")
        finally:
            if engine:
                engine.close()

    threads = [threading.Thread(target=worker) for _ in range(min(args.concurrency,
                                                                  len(positions)))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for error in errors:
        print("error:", error, file=sys.stderr)

    done = [r for r in results if r is not None]
    for (name, ok, text, depth, since, seconds), (_, board, best, avoid) in zip(results,
                                                                                positions):
        if not ok:
            def sans(moves):
                return " ".join(sorted(board.san(m) for m in moves))
            wanted = (("bm " + sans(best)) if best else "") + \
                     ((" am " + sans(avoid)) if avoid else "")
            print(f"missed {name}: played {text} (depth {depth}), wanted {wanted.strip()}")
    solved = [r for r in done if r[1]]
    times = sorted(r[4] for r in solved if r[4] is not None)
    depths = sorted(r[3] for r in done if r[3] is not None)
    median_time = times[len(times) // 2] if times else None
    median_depth = depths[len(depths) // 2] if depths else None
    print(f"{args.engine} {' '.join(args.option)}: solved {len(solved)} of {len(positions)} "
          f"at {args.movetime:g} s a position ({os.path.basename(args.epd)}); median depth "
          f"{median_depth}; solved ones found after {median_time} s (median)")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"engine": args.engine, "options": args.option, "suite": args.epd,
                       "movetime": args.movetime, "positions": len(positions),
                       "solved": len(solved),
                       "missed": [r[0] for r in done if not r[1]]}, f, indent=1)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
