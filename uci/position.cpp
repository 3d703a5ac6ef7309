// "position" sets up the board; "d" shows it.
#include <cstdio>
#include <cstring>

#include "board/ucimove.h"
#include "uci/commands.h"

namespace {

// Longest move list a "position" command may carry. The history keeps
// counting beyond its 1500 stored records, but the ply counter is 16 bits.
constexpr int MAX_POSITION_MOVES = 20000;

constexpr int FEN_TEXT_SIZE = 512;

// The new position becomes the session's; a game it does not continue is
// over, and its result is learned.
void TakePosition(UciSession& session, const ChessBoard& next) {
    session.results.TakeAnswer(session.engine.LastAnswer());
    session.board = next;
    session.results.PositionGiven(session.board, session.options.learning);
}

}  // namespace

// position startpos|fen <fen> [moves <m1> <m2> ...]
// The new position is built on a copy, so a bad FEN or a bad move leaves the
// board as it was before the command.
void CmdPosition(UciSession& session, UciArgs& args) {
    ChessBoard& next = session.nextBoard;
    next = session.board;

    const char* word = args.Next();
    if (word != nullptr && std::strcmp(word, "startpos") == 0) {
        next.Reset();
        word = args.Next();
    } else if (word != nullptr && std::strcmp(word, "fen") == 0) {
        char fen[FEN_TEXT_SIZE];
        int n = 0;
        fen[0] = 0;
        for (word = args.Next(); word != nullptr && std::strcmp(word, "moves") != 0;
             word = args.Next()) {
            int length = int(std::strlen(word));
            if (n + length + 2 > FEN_TEXT_SIZE) {
                UciReply("info string FEN too long");
                return;
            }
            if (n > 0) fen[n++] = ' ';
            std::memcpy(fen + n, word, size_t(length) + 1);
            n += length;
        }
        FenResult result = next.SetupFromFen(fen);
        if (!result.ok) {
            UciReply("info string %s", result.message);
            return;
        }
    } else {
        UciReply("info string position needs startpos or fen, not %.40s",
                 word != nullptr ? word : "nothing");
        return;
    }

    if (word == nullptr) {
        TakePosition(session, next);
        return;
    }
    if (std::strcmp(word, "moves") != 0) {
        UciReply("info string position: expected moves, not %.40s", word);
        return;
    }
    int played = 0;
    for (word = args.Next(); word != nullptr; word = args.Next()) {
        if (++played > MAX_POSITION_MOVES) {
            UciReply("info string position: more than %d moves", MAX_POSITION_MOVES);
            return;
        }
        Move move;
        UciMoveStatus status = ParseUciMove(next, word, move);
        if (status != UciMoveStatus::OK) {
            UciReply("info string %s move %.40s",
                     status == UciMoveStatus::MALFORMED ? "malformed" : "illegal", word);
            return;
        }
        UnmoveInfo info;
        next.MakeMoveForSide(move, info, true, true);
    }
    TakePosition(session, next);
}

// d: the letter diagram, the FEN and the hash of the position.
void CmdDisplay(UciSession& session, UciArgs&) {
    const ChessBoard& b = session.board;
    const char* rule = " +---+---+---+---+---+---+---+---+";
    UciReply("%s", rule);
    for (int rank = 7; rank >= 0; --rank) {
        char line[64];
        int n = 0;
        line[n++] = ' ';
        for (int file = 0; file < 8; ++file) {
            char symbol = PieceSymbol(b.GetSquareAt(file, rank));
            line[n++] = '|';
            line[n++] = ' ';
            line[n++] = symbol == '.' ? ' ' : symbol;
            line[n++] = ' ';
        }
        line[n++] = '|';
        line[n++] = ' ';
        line[n++] = char('1' + rank);
        line[n] = 0;
        UciReply("%s", line);
        UciReply("%s", rule);
    }
    UciReply("   a   b   c   d   e   f   g   h");
    UciReply("%s", "");
    char fen[128];
    b.WriteFen(fen, sizeof fen);
    UciReply("Fen: %s", fen);
    UciReply("Hash: %08X", unsigned(b.hashCode));
}
