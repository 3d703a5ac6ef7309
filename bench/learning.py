#!/usr/bin/env python3
"""What the learning tree is worth in a match: two arms of the same
zarvell-uci against the same opponent, in the same run, one learning and one
not.

The openings are lines of moves from the initial position (a PGN file), so
that the tree can know them. Before the first batch the learning arm's tree
takes in the openings (zarvell-tool learn) and is trained on them
(zarvell-tool train --search modern) for --train-seconds. Then, batch after
batch:

- each arm plays --batch-games games against the opponent (bench/versus.py,
  every opening twice, colours swapped; the next openings of the file in the
  next batch): the learning arm with Learning on in a folder of its own, so
  that its engines store their searches and the results of their games in
  its tree as they play; the control arm with Learning off, without a tree;
- the learning arm's tree is trained again for --train-seconds: the
  positions its games reached that no search of --train-time has seen yet,
  shallowest first.

The arms take turns to play first in a batch, so that neither meets the
machine's load in one way only. Every batch's scores are printed as they
come, then each arm's total and the difference of the two with its 95%
interval and the likelihood that the learning arm is the stronger. --until
HH:MM (UTC) starts no batch that would end after that time.

    PYTHONPATH=/work/shared/clients/python-chess bench/learning.py \\
        --engine build/zarvell-uci --tool build/zarvell-tool \\
        --workdir /tmp/learning --elo 1850 --batch-games 42 --batches 10
"""

import argparse
import json
import math
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def phi(x):
    return 0.5 * (1 + math.erf(x / math.sqrt(2)))


def elo_of(score):
    score = min(max(score, 1e-9), 1 - 1e-9)
    return -400 * math.log10(1 / score - 1)


class Arm:
    def __init__(self, name, folder, learning):
        self.name, self.folder, self.learning = name, folder, learning
        self.wins = self.draws = self.losses = 0
        self.batches = []
        self.faults = {}
        self.moves = 0
        self.notes = {}  # what its engines said in info strings, by kind

    @property
    def games(self):
        return self.wins + self.draws + self.losses

    def score(self):
        return (self.wins + 0.5 * self.draws) / self.games if self.games else 0.0

    def variance(self):
        """The variance of one game's points."""
        n = self.games
        if n == 0:
            return 0.0
        s = self.score()
        return (self.wins * (1 - s) ** 2 + self.draws * (0.5 - s) ** 2
                + self.losses * s ** 2) / n


def run_batch(arm, args, batch, first_opening):
    os.makedirs(arm.folder, exist_ok=True)
    out = os.path.join(arm.folder, f"batch{batch:02d}")
    command = [sys.executable, os.path.join(HERE, "versus.py"),
               "--a", os.path.abspath(args.engine), "--a-name", arm.name,
               "--a-option", "Search=Modern",
               "--a-option", f"Learning={'true' if arm.learning else 'false'}",
               "--b", args.opponent, "--b-option", "UCI_LimitStrength=true",
               "--b-option", f"UCI_Elo={args.elo}",
               "--openings", os.path.abspath(args.openings),
               "--games", str(args.batch_games), "--first-opening", str(first_opening),
               "--movetime", str(args.movetime), "--concurrency", str(args.concurrency),
               "--pgn", out + ".pgn", "--json", out + ".json", "--quiet",
               "--event", f"{arm.name} batch {batch}"]
    for option in args.option:
        command += ["--a-option", option]
    if args.adjudicate:
        command.append("--adjudicate")
    with open(out + ".log", "w") as log:
        subprocess.run(command, cwd=arm.folder, stdout=log, stderr=subprocess.STDOUT,
                       env=dict(os.environ), check=False)
    with open(out + ".json") as f:
        result = json.load(f)
    arm.wins += result["wins"]
    arm.draws += result["draws"]
    arm.losses += result["losses"]
    for side, counts in result.get("faults", {}).items():
        for kind, n in counts.items():
            arm.faults[f"{side} {kind}"] = arm.faults.get(f"{side} {kind}", 0) + n
    arm.moves += result.get("moves", {}).get("A", 0)
    for kind, n in result.get("info_strings", {}).get("A", {}).items():
        arm.notes[kind] = arm.notes.get(kind, 0) + n
    arm.batches.append(result)
    return result


def train(folder, args, seconds):
    """zarvell-tool train in the folder for at most seconds, stopped cleanly."""
    if seconds <= 0:
        return ""
    command = [os.path.abspath(args.tool), "train", "-t", str(args.train_time),
               "-j", str(args.concurrency), "--search", "modern"]
    with open(os.path.join(folder, "train.log"), "a") as log:
        proc = subprocess.Popen(command, cwd=folder, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        start = time.time()
        lines = []
        try:
            out, _ = proc.communicate(timeout=seconds)
            lines.append(out)
        except subprocess.TimeoutExpired:
            proc.send_signal(signal.SIGINT)
            out, _ = proc.communicate()
            lines.append(out)
        log.write("".join(lines))
    summary = [l for l in "".join(lines).splitlines() if "positions searched" in l
               or "Training finished" in l or "stopped" in l.lower()]
    return f"{time.time() - start:.0f} s: " + (summary[-1].strip() if summary else "")


def tree_records(folder):
    path = os.path.join(folder, "zarvell.tre")
    return os.path.getsize(path) // 36 if os.path.exists(path) else 0


def tree_use(notes, moves):
    """How often the engine said the tree played a move or seeded a search."""
    played = sum(n for kind, n in notes.items() if "move from the tree" in kind)
    seeded = sum(n for kind, n in notes.items() if "positions from the tree" in kind)
    return f"moves from the tree {played} of {moves}, searches seeded {seeded}"


def line(arm, result):
    w, d, l = result["wins"], result["draws"], result["losses"]
    n = w + d + l
    text = (f"{arm.name:8s} +{w} ={d} -{l}  {(w + 0.5 * d) / n * 100:5.1f}%   "
            f"total {arm.games} games {arm.score() * 100:5.1f}%")
    if arm.learning:
        text += "; " + tree_use(result.get("info_strings", {}).get("A", {}),
                                result.get("moves", {}).get("A", 0))
    return text


def difference(learn, control):
    """The learning arm's score less the control's, with its 95% interval
    and the likelihood that the learning arm is the stronger: (difference,
    low, high, likelihood), scores as fractions; None without games."""
    if not learn.games or not control.games:
        return None
    diff = learn.score() - control.score()
    se = math.sqrt(learn.variance() / learn.games + control.variance() / control.games)
    los = phi(diff / se) if se > 0 else (1.0 if diff > 0 else 0.0 if diff < 0 else 0.5)
    return diff, diff - 1.96 * se, diff + 1.96 * se, los


def report(learn, control):
    print()
    print("| arm | games | win/draw/loss | score | Elo against the opponent |")
    print("|---|---|---|---|---|")
    for arm in (learn, control):
        print(f"| {arm.name} | {arm.games} | +{arm.wins} ={arm.draws} -{arm.losses} | "
              f"{arm.score() * 100:.1f}% | {elo_of(arm.score()):+.0f} |")
    measured = difference(learn, control)
    if measured:
        diff, low, high, los = measured
        elo = elo_of(learn.score()) - elo_of(control.score())
        print(f"\ndifference (learning - control): {diff * 100:+.1f} points of score "
              f"(95%: {low * 100:+.1f} .. {high * 100:+.1f}), about {elo:+.0f} Elo; "
              f"likelihood that learning is stronger: {los * 100:.1f}%")
    print(f"{learn.name}: {tree_use(learn.notes, learn.moves)}")
    for arm in (learn, control):
        if arm.faults:
            print(f"{arm.name} faults: {arm.faults}")
        else:
            print(f"{arm.name}: no illegal move, time loss or crash on either side")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default="build/zarvell-uci")
    parser.add_argument("--tool", default="build/zarvell-tool")
    parser.add_argument("--option", action="append", default=[],
                        help="another NAME=VALUE for zarvell-uci in both arms")
    parser.add_argument("--opponent", default="/usr/games/stockfish")
    parser.add_argument("--elo", type=int, default=1850, help="the opponent's UCI_Elo")
    parser.add_argument("--openings", default=os.path.join(HERE, "openings.pgn"))
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--movetime", type=float, default=0.3)
    parser.add_argument("--batch-games", type=int, default=42)
    parser.add_argument("--batches", type=int, default=10)
    parser.add_argument("--concurrency", type=int, default=3)
    parser.add_argument("--train-time", type=float, default=1.5,
                        help="seconds a training search")
    parser.add_argument("--train-seconds", type=float, default=120,
                        help="training between two batches, wall clock")
    parser.add_argument("--first-train-seconds", type=float,
                        help="training before the first batch (default --train-seconds)")
    parser.add_argument("--adjudicate", action="store_true",
                        help="end a game early on a score both engines agree on (as versus.py)")
    parser.add_argument("--until", help="HH:MM UTC: no batch starts that would end later")
    args = parser.parse_args()

    learn = Arm("learning", os.path.join(args.workdir, "learning"), True)
    control = Arm("control", os.path.join(args.workdir, "control"), False)
    for arm in (learn, control):
        os.makedirs(arm.folder, exist_ok=True)
    openings = sum(1 for l in open(args.openings) if l.startswith("[Opening ")) or 1

    # The tree starts with the openings, trained.
    if not os.path.exists(os.path.join(learn.folder, "zarvell.tre")):
        subprocess.run([os.path.abspath(args.tool), "learn", os.path.abspath(args.openings)],
                       cwd=learn.folder, stdout=subprocess.DEVNULL, check=False)
        first = args.first_train_seconds
        print("training before the first batch:",
              train(learn.folder, args, args.train_seconds if first is None else first),
              f"({tree_records(learn.folder)} records)", flush=True)

    deadline = None
    if args.until:
        hours, minutes = (int(x) for x in args.until.split(":"))
        now = time.gmtime()
        deadline = time.time() + ((hours - now.tm_hour) * 3600 + (minutes - now.tm_min) * 60
                                  - now.tm_sec)
    batch_seconds = None
    for batch in range(args.batches):
        if deadline and batch_seconds and time.time() + batch_seconds > deadline:
            print(f"no time for batch {batch + 1} before {args.until} UTC")
            break
        started = time.time()
        first_opening = (batch * ((args.batch_games + 1) // 2)) % openings
        order = (learn, control) if batch % 2 == 0 else (control, learn)
        print(f"batch {batch + 1} (openings from {first_opening + 1}):", flush=True)
        for arm in order:
            result = run_batch(arm, args, batch + 1, first_opening)
            print("  " + line(arm, result), flush=True)
        print("  training:", train(learn.folder, args, args.train_seconds),
              f"({tree_records(learn.folder)} records)", flush=True)
        batch_seconds = time.time() - started
    report(learn, control)


if __name__ == "__main__":
    main()
