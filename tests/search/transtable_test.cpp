#include "search/transtable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t SMALL = 64;

// The table reads nothing of a board but its hash code.
struct TableFixture : ::testing::Test {
    TranspositionTable table{SMALL};
    std::unique_ptr<ChessBoard> board = std::make_unique<ChessBoard>();

    const ChessBoard& At(uint32_t hash) {
        board->hashCode = hash;
        return *board;
    }
    void Store(uint32_t hash, int depth, int ply, int score, int alpha, int beta) {
        // depth is level - ply
        table.StoreWhite(At(hash), depth + ply, ply, MakeMove(30, 42, score), Score(alpha),
                         Score(beta));
    }
    const TranspositionEntry* Find(uint32_t hash) { return table.LookupWhite(At(hash)); }
};

TEST_F(TableFixture, HalvesAreSeparate) {
    table.StoreWhite(At(1000), 3, 1, MakeMove(30, 42, 7), -100, 100);
    EXPECT_NE(table.LookupWhite(At(1000)), nullptr);
    EXPECT_EQ(table.LookupBlack(At(1000)), nullptr);
    table.StoreBlack(At(1000), 3, 1, MakeMove(114, 102, -9), -100, 100);
    EXPECT_EQ(table.LookupBlack(At(1000))->move.score, -9);
    EXPECT_EQ(table.LookupWhite(At(1000))->move.score, 7);
}

TEST_F(TableFixture, StoredFieldsAndDepthNeverNegative) {
    table.StoreWhite(At(77), 5, 2, MakeMove(30, 42, 15), -10, 20);
    const TranspositionEntry* e = Find(77);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, 3);
    EXPECT_EQ(e->ply, 2);
    EXPECT_FALSE(table.IsStale(*e));
    EXPECT_TRUE(e->move.SameMove(MakeMove(30, 42)));
    EXPECT_EQ(e->move.score, 15);
    EXPECT_EQ(e->alpha, -10);
    EXPECT_EQ(e->beta, 20);
    EXPECT_TRUE(e->IsExact());
    table.StoreWhite(At(79), 5, 2, MakeMove(30, 42, 21), -10, 20);
    EXPECT_FALSE(Find(79)->IsExact());
    // A node below the full-width plies stores depth 0.
    table.StoreWhite(At(78), 2, 5, MakeMove(30, 42, 1), -10, 20);
    EXPECT_EQ(Find(78)->depth, 0);
}

// The rule for a slot that already holds the same position.
TEST_F(TableFixture, SamePositionReplacement) {
    struct Case {
        const char* what;
        int oldDepth, oldPly, oldScore;  // old entry's window is (-50, 50)
        int newDepth, newPly, newScore, newAlpha, newBeta;
        bool replaced;
    };
    const Case cases[] = {
        {"shallower never replaces", 3, 2, 10, 2, 2, 20, -50, 50, false},
        {"deeper replaces", 3, 2, 10, 4, 2, 20, -50, 50, true},
        {"equal depth: exact old stays", 3, 2, 10, 3, 1, 20, -50, 50, false},
        {"equal depth: inexact old, exact new", 3, 2, 90, 3, 4, 20, -50, 50, true},
        {"equal depth: both inexact, nearer the top", 3, 2, 90, 3, 1, 80, -50, 50, true},
        {"equal depth: both inexact, same ply", 3, 2, 90, 3, 2, 80, -50, 50, false},
        {"equal depth: both inexact, deeper ply", 3, 2, 90, 3, 3, 80, -50, 50, false},
    };
    for (const Case& c : cases) {
        table.Clear();
        Store(500, c.oldDepth, c.oldPly, c.oldScore, -50, 50);
        Store(500, c.newDepth, c.newPly, c.newScore, c.newAlpha, c.newBeta);
        const TranspositionEntry* e = Find(500);
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(e->move.score, c.replaced ? c.newScore : c.oldScore) << c.what;
        // Never a second slot for the same position.
        EXPECT_EQ(table.WhiteSlot(501 % SMALL).hashCode, 0u) << c.what;
    }
}

TEST_F(TableFixture, StaleEntriesAnswerAndGiveWayFirst) {
    // Fill the whole window of home slot 10 with other positions.
    for (uint32_t i = 0; i < 16; ++i) Store(10 + i + SMALL * 5, 6, 1, 0, -50, 50);
    table.MarkAllStale();
    for (uint32_t i = 0; i < 16; ++i) {
        const TranspositionEntry* e = Find(10 + i + SMALL * 5);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(table.IsStale(*e));
    }
    // Refresh the first three, so the first stale slot is the fourth.
    for (uint32_t i = 0; i < 3; ++i) Store(10 + i + SMALL * 5, 7, 1, 0, -50, 50);
    Store(10, 1, 3, 42, -50, 50);
    EXPECT_EQ(table.WhiteSlot(13).hashCode, 10u);
    EXPECT_FALSE(table.IsStale(table.WhiteSlot(13)));
    EXPECT_EQ(Find(10 + 3 + SMALL * 5), nullptr);
}

TEST_F(TableFixture, FullFreshWindowTakesOnlyAWorseSlot) {
    // Window of home slot 20: depths 5, ply 2, scores 0 (slot 25 is shallower).
    for (uint32_t i = 0; i < 16; ++i) Store(20 + i + SMALL, i == 5 ? 1 : 5, 2, 0, -50, 50);
    Store(20, 3, 2, 9, -50, 50);
    EXPECT_EQ(table.WhiteSlot(25).hashCode, 20u) << "the first slot it is worth more than";

    table.Clear();
    for (uint32_t i = 0; i < 16; ++i) Store(20 + i + SMALL, 5, 2, 0, -50, 50);
    Store(20, 5, 1, -9, -50, 50);  // same depth, nearer the top
    EXPECT_EQ(table.WhiteSlot(20).hashCode, 20u);

    table.Clear();
    for (uint32_t i = 0; i < 16; ++i) Store(20 + i + SMALL, 5, 2, 0, -50, 50);
    Store(20, 5, 2, 1, -50, 50);  // same depth and ply, better for White
    EXPECT_EQ(table.WhiteSlot(20).hashCode, 20u);

    table.Clear();
    for (uint32_t i = 0; i < 16; ++i) Store(20 + i + SMALL, 5, 2, 0, -50, 50);
    Store(20, 5, 2, 0, -50, 50);               // worth no more than any: dropped
    Store(20 + 7 * SMALL, 4, 1, 99, -50, 50);  // shallower than all: dropped
    EXPECT_EQ(Find(20), nullptr);
    EXPECT_EQ(Find(20 + 7 * SMALL), nullptr);
}

TEST_F(TableFixture, BlackPrefersLowerScoresInTheLastPass) {
    for (uint32_t i = 0; i < 16; ++i)
        table.StoreBlack(At(30 + i + SMALL), 7, 2, MakeMove(114, 102, 0), -50, 50);
    table.StoreBlack(At(30), 7, 2, MakeMove(114, 102, 5), -50, 50);
    EXPECT_EQ(table.LookupBlack(At(30)), nullptr);
    table.StoreBlack(At(30), 7, 2, MakeMove(114, 102, -5), -50, 50);
    ASSERT_NE(table.LookupBlack(At(30)), nullptr);
    EXPECT_EQ(table.BlackSlot(30).hashCode, 30u);
}

TEST_F(TableFixture, WindowWrapsAndLookupStopsAtEmptySlot) {
    // Home slot 62: the window runs 62, 63, 0, 1, ...
    Store(62, 2, 1, 0, -50, 50);
    Store(62 + SMALL, 2, 1, 0, -50, 50);
    Store(62 + 2 * SMALL, 2, 1, 3, -50, 50);
    EXPECT_EQ(table.WhiteSlot(0).hashCode, 62 + 2 * SMALL);
    EXPECT_EQ(Find(62 + 2 * SMALL)->move.score, 3);
    // A position whose home slot is empty is answered at once, even though
    // its hash sits in the table's other slots' way.
    EXPECT_EQ(Find(5), nullptr);
    EXPECT_EQ(Find(62 + 3 * SMALL), nullptr);
}

// The table as it was when every move choice swept a stale bit into every
// slot: the model that the generation number must agree with, decision for
// decision (one half is enough, the halves never meet).
struct SweptTable {
    struct Slot {
        uint32_t hash = 0;
        int depth = 0, ply = 0, score = 0, alpha = 0, beta = 0;
        bool stale = false;
    };
    std::vector<Slot> slots;
    explicit SweptTable(uint32_t size) : slots(size) {}

    Slot& At(uint32_t hash, int probe) {
        return slots[(hash % slots.size() + probe) % slots.size()];
    }
    const Slot* Lookup(uint32_t hash) {
        for (int probe = 0; probe < TRANSPOSITION_PROBES; ++probe) {
            Slot& slot = At(hash, probe);
            if (slot.hash == hash) return &slot;
            if (slot.hash == 0) return nullptr;
        }
        return nullptr;
    }
    void MarkAllStale() {
        for (Slot& slot : slots) slot.stale = true;
    }
    void Store(uint32_t hash, int depth, int ply, int score, int alpha, int beta) {
        const Slot fresh{hash, depth, ply, score, alpha, beta, false};
        for (int probe = 0; probe < TRANSPOSITION_PROBES; ++probe) {
            Slot& slot = At(hash, probe);
            if (slot.hash == 0) {
                slot = fresh;
                return;
            }
            if (slot.hash != hash) continue;
            bool oldExact = slot.alpha <= slot.score && slot.score <= slot.beta;
            bool newExact = alpha <= score && score <= beta;
            if (depth != slot.depth ? depth > slot.depth
                                    : !oldExact && (newExact || ply < slot.ply))
                slot = fresh;
            return;
        }
        for (int probe = 0; probe < TRANSPOSITION_PROBES; ++probe) {
            if (At(hash, probe).stale) {
                At(hash, probe) = fresh;
                return;
            }
        }
        for (int probe = 0; probe < TRANSPOSITION_PROBES; ++probe) {
            Slot& slot = At(hash, probe);
            if (depth > slot.depth || (depth == slot.depth && ply < slot.ply) ||
                (depth == slot.depth && ply == slot.ply && score > slot.score)) {
                slot = fresh;
                return;
            }
        }
    }
};

// Random stores into crowded windows, move choices between them (bursts of
// them too, so that the generation runs out and starts again more than
// once), and after every step the same answer to every lookup and the same
// staleness as the swept table.
TEST_F(TableFixture, GenerationDecidesAsTheSweepDid) {
    SweptTable model(SMALL);
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    int choices = 0;
    for (int step = 0; step < 20000; ++step) {
        uint32_t r = next(100);
        if (r < 4) {
            // A burst of move choices with no search in between, now and then
            // a whole round of the generation's values or one short of it.
            int count = r == 0 && next(10) == 0 ? 65535 + int(next(2)) : 1 + int(next(3));
            for (int i = 0; i < count; ++i) table.MarkAllStale();
            model.MarkAllStale();
            choices += count;
        } else {
            // 200 positions over 64 slots: full windows are common.
            uint32_t hash = 1 + next(200) * 7;
            int depth = int(next(6)), ply = 1 + int(next(5)), score = int(next(41)) - 20;
            Store(hash, depth, ply, score, -10, 10);
            model.Store(hash, depth, ply, score, -10, 10);
        }
        for (uint32_t i = 0; i < SMALL; ++i) {
            const TranspositionEntry& slot = table.WhiteSlot(i);
            const SweptTable::Slot& expected = model.slots[i];
            ASSERT_EQ(slot.hashCode, expected.hash) << "step " << step << " slot " << i;
            ASSERT_EQ(slot.move.score, expected.score) << "step " << step << " slot " << i;
            ASSERT_EQ(slot.depth, expected.depth) << "step " << step << " slot " << i;
            if (slot.hashCode != 0) {
                ASSERT_EQ(table.IsStale(slot), expected.stale) << "step " << step << " slot " << i;
            }
        }
        uint32_t probe = 1 + next(200) * 7;
        const SweptTable::Slot* expected = model.Lookup(probe);
        const TranspositionEntry* found = Find(probe);
        ASSERT_EQ(found != nullptr, expected != nullptr) << "step " << step;
        if (found) {
            ASSERT_EQ(found->move.score, expected->score) << "step " << step;
        }
    }
    EXPECT_GT(choices, 3 * 65535) << "the generation ran out and started again";
}

TEST(TranspositionTable, HasTheDefaultSizeAndResizes) {
    TranspositionTable table;
    EXPECT_EQ(table.Size(), TRANSPOSITION_TABLE_SIZE);
    EXPECT_TRUE(table.Resize(1000));
    EXPECT_EQ(table.Size(), 1000u);
    EXPECT_FALSE(table.Resize(0));
    EXPECT_EQ(table.Size(), 1000u);
}

// Every slot of both halves is empty.
bool AllEmpty(const TranspositionTable& table) {
    for (uint32_t i = 0; i < table.Size(); ++i) {
        const TranspositionEntry& w = table.WhiteSlot(i);
        const TranspositionEntry& b = table.BlackSlot(i);
        if (w.hashCode != 0 || w.depth != 0 || w.generation != 0 || !w.move.IsNull() ||
            b.hashCode != 0 || b.depth != 0 || b.generation != 0 || !b.move.IsNull())
            return false;
    }
    return true;
}

// Fills every slot of both halves with results of one search.
void Fill(TranspositionTable& table, ChessBoard& board) {
    for (uint32_t i = 0; i < table.Size(); ++i) {
        board.hashCode = i + 1;
        table.StoreWhite(board, 4, 1, MakeMove(30, 42, 5), -50, 50);
        table.StoreBlack(board, 4, 1, MakeMove(114, 102, -5), -50, 50);
    }
}

// Emptying must hold however the table was used before: cleared twice, written
// again after a clear, or made anew where a written table was just freed.
TEST(TranspositionTable, ClearAndResizeEmptyEverySlot) {
    auto board = std::make_unique<ChessBoard>();
    TranspositionTable table{SMALL};
    EXPECT_TRUE(AllEmpty(table));
    Fill(table, *board);
    ASSERT_FALSE(AllEmpty(table));
    table.Clear();
    EXPECT_TRUE(AllEmpty(table));
    table.Clear();
    EXPECT_TRUE(AllEmpty(table));
    Fill(table, *board);
    table.Clear();
    EXPECT_TRUE(AllEmpty(table)) << "written again after a clear";

    Fill(table, *board);
    ASSERT_TRUE(table.Resize(SMALL));
    EXPECT_TRUE(AllEmpty(table)) << "resized to its own size";
    Fill(table, *board);
    table.Clear();
    EXPECT_TRUE(AllEmpty(table)) << "written after a resize";

    for (int round = 0; round < 3; ++round) {
        auto written = std::make_unique<TranspositionTable>(1000);
        Fill(*written, *board);
        written.reset();
        TranspositionTable fresh{1000};
        EXPECT_TRUE(AllEmpty(fresh)) << "round " << round;
    }
}

// 1 MB (or less) is the console's table exactly; larger sizes fill their
// megabytes with a prime number of entries per half, close to all that fit.
TEST(TranspositionTable, EntriesForMegabytes) {
    EXPECT_EQ(TranspositionTable::EntriesForMegabytes(1), TRANSPOSITION_TABLE_SIZE);
    EXPECT_EQ(TranspositionTable::EntriesForMegabytes(0), TRANSPOSITION_TABLE_SIZE);
    for (int megabytes : {2, 16, 1024, 4096}) {
        const uint64_t fit = uint64_t(megabytes) * 1024 * 1024 / (2 * sizeof(TranspositionEntry));
        const uint32_t entries = TranspositionTable::EntriesForMegabytes(megabytes);
        EXPECT_LE(entries, fit) << megabytes;
        EXPECT_GT(entries, fit - 1000) << megabytes;
        for (uint32_t d = 2; uint64_t(d) * d <= entries; ++d)
            ASSERT_NE(entries % d, 0u) << megabytes << " MB: " << entries << " is not prime";
    }
}

TEST(AdjustStoredScore, MatesLoseTenPerPlyOthersUnchanged) {
    struct Case {
        int score, storedPly, ply, expected;
    };
    const Case cases[] = {
        {29950, 2, 4, 29930},   {29950, 4, 2, 29970}, {-29950, 2, 4, -29930},
        {-29950, 4, 2, -29970}, {29000, 1, 9, 29000}, {-29000, 1, 9, -29000},
        {150, 1, 9, 150},
    };
    for (const Case& c : cases) {
        TranspositionEntry e;
        e.move.score = Score(c.score);
        e.ply = uint8_t(c.storedPly);
        EXPECT_EQ(AdjustStoredScore(e, c.ply), c.expected) << c.score << " " << c.ply;
    }
}

}  // namespace
