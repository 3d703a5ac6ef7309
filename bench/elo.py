#!/usr/bin/env python3
"""Zarvell's results in one or more match.py logs: games, wins, draws and
losses, the score, and the Elo difference with its 95% error.

The error comes from the spread of the game scores (a normal approximation,
as match tools report it), mapped through the Elo curve at score +- 1.96
standard errors. Games whose log line counts library and experience moves
are summed up too.

Example:
    bench/elo.py run1/match.log run2/match.log
"""

import math
import re
import sys

LINE = re.compile(r"^game \d+: zarvell (white|black) (1-0|0-1|1/2-1/2) .*?"
                  r"(?:(\d+) library and (\d+) experience moves)?$")


def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def main(paths):
    points, library, experience, with_experience = [], 0, 0, 0
    for path in paths:
        with open(path) as log:
            for line in log:
                m = LINE.match(line.rstrip("\n"))
                if not m:
                    continue
                side, result = m.group(1), m.group(2)
                score = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result]
                points.append(score if side == "white" else 1.0 - score)
                if m.group(3) is not None:
                    library += int(m.group(3))
                    experience += int(m.group(4))
                    with_experience += int(m.group(4)) > 0
    n = len(points)
    if n == 0:
        print("no games")
        return 1
    wins, draws = points.count(1.0), points.count(0.5)
    losses = n - wins - draws
    mean = sum(points) / n
    deviation = math.sqrt(sum((p - mean) ** 2 for p in points) / n)
    margin = 1.96 * deviation / math.sqrt(n)
    low, high = elo(mean - margin), elo(mean + margin)
    print(f"{n} games: +{wins} ={draws} -{losses}, score {sum(points):g}/{n} "
          f"({100 * mean:.1f}%), Elo {elo(mean):+.0f} (95%: {low:+.0f} .. {high:+.0f}); "
          f"{library} library moves, {experience} experience moves in {with_experience} games")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
