#include <gtest/gtest.h>

#include <random>

#include "eval/material.h"
#include "search/orderingweights.h"
#include "tests/search/fixture.h"

using namespace ordering;

namespace {

constexpr char START[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Ordering : ::testing::Test {
    PickerInputs in;
    MoveList list;
    // Generates the side to move's moves, scored and sorted by a picker of
    // the inputs as they are now.
    void Generate(ChessBoard& board) {
        MovePicker picker = in.Picker();
        board.GenMoves(list, &picker);
    }
    int ScoreOf(ChessBoard& board, const char* uci) {
        const Move* m = FindMove(list, UciMove(board, uci));
        EXPECT_NE(m, nullptr) << uci;
        return m ? m->score : 0;
    }
};

TEST_F(Ordering, InitialPositionScores) {
    auto board = BoardFromFen(START);
    Generate(*board);
    // Material level, a pawn (kind 0) or a knight (kind 1), a move forward.
    EXPECT_EQ(ScoreOf(*board, "e2e4"), FORWARD_BONUS);
    EXPECT_EQ(ScoreOf(*board, "a2a3"), FORWARD_BONUS);
    EXPECT_EQ(ScoreOf(*board, "g1f3"), FORWARD_BONUS - PIECE_KIND_COST);
    EXPECT_EQ(ScoreOf(*board, "b1a3"), FORWARD_BONUS - PIECE_KIND_COST);
    for (int i = 1; i < list.count; ++i) EXPECT_GE(list.m[i - 1].score, list.m[i].score);
}

TEST_F(Ordering, FollowedLineThenTableMove) {
    auto board = BoardFromFen(START);
    Move e4 = UciMove(*board, "e2e4");
    in.followed.depth = 0;
    in.followed.m[0] = e4;
    in.tableMove = e4;
    in.follow = true;
    Generate(*board);
    EXPECT_EQ(ScoreOf(*board, "e2e4"), FOLLOWED_LINE_SCORE);
    EXPECT_TRUE(list.m[0].SameMove(e4));
    in.follow = false;
    Generate(*board);
    EXPECT_EQ(ScoreOf(*board, "e2e4"), TABLE_MOVE_SCORE);
    // Black's twins, negated.
    PlayMove(*board, "e2e4");
    Move e5 = UciMove(*board, "e7e5");
    in.tableMove = e5;
    in.followed.m[0] = e5;
    Generate(*board);
    EXPECT_EQ(ScoreOf(*board, "e7e5"), -TABLE_MOVE_SCORE);
    in.follow = true;
    Generate(*board);
    EXPECT_EQ(ScoreOf(*board, "e7e5"), -FOLLOWED_LINE_SCORE);
    EXPECT_TRUE(list.m[0].SameMove(e5));
}

TEST_F(Ordering, CapturesPawnAttacksAndRecaptures) {
    auto board = BoardFromFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    Generate(*board);
    EXPECT_EQ(ScoreOf(*board, "e4d5"), MaterialBalance(45, 35) + PAWN_CAPTURE);
    EXPECT_EQ(ScoreOf(*board, "e4e5"), 0);

    // A knight going where a Black pawn attacks.
    auto attacked = BoardFromFen("rnbqkbnr/pppp1ppp/8/8/4p3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    Generate(*attacked);
    EXPECT_EQ(ScoreOf(*attacked, "g1f3"),
              FORWARD_BONUS - PIECE_KIND_COST + PAWN_ATTACKED_DESTINATION);
    EXPECT_EQ(ScoreOf(*attacked, "g1h3"), FORWARD_BONUS - PIECE_KIND_COST);

    // exd5 right after ...d5 is a recapture on the square of the last move.
    ChessBoard recapture;
    for (const char* m : {"e2e4", "d7d5"}) PlayMove(recapture, m);
    Generate(recapture);
    int withRecapture = ScoreOf(recapture, "e4d5");
    ChessBoard later;
    for (const char* m : {"e2e4", "d7d5", "b1c3", "g8f6", "c3b1", "f6g8"}) PlayMove(later, m);
    Generate(later);
    EXPECT_EQ(withRecapture - ScoreOf(later, "e4d5"), RECAPTURE_BONUS);
}

TEST_F(Ordering, HistoryAndParentLine) {
    auto board = BoardFromFen(START);
    Move e4 = UciMove(*board, "e2e4");
    in.whiteHistory[WhiteSquarePairIndex(e4)] = 2800;
    const int history = 2800 >> HISTORY_SHIFT;
    Generate(*board);
    EXPECT_EQ(ScoreOf(*board, "e2e4"), FORWARD_BONUS + history);

    PlayMove(*board, "e2e4");
    Move e5 = UciMove(*board, "e7e5");
    in.blackHistory[BlackSquarePairIndex(e5)] = 2800;
    Generate(*board);
    EXPECT_EQ(ScoreOf(*board, "e7e5"), -FORWARD_BONUS - history);
    EXPECT_EQ(ScoreOf(*board, "d7d5"), -FORWARD_BONUS);

    // The reply the parent found best against its best move.
    in.ply = 1;
    in.lines[0].depth = 1;
    in.lines[0].m[1] = UciMove(*board, "d7d5");
    Generate(*board);
    EXPECT_EQ(ScoreOf(*board, "d7d5"), -FORWARD_BONUS - PARENT_LINE_BONUS);
    in.lines[0].depth = 0;  // the line stops before ply 1
    Generate(*board);
    EXPECT_EQ(ScoreOf(*board, "d7d5"), -FORWARD_BONUS);
}

TEST_F(Ordering, CheckBonus) {
    auto board = BoardFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Generate(*board);
    // Ra1-a8+ gives check, Ra1-a7 does not; both are rook moves up the board.
    EXPECT_EQ(ScoreOf(*board, "a1a8") - ScoreOf(*board, "a1a7"), CHECK_BONUS);
}

// The twins mirror each other term by term: a mirrored position gives every
// mirrored move the negated score.
TEST_F(Ordering, BlackMirrorsWhite) {
    const char* fens[] = {
        START,
        "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "r3k2r/1P4pp/8/2Pp4/8/5n2/6PP/R3K2R w KQkq d6 0 1",
        "4k3/2P5/8/8/8/2q5/1P6/4K2R w K - 0 1",
    };
    for (const char* fen : fens) {
        auto white = BoardFromFen(fen);
        auto black = BoardFromFen(MirrorFen(fen).c_str());
        MoveList whiteList, blackList;
        MovePicker picker = in.Picker();
        white->GenMoves(whiteList, &picker);
        black->GenMoves(blackList, &picker);
        ASSERT_EQ(whiteList.count, blackList.count) << fen;
        for (int i = 0; i < whiteList.count; ++i) {
            const Move* mirrored = FindMove(blackList, MirrorMove(whiteList.m[i]));
            ASSERT_NE(mirrored, nullptr) << fen;
            EXPECT_EQ(mirrored->score, -whiteList.m[i].score)
                << fen << " " << UciName(whiteList.m[i], true);
        }
        for (int i = 1; i < blackList.count; ++i)
            EXPECT_LE(blackList.m[i - 1].score, blackList.m[i].score);
    }
}

TEST_F(Ordering, SelectionSortsTakeTheFirstOfEqualScores) {
    auto build = [](std::initializer_list<int> scores) {
        MoveList built;
        int source = 26;
        for (int s : scores) built.AddMove(MakeMove(source++, 50, s));
        return built;
    };
    MovePicker picker = in.Picker();
    MoveList white = build({5, 9, 9, 1});
    picker.SortWhiteMoves(white);
    const int whiteScores[] = {9, 9, 5, 1};
    const int whiteSources[] = {27, 28, 26, 29};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(white.m[i].score, whiteScores[i]);
        EXPECT_EQ(white.m[i].source, whiteSources[i]);
    }
    MoveList black = build({5, 1, 1, 9});
    picker.SortBlackMoves(black);
    const int blackScores[] = {1, 1, 5, 9};
    const int blackSources[] = {27, 28, 26, 29};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(black.m[i].score, blackScores[i]);
        EXPECT_EQ(black.m[i].source, blackSources[i]);
    }
    // Not stable: 3, 3, 7 becomes 7, 3, 3 with the first 3 moved behind.
    MoveList unstable = build({3, 3, 7});
    picker.SortWhiteMoves(unstable);
    EXPECT_EQ(unstable.m[0].source, 28);
    EXPECT_EQ(unstable.m[1].source, 27);
    EXPECT_EQ(unstable.m[2].source, 26);
}

// Picking slot after slot must give the order of the plainest selection sort
// (the first of equal scores, exchanged into place) for lists of every length
// the picking handles in groups and one by one, from any slot on, with many
// ties and with the extreme scores.
TEST(PickMove, EqualsThePlainSelectionSort) {
    std::mt19937 random(11);
    auto plainPick = [](MoveList& list, int i, bool white) {
        int best = i;
        for (int j = i + 1; j < list.count; ++j)
            if (white ? list.m[j].score > list.m[best].score : list.m[j].score < list.m[best].score)
                best = j;
        std::swap(list.m[i], list.m[best]);
    };
    for (int round = 0; round < 3000; ++round) {
        const int count = 1 + round % 70;
        const int spread = round % 3 == 0 ? 3 : round % 3 == 1 ? 40 : 65536;
        MoveList picked;
        for (int k = 0; k < count; ++k) {
            int score = int(random() % unsigned(spread)) - spread / 2;
            if (spread == 65536 && k % 7 == 3) score = k % 2 ? 32767 : -32768;
            picked.AddMove(MakeMove(26 + k % 92, 26 + k / 92, score));
            picked.m[k].score = Score(score);
        }
        // Stray moves past the end of the list must not count.
        for (int k = count; k < count + 4; ++k)
            picked.m[k] = MakeMove(26, 27, k % 2 ? 32767 : -32768);
        MoveList plain = picked;
        const bool white = round % 2 == 0;
        const int first = round % 5 == 0 ? count / 2 : 0;
        for (int i = first; i < count; ++i) {
            if (white)
                MovePicker::Pick<true>(picked, i);
            else
                MovePicker::Pick<false>(picked, i);
            plainPick(plain, i, white);
            ASSERT_TRUE(picked.m[i].SameMove(plain.m[i]) && picked.m[i].score == plain.m[i].score)
                << "round " << round << " count " << count << " slot " << i;
        }
    }
}

// Right after the full-width plies only the tactical moves of the full list
// are tried, in the order of the sorted full list: scoring the quiet moves
// that can never come before the last tactical one as worse than all must
// leave that order, and every pick before it, exactly as full scoring gives.
template <bool White>
void ExpectSameTacticalPicks(const MovePicker& picker, ChessBoard& board, const std::string& what) {
    MoveList full;
    board.GenLegalMoves<White, GenKind::ALL>(full);
    int untried = 0;
    for (int i = 0; i < full.count; ++i) untried += IsTactical(board, full.m[i]);
    MoveList bounded = full;
    // Scoring counts the moves to try: all of them, or only the tactical ones.
    const int all = picker.ScoreMoves<White>(board, full.m, full.count);
    const int tactical =
        picker.ScoreMoves<White, false, true, true>(board, bounded.m, bounded.count);
    ASSERT_EQ(all, full.count) << what;
    ASSERT_EQ(tactical, untried) << what;
    if (untried == 0) return;
    for (int i = 0; untried > 0; ++i) {
        MovePicker::Pick<White>(full, i);
        MovePicker::Pick<White>(bounded, i);
        ASSERT_TRUE(full.m[i].SameMove(bounded.m[i])) << what << " pick " << i;
        if (IsTactical(board, full.m[i])) {
            ASSERT_EQ(full.m[i].score, bounded.m[i].score) << what << " pick " << i;
            --untried;
        }
    }
}

TEST_F(Ordering, QuietMovesThatCannotComeFirstKeepTheTacticalOrder) {
    const char* fens[] = {
        START,
        "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5",
        "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 6 8",
        "8/1P6/8/8/8/8/6p1/K6k w - - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    };
    std::mt19937 random(5);
    auto board = std::make_unique<ChessBoard>();
    for (const char* fen : fens) {
        for (int game = 0; game < 12; ++game) {
            ASSERT_TRUE(board->SetupFromFen(fen).ok) << fen;
            for (int ply = 0; ply < 30; ++ply) {
                // History of all sizes, and now and then a quiet table move.
                for (int k = 0; k < HISTORY_SIZE; ++k) {
                    in.whiteHistory[k] = Score(random() % 4 == 0 ? random() % 2835 : 0);
                    in.blackHistory[k] = Score(random() % 4 == 0 ? random() % 2835 : 0);
                }
                MoveList legal;
                board->GenMoves(legal, nullptr);
                if (legal.count == 0) break;
                in.tableMove = random() % 3 == 0 ? legal.m[random() % legal.count] : Move();
                in.ply = 2;
                const MovePicker picker = in.Picker();
                const std::string what = std::string(fen) + " game " + std::to_string(game) +
                                         " ply " + std::to_string(ply);
                if (board->WhiteToMove())
                    ExpectSameTacticalPicks<true>(picker, *board, what);
                else
                    ExpectSameTacticalPicks<false>(picker, *board, what);
                if (HasFatalFailure()) return;
                Move m = legal.m[random() % legal.count];
                UnmoveInfo info;
                board->MakeMoveForSide(m, info, true, true);
            }
        }
    }
}

// The terms read off the board after the move, as a trial make leaves it:
// the scores the generator gives without making the moves must be these.
int ScoreAfterMove(const PickerInputs& in, ChessBoard& board, Move move, bool white) {
    const int sign = white ? 1 : -1;
    const int ply = in.ply;
    if (in.follow && ply <= in.followed.depth && ply < 50 && move.SameMove(in.followed.m[ply]))
        return Score(sign * FOLLOWED_LINE_SCORE);
    if (move.SameMove(in.tableMove)) return Score(sign * TABLE_MOVE_SCORE);
    Move made = move;
    UnmoveInfo info;
    board.MakeMoveForSide(made, info, true, true);
    int s = MaterialBalance(board.whiteMaterial, board.blackMaterial);
    if (ply >= 1 && ply <= 49 && ply <= in.lines[ply - 1].depth &&
        move.SameMove(in.lines[ply - 1].m[ply]))
        s += sign * PARENT_LINE_BONUS;
    if (white ? board.BlackInCheck() : board.WhiteInCheck()) s += sign * CHECK_BONUS;
    if (move.dest == info.lastMove.dest) s += sign * RECAPTURE_BONUS;
    const int from = move.From(), dest = move.dest;
    if (dest <= 117) {
        const PieceWord p = board.board[dest];
        s -= sign * PIECE_KIND_COST * PieceKind(p);
        const PieceWord ownPawn = white ? W_PAWN : B_PAWN;
        const PieceWord enemyPawn = white ? B_PAWN : W_PAWN;
        const int ahead = white ? 1 : -1;
        if (p == ownPawn) {
            if (dest - from == 11 * ahead || dest - from == 13 * ahead) s += sign * PAWN_CAPTURE;
        } else if (board.board[dest + 11 * ahead] == enemyPawn ||
                   board.board[dest + 13 * ahead] == enemyPawn) {
            s += sign * PAWN_ATTACKED_DESTINATION;
        }
        if (white ? (from <= 57 && dest >= from + 10) : (from >= 86 && dest <= from - 10))
            s += sign * FORWARD_BONUS;
    }
    s += white ? in.whiteHistory[size_t(WhiteSquarePairIndex(move))] >> HISTORY_SHIFT
               : -(in.blackHistory[size_t(BlackSquarePairIndex(move))] >> HISTORY_SHIFT);
    board.UnmakeMoveForSide(made, info);
    return Score(s);
}

TEST_F(Ordering, ScoresEqualTheTermsOfTheBoardAfterTheMove) {
    std::mt19937 rng(5);
    const char* starts[] = {
        START,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "4k3/1P4p1/8/3pP3/8/8/1p4P1/4K3 w - d6 0 1",
    };
    int checked = 0;
    for (const char* start : starts) {
        auto board = BoardFromFen(start);
        for (int ply = 0; ply < 80; ++ply) {
            const bool white = board->WhiteToMove();
            MoveList plain;
            const int n = board->GenMoves(plain, nullptr);
            if (n == 0) break;
            // Random history, and now and then a table move, a followed line
            // and a parent line naming one of the legal moves.
            for (int i = 0; i < n; ++i) {
                const int index =
                    white ? WhiteSquarePairIndex(plain.m[i]) : BlackSquarePairIndex(plain.m[i]);
                (white ? in.whiteHistory : in.blackHistory)[size_t(index)] = Score(rng() % 2900);
            }
            in.tableMove = rng() % 3 == 0 ? plain.m[rng() % n] : Move();
            in.ply = 1 + int(rng() % 3);
            in.follow = rng() % 2 == 0;
            in.followed.depth = in.ply;
            in.followed.m[in.ply] = plain.m[rng() % n];
            in.lines[in.ply - 1].depth = in.ply;
            in.lines[in.ply - 1].m[in.ply] = plain.m[rng() % n];

            Generate(*board);
            ASSERT_EQ(list.count, n);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(list.m[i].score, ScoreAfterMove(in, *board, list.m[i], white))
                    << start << " ply " << ply << " " << UciName(list.m[i], white);
                // The one-move hook scores a move as the whole list's does.
                Move single = list.m[i];
                single.score = 0;
                MovePicker picker = in.Picker();
                if (white)
                    picker.OrderWhiteMove(*board, single);
                else
                    picker.OrderBlackMove(*board, single);
                EXPECT_EQ(single.score, list.m[i].score) << UciName(single, white);
                ++checked;
            }
            if (HasFailure()) return;
            UnmoveInfo info;
            Move m = plain.m[rng() % n];
            board->MakeMoveForSide(m, info, true, true);
        }
    }
    EXPECT_GT(checked, 1000);
}

}  // namespace
