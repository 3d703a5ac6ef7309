// Legal move generation: a pseudo-legal walk of the board in a fixed order
// whose every candidate goes straight through the legality pass, which drops
// the candidates that would leave the mover's king attacked and marks those
// that give check; then, for the search, the scores.
#include <cstring>

#include "board/legality.h"

namespace {

// The direction orders of each kind of generation, the same for both colours
// (knight jumps, ray orders and the king's steps are not mirrored).
template <GenKind Kind>
struct Directions;

template <>
struct Directions<GenKind::ALL> {
    static constexpr int KNIGHT_JUMPS[8] = {25, -23, 23, -25, 14, -10, 10, -14};
    static constexpr int BISHOP_RAYS[4] = {13, 11, -11, -13};
    static constexpr int ROOK_RAYS[4] = {12, -1, 1, -12};
    static constexpr int QUEEN_RAYS[8] = {13, 11, -11, -13, 12, -1, 1, -12};
    static constexpr int KING_STEPS[8] = {12, 13, 11, 1, -1, -11, -13, -12};
};

template <>
struct Directions<GenKind::CAPTURES> {
    static constexpr int KNIGHT_JUMPS[8] = {25, 23, -23, -25, 14, -10, 10, -14};
    static constexpr int BISHOP_RAYS[4] = {13, 11, -13, -11};
    static constexpr int ROOK_RAYS[4] = {12, -1, -12, 1};
    static constexpr int QUEEN_RAYS[8] = {13, 11, -13, -11, 12, -1, -12, 1};
    static constexpr int KING_STEPS[8] = {12, -12, 1, -1, 13, 11, -11, -13};
};

// The candidates go to a sink as they are found: the plain list of
// candidates, or the legality pass. Ordinary moves come with the kind of the
// moving piece (KIND_PAWN ... KIND_KING), special codes on their own.
//
// Every move along the rays, or with CAPTURES only the capture at each ray's
// end.
// The end of a ray is found from the occupied sets for captures: the nearest
// piece along it, passed over when no enemy piece stands on the ray at all.
template <bool White, GenKind Kind, int PieceKind, int N, typename Sink>
[[gnu::always_inline]] inline void AddRays(const ChessBoard& b, Sink& sink, int o,
                                           const int (&rays)[N]) {
    using S = Side<White>;
    const PieceWord* board = b.board;
    if constexpr (Kind == GenKind::CAPTURES) {
        const int at = Square64[o];
        const uint64_t enemies = b.occupied[White ? 1 : 0];
        const uint64_t pieces = b.occupied[0] | b.occupied[1];
        const uint64_t reach = PieceKind == KIND_BISHOP ? lines::LINE_SETS.diagonal[at]
                               : PieceKind == KIND_ROOK
                                   ? lines::LINE_SETS.straight[at]
                                   : lines::LINE_SETS.diagonal[at] | lines::LINE_SETS.straight[at];
        if (!(reach & enemies)) return;
        for (int ray : rays) {
            const uint64_t line = lines::RayAlong(ray, at);
            if (!(line & enemies)) continue;
            const int x = OffsetOfBit(NearestOnRay(line & pieces, ray));
            if (board[x] & S::ENEMY) sink.template Add<PieceKind>(o, x);
        }
    } else {
        for (int ray : rays) {
            int x = o + ray;
            while (board[x] == EMPTY_SQUARE) {
                sink.template Add<PieceKind>(o, x);
                x += ray;
            }
            if (board[x] & S::ENEMY) sink.template Add<PieceKind>(o, x);
        }
    }
}

// Knight jumps and king steps: onto every open square, or onto enemy pieces,
// none when the occupied sets show no enemy piece on the squares reached.
template <bool White, GenKind Kind, int PieceKind, typename Sink>
[[gnu::always_inline]] inline void AddSteps(const ChessBoard& b, Sink& sink, int o,
                                            const int (&steps)[8]) {
    using S = Side<White>;
    const PieceWord* board = b.board;
    if constexpr (Kind == GenKind::CAPTURES) {
        const uint64_t reached = PieceKind == KIND_KNIGHT ? lines::KNIGHT_SQUARES.set[Square64[o]]
                                                          : lines::KING_SQUARES.set[Square64[o]];
        if (!(reached & b.occupied[White ? 1 : 0])) return;
    }
    for (int step : steps) {
        const bool add =
            Kind == GenKind::ALL ? !(board[o + step] & S::OPEN) : (board[o + step] & S::ENEMY) != 0;
        if (add) sink.template Add<PieceKind>(o, o + step);
    }
}

template <typename Sink>
[[gnu::always_inline]] inline void AddPromotions(Sink& sink, int s, uint8_t kind) {
    for (int p = PROMOTE_QUEEN; p >= PROMOTE_KNIGHT; --p) sink.Special(s, kind + p);
}

// The pseudo-legal candidates of one kind in the kind's board-walk order.
// White walks rank 1 up to rank 8, Black rank 8 down to rank 1; within a
// rank both go from the a-file to the h-file. Only the own pieces are
// visited.
template <bool White, GenKind Kind, typename Sink>
[[gnu::always_inline]] inline void Generate(const ChessBoard& b, Sink& sink) {
    using S = Side<White>;
    using D = Directions<Kind>;
    constexpr bool ALL = Kind == GenKind::ALL;
    const PieceWord* board = b.board;
    const uint16_t flags = b.flags;

    WalkSquares<White>(
        b.occupied[White ? 0 : 1], [&](int o) __attribute__((always_inline)) {
            const PieceWord piece = board[o];
            const int rank = RankOf(o);
            switch (PieceKind(piece)) {
                case KIND_KNIGHT:
                    AddSteps<White, Kind, KIND_KNIGHT>(b, sink, o, D::KNIGHT_JUMPS);
                    break;
                case KIND_BISHOP:
                    AddRays<White, Kind, KIND_BISHOP>(b, sink, o, D::BISHOP_RAYS);
                    break;
                case KIND_ROOK:
                    AddRays<White, Kind, KIND_ROOK>(b, sink, o, D::ROOK_RAYS);
                    break;
                case KIND_QUEEN:
                    AddRays<White, Kind, KIND_QUEEN>(b, sink, o, D::QUEEN_RAYS);
                    break;
                case KIND_KING:
                    AddSteps<White, Kind, KIND_KING>(b, sink, o, D::KING_STEPS);
                    if (!ALL || (flags & (S::KING_MOVED | S::IN_CHECK))) break;
                    if (!(flags & S::H_ROOK_MOVED) && board[S::H1] == S::ROOK &&
                        board[S::F1] == EMPTY_SQUARE && board[S::G1] == EMPTY_SQUARE &&
                        !(White ? b.AttackedByBlack(S::F1) : b.AttackedByWhite(S::F1)))
                        sink.Special(o, CASTLE_KINGSIDE);
                    if (!(flags & S::A_ROOK_MOVED) && board[S::A1] == S::ROOK &&
                        board[S::B1] == EMPTY_SQUARE && board[S::C1] == EMPTY_SQUARE &&
                        board[S::D1] == EMPTY_SQUARE &&
                        !(White ? b.AttackedByBlack(S::D1) : b.AttackedByWhite(S::D1)))
                        sink.Special(o, CASTLE_QUEENSIDE);
                    break;
                default: {  // pawn
                    const int ahead = o + S::FORWARD;
                    const int east = o + S::CAPTURE_EAST;
                    const int west = o + S::CAPTURE_WEST;
                    if (rank == S::PROMOTION_RANK) {
                        if (board[ahead] == EMPTY_SQUARE) AddPromotions(sink, o, PROMOTE_AHEAD);
                        if (board[east] & S::ENEMY) AddPromotions(sink, o, PROMOTE_CAPTURE_EAST);
                        if (board[west] & S::ENEMY) AddPromotions(sink, o, PROMOTE_CAPTURE_WEST);
                        break;
                    }
                    if (ALL && board[ahead] == EMPTY_SQUARE) {
                        sink.template Add<KIND_PAWN>(o, ahead);
                        if (rank == S::PAWN_START_RANK && board[ahead + S::FORWARD] == EMPTY_SQUARE)
                            sink.template Add<KIND_PAWN>(o, ahead + S::FORWARD);
                    }
                    if (rank == S::EN_PASSANT_RANK) {
                        // En passant only right after the enemy pawn's double step
                        // onto the square beside this pawn.
                        const Move last = b.lastMove;
                        const int lastFrom = last.From();
                        if (board[east] & S::ENEMY)
                            sink.template Add<KIND_PAWN>(o, east);
                        else if (lastFrom == east + S::FORWARD && last.dest == o + 1 &&
                                 board[o + 1] == S::ENEMY_PAWN)
                            sink.Special(o, EN_PASSANT_EAST);
                        if (board[west] & S::ENEMY)
                            sink.template Add<KIND_PAWN>(o, west);
                        else if (lastFrom == west + S::FORWARD && last.dest == o - 1 &&
                                 board[o - 1] == S::ENEMY_PAWN)
                            sink.Special(o, EN_PASSANT_WEST);
                    } else {
                        if (board[east] & S::ENEMY) sink.template Add<KIND_PAWN>(o, east);
                        if (board[west] & S::ENEMY) sink.template Add<KIND_PAWN>(o, west);
                    }
                    break;
                }
            }
        });
}

// The plain list of candidates.
struct CandidateSink {
    MoveList& list;
    template <int PieceKind>
    void Add(int s, int d) {
        list.AddMove(s, d);
    }
    void Special(int s, int code) { list.AddMove(s, code); }
};

// The legality pass on each candidate as it is found. A legal candidate is
// written with its check mark (with Marks) and score 0; an illegal one only
// keeps its slot. The illegal slots are noted as runs of neighbouring slots
// (start, end) for the order the list is left in. Without Store nothing is
// written (there is no list), the legal candidates only counted.
template <bool White, bool Marks, bool Store>
struct LegalSink {
    MoveTester<White> tester;
    MoveList* list;
    uint16_t* runs;
    int count = 0;
    int illegalCount = 0;
    int runCount = 0;
    int runEnd = -1;  // the end of the last run

    LegalSink(ChessBoard& board, MoveList* moves, uint16_t* runSlots)
        : tester(board), list(moves), runs(runSlots) {}

    template <int PieceKind>
    [[gnu::always_inline]] void Add(int s, int d) {
        Put(tester.template Ordinary<PieceKind, Marks>(s, d), d);
    }
    [[gnu::noinline]] void Special(int s, int code) {
        Move m = MakeMove(s, code);
        Put(tester.Trial(m, Marks) ? m.source : 0, code);
    }
    [[gnu::always_inline]] void Put(int source, int dest) {
        if (source != 0) {
            if constexpr (Store) {
                // The whole move in one store: source, dest and a score of 0.
                const uint32_t word = uint32_t(source) | uint32_t(dest) << 8;
                std::memcpy(static_cast<void*>(&list->m[count]), &word, sizeof word);
            }
            ++count;
        } else {
            Drop(1);
        }
    }
    // The next n candidates are illegal.
    [[gnu::always_inline]] void Drop(int n) {
        if constexpr (Store) {
            if (runEnd == count) {
                runEnd += n;
                runs[2 * runCount - 1] = uint16_t(runEnd);
            } else {
                runs[2 * runCount] = uint16_t(count);
                runEnd = count + n;
                runs[2 * runCount + 1] = uint16_t(runEnd);
                ++runCount;
            }
        }
        illegalCount += n;
        count += n;
    }
};

}  // namespace

template <bool White, GenKind Kind>
void ChessBoard::GenCandidates(MoveList& list) const {
    list.count = 0;
    CandidateSink sink{list};
    Generate<White, Kind>(*this, sink);
}

template void ChessBoard::GenCandidates<true, GenKind::ALL>(MoveList&) const;
template void ChessBoard::GenCandidates<false, GenKind::ALL>(MoveList&) const;
template void ChessBoard::GenCandidates<true, GenKind::CAPTURES>(MoveList&) const;
template void ChessBoard::GenCandidates<false, GenKind::CAPTURES>(MoveList&) const;

template <bool White, GenKind Kind>
int ChessBoard::GenLegalMoves(MoveList& list) {
    // Runs of illegal slots never touch, so there are at most half as many
    // as slots, and one more.
    uint16_t runs[MOVE_LIST_CAPACITY + 2];
    LegalSink<White, true, true> sink(*this, &list, runs);
    Generate<White, Kind>(*this, sink);
    // Each illegal slot in turn, lowest first, is taken by the last candidate
    // then in the list, itself dropped first if illegal. So the legal
    // candidates below the final count stay where they are, and the illegal
    // slots there are filled, lowest first, by the legal candidates at or
    // above it, highest first.
    const int legal = sink.count - sink.illegalCount;
    int top = sink.count;          // the next candidate taken is the first legal one below
    int back = sink.runCount - 1;  // the highest run not yet passed by top
    for (int r = 0; r < sink.runCount && runs[2 * r] < legal; ++r) {
        const int end = runs[2 * r + 1] < legal ? runs[2 * r + 1] : legal;
        for (int slot = runs[2 * r]; slot < end; ++slot) {
            --top;
            // Run r itself lies below top, so back never passes it.
            while (top < runs[2 * back]) --back;
            if (top < runs[2 * back + 1]) top = runs[2 * back--] - 1;
            list.m[slot] = list.m[top];
        }
    }
    list.count = uint16_t(legal);
    return legal;
}

template int ChessBoard::GenLegalMoves<true, GenKind::ALL>(MoveList&);
template int ChessBoard::GenLegalMoves<false, GenKind::ALL>(MoveList&);
template int ChessBoard::GenLegalMoves<true, GenKind::CAPTURES>(MoveList&);
template int ChessBoard::GenLegalMoves<false, GenKind::CAPTURES>(MoveList&);

template <bool White>
int ChessBoard::OrderGeneratedList(MoveList& list, MoveOrderer* orderer) {
    if (!orderer) return list.count;
    // The legal moves are scored together: a move's score depends on
    // nothing but the board and the move itself.
    if constexpr (White)
        orderer->OrderWhiteMoves(*this, list);
    else
        orderer->OrderBlackMoves(*this, list);
    if constexpr (White)
        orderer->SortWhiteMoves(list);
    else
        orderer->SortBlackMoves(list);
    return list.count;
}

template int ChessBoard::OrderGeneratedList<true>(MoveList&, MoveOrderer*);
template int ChessBoard::OrderGeneratedList<false>(MoveList&, MoveOrderer*);

template <bool White>
int ChessBoard::CountLegalMoves() {
    LegalSink<White, false, false> sink(*this, nullptr, nullptr);
    Generate<White, GenKind::ALL>(*this, sink);
    return sink.count - sink.illegalCount;
}

template int ChessBoard::CountLegalMoves<true>();
template int ChessBoard::CountLegalMoves<false>();

int ChessBoard::GenWhiteMoves(MoveList& list, MoveOrderer* orderer) {
    GenLegalMoves<true, GenKind::ALL>(list);
    return OrderGeneratedList<true>(list, orderer);
}
int ChessBoard::GenBlackMoves(MoveList& list, MoveOrderer* orderer) {
    GenLegalMoves<false, GenKind::ALL>(list);
    return OrderGeneratedList<false>(list, orderer);
}
int ChessBoard::GenWhiteCaptures(MoveList& list, MoveOrderer* orderer) {
    GenLegalMoves<true, GenKind::CAPTURES>(list);
    return OrderGeneratedList<true>(list, orderer);
}
int ChessBoard::GenBlackCaptures(MoveList& list, MoveOrderer* orderer) {
    GenLegalMoves<false, GenKind::CAPTURES>(list);
    return OrderGeneratedList<false>(list, orderer);
}
