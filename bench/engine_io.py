"""Talking to chess engines over UCI or the xboard protocol, for the match and
measuring scripts beside this file.

Each engine runs as a child process with a thread that reads its output into
a queue, so that the caller can wait for an answer with a deadline and tell
a slow engine from a dead one. Both kinds of engine are driven the same way:
`new_game()`, then `think(board, limit)` for every move it has to make, which
returns a `Reply` with the move text, the time it took and what the engine
said about its search (last depth and score).

The board is a python-chess `chess.Board` whose move stack starts at the
game's first position, so that the position can be sent as "position fen
... moves ..." and repetitions are counted from there.
"""

import queue
import re
import shlex
import subprocess
import threading
import time

import chess


class EngineDied(Exception):
    """The engine stopped running or closed its output."""


class Limit:
    """How long a move may take: a fixed time a move, or a clock for each
    side (seconds, White first) with an increment."""

    def __init__(self, movetime=None, clocks=None, inc=0.0):
        self.movetime = movetime
        self.clocks = clocks
        self.inc = inc


class Reply:
    def __init__(self, move, seconds, depth=None, score=None, mate=None, nodes=None,
                 seldepth=None, pv_length=0, lines=()):
        self.move = move          # the move text as the engine wrote it, or None
        self.seconds = seconds    # from the command to the answer
        self.depth = depth        # the last depth it reported
        self.score = score        # centipawns from the mover's side, or None
        self.mate = mate          # moves to mate (negative when mated), or None
        self.nodes = nodes
        self.seldepth = seldepth
        self.pv_length = pv_length
        self.lines = lines        # every line it wrote while thinking


def parse_option(text):
    """'Name=Value' -> (name, value); the name may contain spaces."""
    if "=" not in text:
        raise ValueError(f"an engine option is NAME=VALUE, not {text!r}")
    name, value = text.split("=", 1)
    return name.strip(), value.strip()


class Engine:
    """The process and its output queue; the protocols build on it."""

    protocol = None

    def __init__(self, command, name=None, options=(), cwd=None):
        self.command = command if isinstance(command, list) else shlex.split(command)
        self.name = name or self.command[0].rsplit("/", 1)[-1]
        self.options = [parse_option(o) if isinstance(o, str) else o for o in options]
        self.cwd = cwd
        self.proc = None
        self.start()

    def start(self):
        self.proc = subprocess.Popen(self.command, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, bufsize=1, cwd=self.cwd)
        self.lines = queue.Queue()
        threading.Thread(target=self._read_all, args=(self.proc, self.lines),
                         daemon=True).start()
        self.handshake()

    @staticmethod
    def _read_all(proc, lines):
        try:
            for line in proc.stdout:
                lines.put(line.rstrip("\r\n"))
        except (OSError, ValueError):
            pass
        lines.put(None)

    def send(self, line):
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError, ValueError) as error:
            raise EngineDied(f"{self.name}: cannot write ({error})") from error

    def read_line(self, deadline):
        """The next line, or "" at the deadline; EngineDied when the output ends."""
        try:
            line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            return ""
        if line is None:
            self.lines.put(None)  # later readers see the end too
            raise EngineDied(f"{self.name}: output ended")
        return line

    def wait_for(self, test, seconds):
        """Lines up to the first for which test(line) holds; (None, lines) at
        the deadline."""
        deadline = time.monotonic() + seconds
        lines = []
        while time.monotonic() < deadline:
            line = self.read_line(deadline)
            if line == "" and time.monotonic() >= deadline:
                break
            if test(line):
                return line, lines
            lines.append(line)
        return None, lines

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def restart(self):
        self.close()
        self.start()

    def close(self):
        if self.proc is None:
            return
        try:
            self.send("quit")
            self.proc.wait(2)
        except Exception:
            self.proc.kill()
            try:
                self.proc.wait(2)
            except Exception:
                pass
        for pipe in (self.proc.stdin, self.proc.stdout):
            try:
                pipe.close()
            except Exception:
                pass
        self.proc = None


INFO_FIELDS = re.compile(r"\b(depth|seldepth|nodes) (\d+)")
INFO_SCORE = re.compile(r"\bscore (cp|mate) (-?\d+)")


class UciEngine(Engine):
    protocol = "uci"

    def handshake(self):
        self.send("uci")
        line, said = self.wait_for(lambda l: l.strip() == "uciok", 30)
        if line is None:
            raise EngineDied(f"{self.name}: no uciok")
        self.option_names = {m.group(1).lower() for m in
                             (re.match(r"option name (.+?) type ", l) for l in said) if m}
        for name, value in self.options:
            if name.lower() not in self.option_names:
                raise ValueError(f"{self.name} has no UCI option {name!r}")
            self.send(f"setoption name {name} value {value}")
        self.ready()

    def ready(self, seconds=30):
        self.send("isready")
        line, _ = self.wait_for(lambda l: l.strip() == "readyok", seconds)
        if line is None:
            raise EngineDied(f"{self.name}: no readyok")

    def new_game(self):
        self.send("ucinewgame")
        self.ready()

    @staticmethod
    def position_command(board):
        root = board.root()
        start = ("startpos" if root.fen() == chess.STARTING_FEN else "fen " + root.fen())
        moves = " ".join(m.uci() for m in board.move_stack)
        return f"position {start} moves {moves}" if moves else f"position {start}"

    def think(self, board, limit, grace):
        """Sends the position and the limit; waits for bestmove at most the
        time allowed plus `grace` seconds."""
        self.send(self.position_command(board))
        if limit.movetime is not None:
            go = f"go movetime {max(1, round(limit.movetime * 1000))}"
            allowed = limit.movetime
        else:
            w, b = (max(1, round(c * 1000)) for c in limit.clocks)
            inc = round(limit.inc * 1000)
            go = f"go wtime {w} btime {b} winc {inc} binc {inc}"
            allowed = limit.clocks[0 if board.turn == chess.WHITE else 1]
        start = time.monotonic()
        self.send(go)
        line, said = self.wait_for(lambda l: l.startswith("bestmove"), allowed + grace)
        seconds = time.monotonic() - start
        reply = Reply(None, seconds, lines=said)
        for l in said:
            if not l.startswith("info") or " string " in l[:12]:
                continue
            fields = dict((k, int(v)) for k, v in INFO_FIELDS.findall(l))
            if "depth" in fields:
                reply.depth = fields["depth"]
                reply.seldepth = fields.get("seldepth", reply.seldepth)
            if "nodes" in fields:
                reply.nodes = fields["nodes"]
            score = INFO_SCORE.search(l)
            if score and " lowerbound" not in l and " upperbound" not in l:
                if score.group(1) == "cp":
                    reply.score, reply.mate = int(score.group(2)), None
                else:
                    reply.mate, reply.score = int(score.group(2)), None
            if " pv " in l:
                reply.pv_length = len(l.split(" pv ", 1)[1].split())
        if line is None:
            # No answer in time: stop it, so that the process can be used again.
            self.send("stop")
            self.wait_for(lambda l: l.startswith("bestmove"), 2)
            return reply
        parts = line.split()
        reply.move = parts[1] if len(parts) > 1 else ""
        return reply


class XboardEngine(Engine):
    """An engine that speaks the xboard (CECP) protocol. It is kept in force
    mode between its moves: the moves it has not seen are sent, then its
    clock and "go", and after its answer "force" again, so that it never
    starts thinking on the opponent's time."""

    protocol = "xboard"

    def handshake(self):
        self.features = {}
        self.send("xboard")
        self.send("protover 2")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            line = self.read_line(deadline)
            if line.startswith("feature "):
                for key, value in re.findall(r'(\w+)=("[^"]*"|\S+)', line[8:]):
                    self.features[key] = value.strip('"')
                if self.features.get("done") == "1":
                    break
        self.pings = 0
        for name, value in self.options:
            self.send(f"option {name}={value}")
        self.ready()

    def ready(self, seconds=30):
        if self.features.get("ping") != "1":
            return
        self.pings += 1
        self.send(f"ping {self.pings}")
        line, _ = self.wait_for(lambda l: l.strip() == f"pong {self.pings}", seconds)
        if line is None:
            raise EngineDied(f"{self.name}: no pong")

    def new_game(self):
        self.send("new")
        self.send("force")
        self.send("easy")   # no pondering
        self.send("post")   # show its search, for the depth and score
        self.known = None   # the board it has been given, as a move count
        self.ready()

    def _send_move(self, move_text):
        if self.features.get("usermove") == "1":
            self.send("usermove " + move_text)
        else:
            self.send(move_text)

    def think(self, board, limit, grace):
        root = board.root()
        if self.known is None or self.known > len(board.move_stack) or self.root_fen != root.fen():
            self.send("new")
            self.send("force")
            self.send("easy")
            self.send("post")
            if root.fen() != chess.STARTING_FEN:
                self.send("setboard " + root.fen())
            self.known, self.root_fen = 0, root.fen()
        for move in board.move_stack[self.known:]:
            self._send_move(move.uci())
        self.known = len(board.move_stack)
        if limit.movetime is not None:
            self.send(f"st {limit.movetime:g}")
            allowed = limit.movetime
        else:
            mine = 0 if board.turn == chess.WHITE else 1
            self.send(f"level 0 {limit.clocks[mine] / 60:.4f} {limit.inc:g}")
            self.send(f"time {max(1, round(limit.clocks[mine] * 100))}")
            self.send(f"otim {max(1, round(limit.clocks[1 - mine] * 100))}")
            allowed = limit.clocks[mine]
        start = time.monotonic()
        self.send("go")

        def answer(line):
            words = line.split()
            return bool(words) and (words[0] in ("move", "resign") or
                                    (len(words) == 3 and words[:2] == ["My", "move"]))
        line, said = self.wait_for(answer, allowed + grace)
        seconds = time.monotonic() - start
        self.send("force")
        reply = Reply(None, seconds, lines=said)
        for l in said:
            words = l.split()
            # Thinking output: depth, score, time (centiseconds), nodes, line.
            if len(words) >= 4 and all(re.fullmatch(r"-?\d+[.&]?", w) for w in words[:4]):
                reply.depth = int(words[0].rstrip(".&"))
                score = int(words[1])
                if abs(score) >= 100000 - 1000:
                    reply.mate, reply.score = (1 if score > 0 else -1), None
                else:
                    reply.score, reply.mate = score, None
                reply.nodes = int(words[3])
                reply.pv_length = len(words) - 4
        if line is None:
            self.send("?")  # move now
            self.wait_for(answer, 2)
            self.send("force")
            return reply
        words = line.split()
        if words[0] == "resign":
            reply.move = "resign"
        else:
            reply.move = words[-1]
        self.known += 1  # its own move is on its board
        return reply


def make_engine(command, protocol="uci", name=None, options=(), cwd=None):
    kind = {"uci": UciEngine, "xboard": XboardEngine}[protocol]
    return kind(command, name=name, options=options, cwd=cwd)


def parse_move(board, text):
    """The engine's move text as a legal move of the board, or None. Accepts
    coordinates (e2e4, e7e8q) and, for xboard engines, SAN."""
    if not text:
        return None
    try:
        move = chess.Move.from_uci(text)
        if move in board.legal_moves:
            return move
    except ValueError:
        pass
    try:
        return board.parse_san(text)
    except ValueError:
        return None
