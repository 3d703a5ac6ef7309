#!/usr/bin/env python3
"""How deep an engine searches in a fixed time, on a set of positions.

Each position (bench/middlegames.epd: ten middlegame positions from common
openings) is searched from a new game with "go movetime" (default one
second). From the engine's info lines it takes the last completed depth
(a line with a principal variation and an exact score, not a lowerbound or
upperbound), the selective depth, the nodes and the time it answered after;
the effective branching factor is the geometric mean of the growth of the
node count from one completed iteration to the next, from depth 4 on.

It prints one line a position and the medians, and counts the info lines of
depth 6 or more whose line has fewer than 6 moves without a mate score
(cut-short lines).

    PYTHONPATH=/work/shared/clients/python-chess bench/depth.py \\
        --engine build/zarvell-uci --movetime 1

Several engines can be measured in one run, each as --engine, so that the
machine's load is the same for all; --option applies to the engine given
just before it, as NAME=VALUE. An xboard engine is given as
--engine xboard:COMMAND (its thinking output gives depth, score and nodes).
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    import chess
except ImportError:
    sys.exit("depth.py needs python-chess: PYTHONPATH=/work/shared/clients/python-chess")

from engine_io import Limit, make_engine  # noqa: E402

DEFAULT_POSITIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "middlegames.epd")


def read_positions(path):
    positions = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if len(line.split()) >= 6 and line.split()[4].isdigit():
                board, name = chess.Board(" ".join(line.split()[:6])), f"{path}:{number}"
            else:
                board, ops = chess.Board.from_epd(line)
                name = ops.get("id", f"{path}:{number}")
            positions.append((name, board))
    return positions


def uci_iterations(lines):
    """(depth, seldepth, nodes, pv length, mate) of every info line with a
    line and an exact score."""
    out = []
    for line in lines:
        if not line.startswith("info") or " pv " not in line:
            continue
        if " lowerbound" in line or " upperbound" in line:
            continue
        fields = dict(re.findall(r"\b(depth|seldepth|nodes|multipv) (\d+)", line))
        if "depth" not in fields or fields.get("multipv", "1") != "1":
            continue
        mate = " score mate " in line
        out.append((int(fields["depth"]), int(fields.get("seldepth", 0)) or None,
                    int(fields["nodes"]) if "nodes" in fields else None,
                    len(line.split(" pv ", 1)[1].split()), mate))
    return out


def xboard_iterations(lines):
    out = []
    for line in lines:
        words = line.split()
        if len(words) >= 5 and all(re.fullmatch(r"-?\d+[.&]?", w) for w in words[:4]):
            score = int(words[1])
            out.append((int(words[0].rstrip(".&")), None, int(words[3]), len(words) - 4,
                        abs(score) >= 99000))
    return out


def branching(iterations):
    """Geometric mean growth of nodes per completed depth, from depth 4 on."""
    last_by_depth = {}
    for depth, _, nodes, _, _ in iterations:
        if nodes:
            last_by_depth[depth] = nodes
    depths = sorted(d for d in last_by_depth if d >= 4)
    if len(depths) < 2:
        return None
    first, last = depths[0], depths[-1]
    if last_by_depth[first] <= 0 or last_by_depth[last] <= last_by_depth[first]:
        return None
    return (last_by_depth[last] / last_by_depth[first]) ** (1 / (last - first))


def median(values):
    values = sorted(v for v in values if v is not None)
    if not values:
        return None
    mid = len(values) // 2
    middle = values[mid] if len(values) % 2 else (values[mid - 1] + values[mid]) / 2
    return int(middle) if middle == int(middle) else middle


def measure(command, protocol, options, positions, movetime, verbose):
    engine = make_engine(command, protocol, options=options)
    rows = []
    try:
        for name, board in positions:
            engine.new_game()
            reply = engine.think(board, Limit(movetime=movetime), grace=5)
            its = (uci_iterations if protocol == "uci" else xboard_iterations)(reply.lines)
            depth = max((i[0] for i in its), default=None)
            seldepth = max((i[1] for i in its if i[1]), default=None)
            nodes = reply.nodes
            short = sum(1 for i in its if i[0] >= 6 and i[3] < 6 and not i[4])
            deep = sum(1 for i in its if i[0] >= 6)
            row = {"name": name, "depth": depth, "seldepth": seldepth, "nodes": nodes,
                   "seconds": reply.seconds, "ebf": branching(its), "short": short,
                   "deep": deep, "move": reply.move}
            rows.append(row)
            if verbose:
                nps = nodes / reply.seconds if nodes and reply.seconds else None
                print(f"  {name}: depth {depth} seldepth {seldepth} nodes {nodes} "
                      f"({nps / 1e6 if nps else 0:.2f} M/s) answered after "
                      f"{1000 * reply.seconds:.0f} ms, EBF "
                      f"{row['ebf'] and round(row['ebf'], 2)}, move {reply.move}")
    finally:
        engine.close()
    return rows


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", action="append", default=[],
                        help="engine command (repeatable); xboard:COMMAND for xboard")
    parser.add_argument("--option", action="append", default=[], metavar="NAME=VALUE",
                        help="an option of the engine named just before it")
    parser.add_argument("--positions", default=DEFAULT_POSITIONS)
    parser.add_argument("--movetime", type=float, default=1.0)
    parser.add_argument("--quiet", action="store_true", help="no line for each position")
    # Options belong to the engine before them, so the argument order matters.
    engines, current = [], None
    argv = list(sys.argv[1:] if argv is None else argv)
    rest = []
    i = 0
    while i < len(argv):
        if argv[i] == "--engine" and i + 1 < len(argv):
            current = [argv[i + 1], []]
            engines.append(current)
            i += 2
        elif argv[i] == "--option" and i + 1 < len(argv):
            if current is None:
                parser.error("--option comes after the --engine it belongs to")
            current[1].append(argv[i + 1])
            i += 2
        else:
            rest.append(argv[i])
            i += 1
    args = parser.parse_args(rest)
    if not engines:
        engines = [["build/zarvell-uci", []]]
    positions = read_positions(args.positions)
    for command, options in engines:
        protocol = "uci"
        if command.startswith("xboard:"):
            protocol, command = "xboard", command[len("xboard:"):]
        label = command + (" " + " ".join(options) if options else "")
        if not args.quiet:
            print(f"{label}:")
        rows = measure(command, protocol, options, positions, args.movetime, not args.quiet)
        nps = [r["nodes"] / r["seconds"] for r in rows if r["nodes"] and r["seconds"]]
        ebf = median(r["ebf"] for r in rows)
        times = [1000 * r["seconds"] for r in rows]
        print(f"{label}: median depth {median(r['depth'] for r in rows)} at "
              f"{args.movetime:g} s on {len(rows)} positions (depths "
              f"{' '.join(str(r['depth']) for r in rows)}); median "
              f"{(median(nps) or 0) / 1e6:.2f} M nodes/s; median EBF "
              f"{ebf and round(ebf, 2)}; answered after {min(times):.0f}-{max(times):.0f} ms "
              f"(median {median(times):.0f}); lines of depth >= 6 shorter than 6 moves: "
              f"{sum(r['short'] for r in rows)} of {sum(r['deep'] for r in rows)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
