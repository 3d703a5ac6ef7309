#!/usr/bin/env python3
"""What a tree lookup costs zarvell-uci on its clock when another program
writes the same tree between its searches.

In a folder holding a zarvell.tre (copied first, the copy is what changes),
the engine with Learning on answers "go movetime 1" ten times in a row, once
with the tree left alone and once with `zarvell-tool learn` of one new random
game between two searches, as another engine of a match would write it. The
time from "go" to "bestmove" beyond the millisecond asked for is the
lookup's; the time from "bestmove" to the answer of the next "isready" is
the store of what the search found, which the engine makes after its answer.

    bench/treelookup.py --engine build/zarvell-uci --tool build/zarvell-tool \\
        --randompgn build/randompgn --tree big.tre
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default="build/zarvell-uci")
    parser.add_argument("--tool", default="build/zarvell-tool")
    parser.add_argument("--randompgn", default="build/randompgn")
    parser.add_argument("--tree", required=True, help="the tree to copy and use")
    parser.add_argument("--searches", type=int, default=10)
    args = parser.parse_args()
    engine, tool, randompgn = (os.path.abspath(p) for p in (args.engine, args.tool, args.randompgn))
    with tempfile.TemporaryDirectory() as folder:
        shutil.copyfile(args.tree, os.path.join(folder, "zarvell.tre"))
        proc = subprocess.Popen([engine], cwd=folder, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                bufsize=1)

        def send(line):
            proc.stdin.write(line + "\n")
            proc.stdin.flush()

        def wait(prefix):
            while True:
                line = proc.stdout.readline()
                if not line or line.startswith(prefix):
                    return line

        send("uci")
        wait("uciok")
        send("setoption name Learning value true")
        send("isready")
        wait("readyok")
        seed = 1000
        for writer in (False, True, False, True):
            times, stores = [], []
            for _ in range(args.searches):
                if writer:
                    seed += 1
                    game = subprocess.run([randompgn, "1", str(seed), "20"], capture_output=True,
                                          text=True, check=True).stdout
                    path = os.path.join(folder, "game.pgn")
                    with open(path, "w") as f:
                        f.write(game)
                    subprocess.run([tool, "learn", path], cwd=folder, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, check=False)
                send("position startpos moves e2e4 c7c5 g1f3 d7d6 b1c3")
                # The engine's own store of the last search is done before it
                # answers isready, so it is not counted.
                send("isready")
                wait("readyok")
                start = time.monotonic()
                send("go movetime 1")
                wait("bestmove")
                times.append(time.monotonic() - start - 0.001)
                # Then the engine stores what it found, after its answer.
                start = time.monotonic()
                send("isready")
                wait("readyok")
                stores.append(time.monotonic() - start)
            print(f"{'another writer' if writer else 'tree unchanged':15s} "
                  f"lookup: median {1000 * statistics.median(times):7.1f} ms, "
                  f"most {1000 * max(times):7.1f} ms beyond the search's millisecond; "
                  f"store after the answer: median {1000 * statistics.median(stores):7.1f} ms")
        send("quit")
        proc.wait()


if __name__ == "__main__":
    main()
