#!/usr/bin/env python3
"""A scripted chess engine for the bench tool tests, speaking UCI or xboard.

It plays the first legal move in coordinate order, so games are
repeatable, and misbehaves on request at its Nth move of a game (counted from 1):

    --crash-at N        exits without answering
    --illegal-at N      answers with a move that is not legal
    --sleep-at N:SEC    waits SEC seconds before answering
    --score CP          reports this score (mover's view) with every move
    --xboard            speaks xboard instead of UCI
"""

import argparse
import sys
import time

import chess


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--crash-at", type=int)
    parser.add_argument("--illegal-at", type=int)
    parser.add_argument("--sleep-at")
    parser.add_argument("--score", type=int, default=0)
    parser.add_argument("--xboard", action="store_true")
    parser.add_argument("--say-every", type=int,
                        help="an info string with the move's number on every Nth move")
    args = parser.parse_args()
    sleep_at, sleep_for = None, 0.0
    if args.sleep_at:
        n, s = args.sleep_at.split(":")
        sleep_at, sleep_for = int(n), float(s)
    board = chess.Board()
    moves_made = 0

    def say(line):
        sys.stdout.write(line + "\n")
        sys.stdout.flush()

    def choose():
        """The move to answer with, after the misbehaviour asked for."""
        nonlocal moves_made
        moves_made += 1
        if moves_made == args.crash_at:
            sys.exit(3)
        if moves_made == sleep_at:
            time.sleep(sleep_for)
        if moves_made == args.illegal_at:
            return "a1a1"
        return sorted(m.uci() for m in board.legal_moves)[0]

    forced = True
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        command = words[0]
        if command == "quit":
            return
        if not args.xboard:
            if command == "uci":
                say("id name fake")
                say("option name Hash type spin default 1 min 1 max 16")
                say("uciok")
            elif command == "ucinewgame":
                moves_made = 0
            elif command == "isready":
                say("readyok")
            elif command == "position":
                if words[1] == "startpos":
                    board = chess.Board()
                    rest = words[2:]
                else:
                    board = chess.Board(" ".join(words[2:8]))
                    rest = words[8:]
                if rest and rest[0] == "moves":
                    for m in rest[1:]:
                        board.push_uci(m)
            elif command == "go":
                move = choose()
                if args.say_every and moves_made % args.say_every == 0:
                    say(f"info string experience: move from the tree, searched {moves_made}.5 s")
                elif args.say_every:
                    say(f"info string experience: {moves_made} positions from the tree in the table")
                say(f"info depth 1 score cp {args.score} nodes 1 pv {move}")
                say(f"bestmove {move}")
            continue
        # xboard
        if command == "protover":
            say('feature ping=1 setboard=1 usermove=1 done=1')
        elif command == "ping":
            say("pong " + words[1])
        elif command == "new":
            board, forced, moves_made = chess.Board(), False, 0
        elif command == "force":
            forced = True
        elif command == "setboard":
            board = chess.Board(" ".join(words[1:7]))
        elif command == "usermove":
            board.push_uci(words[1])
        elif command == "go":
            forced = False
            move = choose()
            say(f"1 {args.score} 0 1 {move}")
            say(f"move {move}")
            if move != "a1a1":
                board.push_uci(move)


if __name__ == "__main__":
    main()
