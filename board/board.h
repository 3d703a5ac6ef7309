// ChessBoard: one chess position with everything needed to play on from it
// (castling and check state, the last move, material, piece counts, the move
// history, the position hash and the repetition counters).
#pragma once

#include "board/encoding.h"

class ChessBoard;

// The kinds of move generation: all legal moves, or only the moves that
// change material (captures, promotions with or without capture, en passant)
// for the quiescence search. Each kind walks the board in its own order.
enum class GenKind { ALL, CAPTURES };

// The move generator's hook into the search: with an orderer, the legal
// moves are scored once the list is complete, on the board as it stands
// before them (each move already carries its check mark), and then sorted
// for the search (White's in decreasing, Black's in increasing order).
class MoveOrderer {
public:
    // The orderer holds whatever it scores by: a move's score depends on the
    // board before it, the move and the orderer alone.
    virtual void OrderWhiteMove(const ChessBoard& board, Move& move) = 0;
    virtual void OrderBlackMove(const ChessBoard& board, Move& move) = 0;
    // A whole list at once, each move scored as the one-move hooks score it;
    // an orderer may read what all the list's moves share only once.
    virtual void OrderWhiteMoves(const ChessBoard& board, MoveList& list) {
        for (int i = 0; i < list.count; ++i) OrderWhiteMove(board, list.m[i]);
    }
    virtual void OrderBlackMoves(const ChessBoard& board, MoveList& list) {
        for (int i = 0; i < list.count; ++i) OrderBlackMove(board, list.m[i]);
    }
    virtual void SortWhiteMoves(MoveList& list) = 0;
    virtual void SortBlackMoves(MoveList& list) = 0;

protected:
    ~MoveOrderer() = default;
};

// The answer of ChessBoard::SetupFromFen: ok, or a message naming what is
// wrong with the FEN.
struct FenResult {
    bool ok = false;
    char message[160] = {};
};

class ChessBoard {
public:
    ChessBoard();
    ChessBoard(const ChessBoard&) = default;
    ChessBoard& operator=(const ChessBoard&) = default;

    void Reset();

    // Queries
    PieceWord GetSquare(int offset) const {
        return (offset < 0 || offset > 143) ? OFF_BOARD : board[offset];
    }
    PieceWord GetSquareAt(int x, int y) const {
        return (x < 0 || x > 7 || y < 0 || y > 7) ? OFF_BOARD : board[26 + x + 12 * y];
    }
    bool WhiteToMove() const { return whiteToMove; }
    bool BlackToMove() const { return !whiteToMove; }
    bool WhiteInCheck() const { return (flags & FLAG_WHITE_IN_CHECK) != 0; }
    bool BlackInCheck() const { return (flags & FLAG_BLACK_IN_CHECK) != 0; }
    bool SideToMoveInCheck() const { return whiteToMove ? WhiteInCheck() : BlackInCheck(); }
    int GetPlyCount() const { return plyCount; }
    Move GetPastMove(int index) const;
    uint32_t ComputeHash() const;

    // History without play (edit records).
    void RecordMove(Move move);

    // Making and unmaking (makemove.cpp)
    void MakeWhiteMove(Move& move, UnmoveInfo& info, bool testCheck, bool markCheck);
    void MakeBlackMove(Move& move, UnmoveInfo& info, bool testCheck, bool markCheck);
    void UnmakeWhiteMove(Move move, const UnmoveInfo& info);
    void UnmakeBlackMove(Move move, const UnmoveInfo& info);
    // The twin of a side known at compile time, for code templated on the side.
    template <bool White>
    void MakeMoveOf(Move& move, UnmoveInfo& info, bool testCheck, bool markCheck) {
        if constexpr (White)
            MakeWhiteMove(move, info, testCheck, markCheck);
        else
            MakeBlackMove(move, info, testCheck, markCheck);
    }
    template <bool White>
    void UnmakeMoveOf(Move move, const UnmoveInfo& info) {
        if constexpr (White)
            UnmakeWhiteMove(move, info);
        else
            UnmakeBlackMove(move, info);
    }
    // Convenience for callers outside the search: the twin of the side to move.
    void MakeMoveForSide(Move& move, UnmoveInfo& info, bool testCheck, bool markCheck) {
        if (whiteToMove)
            MakeWhiteMove(move, info, testCheck, markCheck);
        else
            MakeBlackMove(move, info, testCheck, markCheck);
    }
    // Takes back a move made by MakeMoveForSide (the side to move is then the other one).
    void UnmakeMoveForSide(Move move, const UnmoveInfo& info) {
        if (whiteToMove)
            UnmakeBlackMove(move, info);
        else
            UnmakeWhiteMove(move, info);
    }

    // Attack detection (attack.cpp)
    bool AttackedByWhite(BoardOffset o) const;
    bool AttackedByBlack(BoardOffset o) const;
    // The squares of the pieces of that colour attacking square o, as the
    // attack test sees them (at most 16); returns their number.
    template <bool ByWhite>
    int AttackersOf(BoardOffset o, BoardOffset* squares) const;

    // Move generation (movegen.cpp): the legal moves of the side to move,
    // each giving check marked with MOVE_CHECK_BIT. Without an orderer the
    // scores are 0 and the list keeps the generation order; with one the
    // moves are scored and sorted for the search.
    int GenWhiteMoves(MoveList& list, MoveOrderer* orderer);
    int GenBlackMoves(MoveList& list, MoveOrderer* orderer);
    // Only the moves that change material, never castling or quiet moves.
    int GenWhiteCaptures(MoveList& list, MoveOrderer* orderer);
    int GenBlackCaptures(MoveList& list, MoveOrderer* orderer);
    // The pseudo-legal candidates of one kind in the kind's board-walk order
    // (the legal moves are these, each tested as it is found).
    template <bool White, GenKind Kind>
    void GenCandidates(MoveList& list) const;
    // The legal moves of one kind with their check marks, scores 0, in the
    // order the candidates leave them when each illegal one's slot is taken
    // by the last entry of the list at that moment.
    template <bool White, GenKind Kind>
    int GenLegalMoves(MoveList& list);
    // Scores the legal moves through the orderer and sorts them (nothing
    // without an orderer); returns their number.
    template <bool White>
    int OrderGeneratedList(MoveList& list, MoveOrderer* orderer);
    // The number of legal moves alone (no check marks, no scores, no list).
    template <bool White>
    int CountLegalMoves();
    template <bool White>
    int GenMovesOf(MoveList& list, MoveOrderer* orderer) {
        return White ? GenWhiteMoves(list, orderer) : GenBlackMoves(list, orderer);
    }
    template <bool White>
    int GenCapturesOf(MoveList& list, MoveOrderer* orderer) {
        return White ? GenWhiteCaptures(list, orderer) : GenBlackCaptures(list, orderer);
    }
    int GenMoves(MoveList& list, MoveOrderer* orderer) {
        return whiteToMove ? GenWhiteMoves(list, orderer) : GenBlackMoves(list, orderer);
    }
    // The legal move of the side to move that a stored move (a game record,
    // a learned or a reported move) names, as the generator makes it here,
    // with its check mark and score 0; false, legal unchanged, when the
    // position has no such move.
    bool FindLegalMove(Move stored, Move& legal);

    // Game state (gamestate.cpp)
    bool WhiteCanMove();
    bool BlackCanMove();
    // The exact repetition count replays the game on scratch, a board the
    // caller owns (so that a search never allocates one and searches on
    // other threads never share one); its contents are of no further use.
    bool IsDefiniteDraw(ChessBoard& scratch, int* repeatCount = nullptr) {
        // The common answer inline: a pawn, rook or queen on the board, the
        // 100-ply count not reached and the position met fewer than three
        // times.
        if ((kinds[KIND_PAWN] | kinds[KIND_ROOK] | kinds[KIND_QUEEN]) && HalfmoveClock() < 100) {
            const int n = RepetitionCounter();
            if (n < 3) {
                if (repeatCount) *repeatCount = n;
                return false;
            }
        }
        return IsDefiniteDrawByCount(scratch, repeatCount);
    }
    // Only kings, knights and bishops, too few to mate: knights alone, a
    // single bishop, or a minor piece on each side.
    bool MaterialCannotMate() const;
    int CountRepetitions(ChessBoard& scratch) const;
    // Plies played since the last capture or pawn move (or since the reset
    // or the last edit; a FEN's clock counts from before its position): the
    // count of the 100-ply rule and of a FEN's halfmove clock.
    int HalfmoveClock() const { return plyCount - lastIrreversiblePly - 1; }
    int RepetitionCounter() const {
        return repetitionTable[hashCode % REPETITION_TABLE_SIZE][whiteToMove ? 0 : 1];
    }

    // Editing (edit.cpp)
    void SetSquare(PieceWord piece, BoardOffset o);
    void SetSquareAt(PieceWord piece, int x, int y);
    void ClearAllButKings();
    // Refuses (returns false, changes nothing) records that are not edit
    // records or whose piece code is not 0..12.
    bool ApplyEditRecord(Move record);
    // An edit record of a game's history played again: applied, then
    // recorded at this ply as the editor recorded it. What ApplyEditRecord
    // refuses is refused here too, and nothing is recorded.
    bool ReplayEditRecord(Move record);

    // FEN (fen.cpp). A position set up from FEN is the root of its own
    // history: fenRoot is set and CountRepetitions replays from it.
    FenResult SetupFromFen(const char* fen);
    void WriteFen(char* out, int size) const;
    // The number of the move being played, as FEN writes it: 1 at the start
    // of the game, or the FEN's own number at a set-up, and one more after
    // each move of Black.
    int FullMoveNumber() const;
    bool FromFen() const { return fenRoot; }
    // Makes this board the root position saved in root's root fields (the
    // squares, flags, side to move, last move and 100-ply count of a FEN
    // set-up): counts, material, kings, check bits and hash recomputed from
    // the squares, history empty, repetition counters holding the root once.
    void LoadRootOf(const ChessBoard& root);
    // Recomputes piece counts, material sums, king offsets, both check bits
    // and the hash from the squares (after an edit or a set-up).
    void RecountFromSquares();
    // Recomputes the occupied and piece-kind sets from the squares.
    void RecountOccupancy();
    // Not reached from the initial position: edited, or set up from FEN.
    bool OffBookPosition() const { return editedFlag || fenRoot; }

    // Whole-position check: every square holds a piece or nothing and the
    // border is intact, at most one king a side on its recorded square, the
    // piece counts, material sums, occupied and piece-kind sets and hash agree with the
    // squares.
    bool IsConsistent() const;
    // In debug builds (the sanitizer build among them) every make, unmake
    // and FEN set-up ends with IsConsistent, and a board that fails it ends
    // the program naming the step; release builds check nothing.
    void CheckConsistent(const char* after) const {
#ifndef NDEBUG
        if (!IsConsistent()) FailConsistency(after);
#else
        (void)after;
#endif
    }

    // Fields. The evaluation and the search read them directly.
    PieceWord board[144];
    uint16_t flags;
    int16_t whiteMaterial;
    int16_t blackMaterial;
    uint16_t whiteKingOffset;
    uint16_t blackKingOffset;
    bool whiteToMove;
    int16_t pieceCount[PIECE_INDEX_COUNT];
    Move lastMove;
    int32_t plyCount;  // wide enough never to wrap, however many edits a game records
    Move gameHistory[MAX_GAME_PLIES];
    bool editedFlag;
    // The ply index of the last capture or pawn move; -1 when none since the
    // reset or the last edit; -h - 1 for a FEN's halfmove clock h.
    int32_t lastIrreversiblePly;
    uint32_t hashCode;
    // The squares holding White's pieces ([0]) and Black's ([1]), one bit
    // per square (bit Square64), so that board walks visit only the pieces.
    uint64_t occupied[2] = {0, 0};
    // The squares of each kind of piece, both colours together, indexed by
    // PieceKind (pawns, knights, bishops, rooks, queens, kings).
    uint64_t kinds[6] = {0, 0, 0, 0, 0, 0};
    // Occurrence counters by hashCode mod 7001, one per side to move
    // ([0] White to move, [1] Black), so neither count can carry into the other.
    uint16_t repetitionTable[REPETITION_TABLE_SIZE][2];

    // The root of a position set up from FEN (see SetupFromFen).
    bool fenRoot = false;
    PieceWord rootBoard[144];
    uint16_t rootFlags = 0;
    bool rootWhiteToMove = true;
    Move rootLastMove;
    int32_t rootLastIrreversiblePly = -1;
    int rootFullMove = 1;  // the FEN's move number, for writing FEN back

private:
    template <bool White>
    void MakeMoveT(Move& move, UnmoveInfo& info, bool testCheck, bool markCheck);
    template <bool White>
    void UnmakeMoveT(Move move, const UnmoveInfo& info);
    template <bool White>
    bool AttackedByT(BoardOffset o) const;
    // Whether a slider of the given colour attacks king square k along the
    // line through square s (k and s on one line), scanning from k.
    template <bool ByWhite>
    bool DiscoveredBy(BoardOffset k, BoardOffset s) const;
    template <bool ByWhite, bool All>
    int FindAttackers(BoardOffset o, BoardOffset* squares) const;
    template <bool White>
    bool CanMoveT();
    // IsDefiniteDraw in full.
    bool IsDefiniteDrawByCount(ChessBoard& scratch, int* repeatCount);
    bool SamePosition(const ChessBoard& other) const;
    [[noreturn]] void FailConsistency(const char* after) const;
};
