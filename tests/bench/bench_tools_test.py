#!/usr/bin/env python3
"""Tests of the match and measuring scripts in bench/: the rules that end a
game, the statistics, the reading of opening and suite files, and whole games
between scripted engines (tests/bench/fake_engine.py) that crash, play an
illegal move or answer late, over UCI and xboard.

Needs python-chess on PYTHONPATH; exits 77 (skipped) without it.
"""

import io
import json
import math
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.join(HERE, "..", "..", "bench")
sys.path.insert(0, BENCH)

try:
    import chess
except ImportError:
    print("python-chess is not on PYTHONPATH: skipped")
    sys.exit(77)

import depth  # noqa: E402
import learning  # noqa: E402
import suite  # noqa: E402
import versus  # noqa: E402
from engine_io import Reply  # noqa: E402

FAKE = [sys.executable, os.path.join(HERE, "fake_engine.py")]


def fake(*flags):
    return " ".join(FAKE + list(flags))


class RulesTest(unittest.TestCase):
    CASES = [
        # (FEN, moves, expected verdict)
        ("7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", ["f7g7"], ("1-0", "mate")),
        ("7k/8/6QK/8/8/8/8/8 w - - 0 1", ["g6f7"], ("1/2-1/2", "stalemate")),
        ("8/8/4k3/8/8/3NK3/8/8 w - - 0 1", [], ("1/2-1/2", "insufficient material")),
        # The hundredth half-move gives mate: the mate stands.
        ("7k/5Q2/6K1/8/8/8/8/8 w - - 99 80", ["f7g7"], ("1-0", "mate")),
        ("7k/5Q2/6K1/8/8/8/8/8 w - - 99 80", ["f7e7"], ("1/2-1/2", "fifty moves")),
        ("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", ["a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8d8",
                                            "a2a1", "d8e8"], ("1/2-1/2", "threefold repetition")),
        ("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", ["a1a2", "e8d8", "a2a1", "d8e8"], None),
    ]

    def test_endings(self):
        for fen, moves, verdict in self.CASES:
            board = chess.Board(fen)
            for m in moves:
                board.push_uci(m)
            with self.subTest(fen=fen, moves=moves):
                self.assertEqual(versus.game_over_by_rule(board), verdict)


class AdjudicatorTest(unittest.TestCase):
    def run_scores(self, scores, win=500, draw=10, plies=4, draw_from=0):
        """Feeds the reported scores (mover's view) ply by ply from the start."""
        judge = versus.Adjudicator(win, draw, plies, draw_from)
        board = chess.Board()
        verdict = None
        for ply, score in enumerate(scores):
            board.push(sorted(board.legal_moves, key=lambda m: m.uci())[0])
            verdict = judge.note(board, Reply("x", 0.1, score=score))
            if verdict:
                return ply, verdict
        return None, verdict

    def test_win_needs_both_sides_to_agree_for_the_plies(self):
        # White says +600, Black says -600: both agree White wins.
        self.assertEqual(self.run_scores([600, -600, 600, -600]), (3, ("1-0", "adjudicated win")))
        # Black still thinks it is fine: no verdict.
        self.assertEqual(self.run_scores([600, 0, 600, -600, 600]), (None, None))
        # Black wins, from both views.
        self.assertEqual(self.run_scores([-700, 700, -700, 700]), (3, ("0-1", "adjudicated win")))

    def test_draw_only_after_the_first_ply_given(self):
        self.assertEqual(self.run_scores([0, 5, -3, 2]), (3, ("1/2-1/2", "adjudicated draw")))
        self.assertEqual(self.run_scores([0, 5, -3, 2, 0, 0], draw_from=6),
                         (5, ("1/2-1/2", "adjudicated draw")))

    def test_a_move_without_a_score_breaks_the_run(self):
        judge = versus.Adjudicator(500, None, 2, 0)
        board = chess.Board()
        board.push_uci("e2e4")
        self.assertIsNone(judge.note(board, Reply("e2e4", 0.1, score=900)))
        board.push_uci("e7e5")
        self.assertIsNone(judge.note(board, Reply("e7e5", 0.1)))
        board.push_uci("g1f3")
        self.assertIsNone(judge.note(board, Reply("g1f3", 0.1, score=900)))


class StatisticsTest(unittest.TestCase):
    def tally(self, pairs):
        """pairs: A's points with White and with Black for each opening."""
        t = versus.Tally()
        for index, (white, black) in enumerate(pairs):
            for a_white, points in ((True, white), (False, black)):
                g = versus.Game(0, index, "x", chess.Board(), a_white)
                g.a_points, g.ending = points, "mate"
                t.add(g)
        return t

    def test_elo_and_interval(self):
        t = self.tally([(1, 0.5)] * 10 + [(0.5, 0.5)] * 10)  # 62.5%
        elo, low, high = t.elo()
        self.assertAlmostEqual(elo, -400 * math.log10(1 / 0.625 - 1), places=6)
        self.assertLess(low, elo)
        self.assertGreater(high, elo)
        self.assertGreater(low, 0)  # 10 wins, no loss in 40 games: significant
        self.assertEqual(t.wdl(), (10, 30, 0))
        self.assertEqual(t.pentanomial(), [0, 0, 10, 10, 0])
        # The pairs give the same mean and a narrower interval here: each
        # pair's two games are alike, the spread is between pairs.
        p_elo, p_low, p_high = t.pair_elo()
        self.assertAlmostEqual(p_elo, elo, places=6)
        self.assertLess(p_high - p_low, high - low)
        self.assertIsNone(self.tally([(1, 0)]).pair_elo())

    def test_los(self):
        self.assertAlmostEqual(self.tally([(1, 0)] * 5).los(), 0.5)
        self.assertGreater(self.tally([(1, 0.5)] * 10).los(), 0.999)
        self.assertLess(self.tally([(0, 0.5)] * 10).los(), 0.001)

    def test_sprt_decides_both_ways(self):
        lower, upper = versus.sprt_bounds(0.05, 0.05)
        winning = self.tally([(1, 0.5), (0.5, 0.5), (1, 1), (0.5, 0)] * 40)
        losing = self.tally([(0, 0.5), (0.5, 0.5), (0, 0), (0.5, 1)] * 40)
        self.assertGreater(winning.llr(0, 10), upper)
        self.assertLess(losing.llr(0, 10), lower)
        self.assertEqual(self.tally([(1, 0)]).llr(0, 10), 0.0)  # too few pairs
        # A few equal results have no spread of their own: they must not
        # decide the test either way, as pairs or as single games.
        for few in ([(1, 1)] * 3, [(0, 0)] * 3, [(0.5, 0.5)] * 4):
            llr = self.tally(few).llr(0, 10)
            self.assertTrue(lower < llr < upper, (few, llr))
        singles = versus.Tally()
        for _ in range(6):
            g = versus.Game(0, 0, "x", chess.Board(), True)
            g.a_points, g.ending = 1.0, "mate"
            singles.add(g)
        self.assertTrue(lower < singles.llr(0, 10) < upper)

    def test_fault_counts_go_to_the_side_at_fault(self):
        t = versus.Tally()
        g = versus.Game(0, 0, "x", chess.Board(), True)
        g.a_points, g.ending, g.fault, g.fault_side = 1.0, "crash", "crash", "B"
        t.add(g)
        self.assertEqual(t.faults["B"]["crash"], 1)
        self.assertEqual(sum(t.faults["A"].values()), 0)


class LearningStatisticsTest(unittest.TestCase):
    @staticmethod
    def arm(wins, draws, losses):
        a = learning.Arm("x", "/nonexistent", False)
        a.wins, a.draws, a.losses = wins, draws, losses
        return a

    def test_difference_and_interval(self):
        learn, control = self.arm(30, 0, 10), self.arm(20, 0, 20)
        diff, low, high, los = learning.difference(learn, control)
        # Variances a game: 0.75 * 0.25 and 0.25; 40 games each.
        se = math.sqrt(0.1875 / 40 + 0.25 / 40)
        self.assertAlmostEqual(diff, 0.25)
        self.assertAlmostEqual(low, 0.25 - 1.96 * se)
        self.assertAlmostEqual(high, 0.25 + 1.96 * se)
        self.assertAlmostEqual(los, learning.phi(0.25 / se))
        self.assertGreater(los, 0.99)

    def test_draws_and_equal_arms(self):
        draws = self.arm(0, 10, 0)
        self.assertEqual(draws.score(), 0.5)
        self.assertEqual(draws.variance(), 0.0)
        self.assertEqual(learning.difference(draws, self.arm(0, 10, 0))[3], 0.5)
        diff, low, high, los = learning.difference(self.arm(5, 2, 3), self.arm(5, 2, 3))
        self.assertEqual(diff, 0.0)
        self.assertAlmostEqual(los, 0.5)
        self.assertAlmostEqual(low, -high)

    def test_no_games(self):
        self.assertIsNone(learning.difference(self.arm(0, 0, 0), self.arm(1, 0, 0)))


class FilesTest(unittest.TestCase):
    def write(self, text, suffix):
        f = tempfile.NamedTemporaryFile("w", suffix=suffix, delete=False)
        f.write(text)
        f.close()
        self.addCleanup(os.unlink, f.name)
        return f.name

    def test_openings_from_epd_fen_and_pgn(self):
        epd = self.write('# comment\n'
                         'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - id "e4";\n'
                         'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n',
                         ".epd")
        openings = versus.read_openings(epd)
        self.assertEqual([name for name, _ in openings][0], "e4")
        self.assertEqual(openings[1][1].fullmove_number, 2)
        self.assertEqual(openings[0][1].turn, chess.BLACK)
        pgn = self.write('[Event "a"]\n[Opening "Scotch"]\n\n1. e4 e5 2. Nf3 Nc6 3. d4 *\n\n'
                         '[Event "b"]\n\n1. d4 d5 *\n', ".pgn")
        openings = versus.read_openings(pgn)
        self.assertEqual([name for name, _ in openings], ["Scotch", "b"])
        self.assertEqual(openings[0][1].fen(),
                         "r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq - 0 3")
        self.assertEqual(openings[0][1].move_stack, [])  # a fresh game starts there

    def test_bad_opening_lines_are_refused(self):
        for text in ("not a position\n", "8/8/8/8/8/8/8/8 w - - 0 1\n"):
            with self.subTest(text=text), self.assertRaises(SystemExit):
                versus.read_openings(self.write(text, ".epd"))

    def test_committed_files_are_sound(self):
        openings = versus.read_openings(os.path.join(BENCH, "openings.epd"))
        self.assertGreaterEqual(len(openings), 50)
        self.assertEqual(len({b.fen() for _, b in openings}), len(openings))
        positions = suite.read_suite(os.path.join(BENCH, "wac.epd"))
        self.assertEqual(len(positions), 299)
        for name, board, best, avoid in positions:
            self.assertTrue(best and all(m in board.legal_moves for m in best), name)
        self.assertEqual(len(depth.read_positions(os.path.join(BENCH, "middlegames.epd"))), 10)

    def test_suite_judges_bm_and_am(self):
        board = chess.Board()
        e4, d4, c4 = (chess.Move.from_uci(m) for m in ("e2e4", "d2d4", "c2c4"))
        self.assertTrue(suite.right(e4, {e4, d4}, set()))
        self.assertFalse(suite.right(c4, {e4, d4}, set()))
        self.assertFalse(suite.right(e4, set(), {e4}))
        self.assertTrue(suite.right(c4, set(), {e4}))
        self.assertFalse(suite.right(None, {e4}, set()))
        lines = ["info depth 1 time 5 pv e2e4", "info depth 2 time 20 pv c2c4",
                 "info depth 3 time 60 pv e2e4 e7e5", "info depth 4 time 90 pv e2e4"]
        self.assertEqual(suite.found_at(board, lines, {e4}, set()), 0.06)
        self.assertIsNone(suite.found_at(board, lines[:2], {e4}, set()))

    def test_depth_reads_completed_iterations(self):
        lines = ["info depth 4 seldepth 9 score cp 10 nodes 1000 pv e2e4 e7e5",
                 "info depth 5 seldepth 11 score cp 12 nodes 4000 pv e2e4",
                 "info depth 6 score cp 40 lowerbound nodes 9000 pv d2d4",
                 "info depth 6 seldepth 13 score mate 3 nodes 16000 pv e2e4",
                 "info string not a line"]
        its = depth.uci_iterations(lines)
        self.assertEqual([i[0] for i in its], [4, 5, 6])
        self.assertEqual(its[-1], (6, 13, 16000, 1, True))
        self.assertAlmostEqual(depth.branching(its), 4.0)
        self.assertEqual(depth.median([3, None, 1, 2]), 2)
        self.assertEqual(depth.median([1, 2, 3, 5]), 2.5)


class GamesTest(unittest.TestCase):
    """Whole matches through versus.main between scripted engines."""

    def match(self, a, b, *extra):
        args = ["--a", a, "--b", b, "--movetime", "0.05", "--concurrency", "2", "--quiet",
                "--max-plies", "20", "--games", "2", "--margin", "5"]
        with tempfile.TemporaryDirectory() as tmp:
            out = io.StringIO()
            pgn = os.path.join(tmp, "games.pgn")
            real = sys.stdout
            sys.stdout = out
            try:
                status = versus.main(args + ["--pgn", pgn] + list(extra))
            finally:
                sys.stdout = real
            with open(pgn) as f:
                games = f.read()
        return status, out.getvalue(), games

    def test_faults_lose_the_game_and_are_counted(self):
        # Margins so wide that only the scripted fault can lose on time,
        # however slow the machine.
        cases = [
            (fake("--crash-at", "3"), [], "crash", "0 illegal moves, 0 time losses, 2 crashes"),
            (fake("--illegal-at", "2"), [], "illegal move",
             "2 illegal moves, 0 time losses, 0 crashes"),
            (fake("--sleep-at", "2:1.5"), ["--b-margin", "1"], "time loss",
             "0 illegal moves, 2 time losses, 0 crashes"),
        ]
        for b, margin, ending, counts in cases:
            with self.subTest(ending=ending):
                status, out, games = self.match(fake(), b, "--margin", "5", *margin)
                self.assertEqual(status, 0, out)
                self.assertIn("A: +2 =0 -0", out)
                self.assertIn(f"endings: 2 {ending}", out)
                b_line = next(l for l in out.splitlines() if l.startswith("B "))
                a_line = next(l for l in out.splitlines() if l.startswith("A "))
                self.assertIn(counts, b_line)
                self.assertIn("0 illegal moves, 0 time losses, 0 crashes", a_line)
                self.assertEqual(games.count("[Termination \"" + ending), 2)

    def test_a_late_answer_within_the_margin_stands(self):
        status, out, _ = self.match(fake(), fake("--sleep-at", "2:0.3"), "--margin", "5")
        self.assertIn("0 illegal moves, 0 time losses, 0 crashes",
                      next(l for l in out.splitlines() if l.startswith("B ")))

    def test_an_averaged_side_may_spend_what_it_saved(self):
        # At 0.2 s a move, the late move (0.6 s) comes after two quick ones,
        # which saved about 0.4 s between them.
        args = ("--movetime", "0.2", "--margin", "0.3", "--max-plies", "7")
        late = fake("--sleep-at", "3:0.6")
        status, out, _ = self.match(fake(), late, "--b-average", *args)
        self.assertIn("endings: 2 ply limit", out)
        self.assertIn("0 time losses", next(l for l in out.splitlines() if l.startswith("B ")))
        status, out, _ = self.match(fake(), late, *args)
        self.assertIn("endings: 2 time loss", out)

    def test_xboard_engine_plays_whole_games(self):
        status, out, games = self.match(fake(), fake("--xboard"), "--b-protocol", "xboard",
                                        "--max-plies", "6")
        self.assertEqual(status, 0, out)
        self.assertIn("2 ply limit", out)
        self.assertIn("0 illegal moves, 0 time losses, 0 crashes", out)
        # Both colours, from the first opening of the default file.
        self.assertEqual(games.count("[SetUp \"1\"]"), 2)

    def test_xboard_illegal_move_is_caught(self):
        status, out, _ = self.match(fake(), fake("--xboard", "--illegal-at", "1"),
                                    "--b-protocol", "xboard")
        self.assertIn("2 illegal move", out)

    def test_adjudication_ends_agreed_games(self):
        # A says it is winning, B that it is losing, with either colour.
        status, out, _ = self.match(fake("--score", "1200"), fake("--score", "-1200"),
                                    "--adjudicate", "--adjudicate-plies", "4")
        self.assertIn("2 adjudicated win", out)
        self.assertIn("A: +2 =0 -0", out)
        # Without agreement the game goes on.
        status, out, _ = self.match(fake("--score", "1200"), fake("--score", "1200"),
                                    "--adjudicate", "--adjudicate-plies", "4")
        self.assertNotIn("adjudicated", out)

    def test_info_strings_are_counted_by_kind_and_side(self):
        # A says on every third of its moves that the move came from its tree,
        # on the others how many positions it seeded; B says nothing.
        with tempfile.TemporaryDirectory() as tmp:
            result = os.path.join(tmp, "result.json")
            status, out, _ = self.match(fake("--say-every", "3"), fake(), "--max-plies", "12",
                                        "--json", result)
            self.assertEqual(status, 0, out)
            with open(result) as f:
                counts = json.load(f)
        # Two games of 12 plies: A made 6 moves in each, 2 of them "from the tree".
        self.assertEqual(counts["moves"], {"A": 12, "B": 12})
        self.assertEqual(counts["info_strings"]["A"],
                         {"experience: move from the tree": 4,
                          "experience: N positions from the tree in the table": 8})
        self.assertEqual(counts["info_strings"]["B"], {})
        self.assertEqual(learning.tree_use(counts["info_strings"]["A"], counts["moves"]["A"]),
                         "moves from the tree 4 of 12, searches seeded 8")

    def test_unknown_uci_option_is_an_error(self):
        status, out, _ = self.match(fake(), fake(), "--b-option", "Nonsense=1")
        self.assertEqual(status, 1)

    def test_sprt_stops_early(self):
        with tempfile.TemporaryDirectory() as tmp:
            args = ["--a", fake(), "--b", fake("--crash-at", "2"), "--movetime", "0.02",
                    "--margin", "5",
                    "--concurrency", "1", "--quiet", "--games", "200", "--sprt", "0,50",
                    "--json", os.path.join(tmp, "r.json")]
            out = io.StringIO()
            real, sys.stdout = sys.stdout, out
            try:
                versus.main(args)
            finally:
                sys.stdout = real
        self.assertIn("H1 accepted", out.getvalue())
        games = int(out.getvalue().split(" of 200 games")[0].split()[-1])
        self.assertLess(games, 200)


if __name__ == "__main__":
    unittest.main()
