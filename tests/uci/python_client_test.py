#!/usr/bin/env python3
"""zarvell-uci driven by python-chess, a strict UCI client that logs every
deviation from the protocol as a warning: it sets the levels, analyses with
several lines and plays a game with pondering, with no warning at all.

    tests/uci/python_client_test.py build/zarvell-uci

Needs python-chess on PYTHONPATH; exits 77 (skipped) without it.
"""

import logging
import sys
import unittest

try:
    import chess
    import chess.engine
except ImportError:
    print("python-chess is not on PYTHONPATH: skipped")
    sys.exit(77)

ENGINE = sys.argv[1] if len(sys.argv) > 1 else "build/zarvell-uci"


class Warnings(logging.Handler):
    def __init__(self):
        super().__init__(logging.WARNING)
        self.records = []

    def emit(self, record):
        self.records.append(self.format(record))


class PythonClientTest(unittest.TestCase):
    def setUp(self):
        self.warnings = Warnings()
        logging.getLogger("chess.engine").addHandler(self.warnings)
        self.engine = chess.engine.SimpleEngine.popen_uci(ENGINE, timeout=30)

    def tearDown(self):
        self.engine.quit()
        logging.getLogger("chess.engine").removeHandler(self.warnings)
        self.assertEqual(self.warnings.records, [])

    def test_options_are_offered(self):
        options = self.engine.options
        self.assertEqual((options["MultiPV"].min, options["MultiPV"].max), (1, 64))
        self.assertEqual(options["Ponder"].type, "check")
        self.assertEqual(options["UCI_LimitStrength"].type, "check")
        self.assertLessEqual(options["UCI_Elo"].min, 800)
        self.assertGreaterEqual(options["UCI_Elo"].max, 2400)

    def test_analysis_shows_three_lines(self):
        board = chess.Board("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3")
        infos = self.engine.analyse(board, chess.engine.Limit(depth=6), multipv=3)
        self.assertEqual(len(infos), 3)
        heads = [info["pv"][0] for info in infos]
        self.assertEqual(len(set(heads)), 3)
        for move in heads:
            self.assertIn(move, board.legal_moves)
        scores = [info["score"].relative.score(mate_score=100000) for info in infos]
        self.assertEqual(scores, sorted(scores, reverse=True))

    def test_searchmoves_plays_one_of_them(self):
        board = chess.Board()
        moves = [chess.Move.from_uci("e2e4"), chess.Move.from_uci("d2d4")]
        result = self.engine.play(board, chess.engine.Limit(depth=6), root_moves=moves)
        self.assertIn(result.move, moves)

    def test_game_at_a_level_with_pondering(self):
        self.engine.configure({"UCI_LimitStrength": True, "UCI_Elo": 1500})
        board = chess.Board()
        pondered = 0
        while not board.is_game_over() and board.ply() < 40:
            result = self.engine.play(board, chess.engine.Limit(white_clock=20, black_clock=20,
                                                               white_inc=0.1, black_inc=0.1),
                                      ponder=True)
            self.assertIn(result.move, board.legal_moves)
            board.push(result.move)
            if result.ponder is not None:
                self.assertIn(result.ponder, board.legal_moves)
                pondered += 1
        self.assertGreater(pondered, board.ply() // 4)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
