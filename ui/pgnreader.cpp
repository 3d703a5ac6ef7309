// The PGN reader: tags, movetext and the refusals of bad games.
#include "ui/pgnreader.h"

#include <strings.h>

#include <cstring>
#include <memory>

#include "board/san.h"
#include "ui/gameload.h"

namespace {

// A result arrives as one symbol because '-' and '/' continue symbols. The unknown result "*" has
// a token of its own.
bool IsResult(const char* s) {
    return std::strcmp(s, "1-0") == 0 || std::strcmp(s, "0-1") == 0 ||
           std::strcmp(s, "1/2-1/2") == 0;
}

bool AllOf(const char* s, const char* allowed) {
    // An empty text holds no character to reject, so it is refused explicitly.
    if (*s == 0) return false;
    for (; *s != 0; ++s)
        if (std::strchr(allowed, *s) == nullptr) return false;
    return true;
}

// Tag values that say the game did not start from the initial position (for
// a sink that takes no set-ups) or is not standard chess.
bool RefusedTag(const char* name, const char* value, bool setUps, std::string& why) {
    if (!setUps && std::strcmp(name, "FEN") == 0) {
        why =
            "it starts from a set-up position (FEN tag); this command takes games from the "
            "initial position";
        return true;
    }
    // A SetUp value of "0" says that the game starts normally, so it passes.
    if (!setUps && std::strcmp(name, "SetUp") == 0 && std::strcmp(value, "0") != 0) {
        why = "it starts from a set-up position (SetUp tag)";
        return true;
    }
    // An empty Variant value is let through like "Standard" and "Chess", which are compared
    // without regard to case.
    if (std::strcmp(name, "Variant") == 0 && strcasecmp(value, "standard") != 0 &&
        strcasecmp(value, "chess") != 0 && value[0] != 0) {
        why = std::string("it is not standard chess (Variant \"") + value + "\")";
        return true;
    }
    return false;
}

}  // namespace

// Plays one game after another on the same board and hands each good one to the sink. A refused
// game makes the answer false but does not end the run; reading goes on with the next. The sink is
// asked to stop only between games.
bool PgnReader::Run(PgnGameSink& sink) {
    bool allGood = true;
    // Asked once for the whole file; ReadTag and PlayMove consult the stored answers.
    longGames = sink.TakesLongGames();
    setUps = sink.TakesSetUps();
    while (!sink.Stopped()) {
        PgnToken t = lexer.Next();
        if (t == PgnToken::END) break;
        // The token was read just to tell another game from the end of the file, and ReadGame
        // needs it again.
        lexer.PushBack();
        ++games;
        std::string why;
        // Everything belonging to one game is reset here. As the board is used again, what the
        // sink is given holds only until the next round.
        board->Reset();
        inTagSection = true;
        result = PgnResult::UNKNOWN;
        firstMoveNumber = 1;
        blackStarts = false;
        movesPlayed = 0;
        if (!ReadGame(why)) {
            // Reported before skipping, while the lexer's line is still that of the trouble.
            sink.GameRefused(games, lexer.Line(), why);
            SkipRestOfGame(inTagSection);
            ++refused;
            allGood = false;
            continue;
        }
        // A result alone is no game: there is nothing to store or learn (a
        // set-up position alone is one, to be played on).
        if (board->GetPlyCount() == 0) {
            sink.GameRefused(games, lexer.Line(), "it has no moves");
            ++refused;
            allGood = false;
            continue;
        }
        if (!sink.TakeGame(games, *board, result)) allGood = false;
    }
    return allGood;
}

// The '[' has already been read. On failure the rest of the tag may still be unread, which
// SkipRestOfGame copes with.
bool PgnReader::ReadTag(std::string& why) {
    if (lexer.Next() != PgnToken::SYMBOL) {
        why = "a tag without a name";
        return false;
    }
    char name[PGN_MAX_TOKEN + 1];
    // Copied because reading the value overwrites the lexer's text. The buffer is as large as the
    // lexer's, so nothing is cut.
    std::snprintf(name, sizeof name, "%s", lexer.Text());
    PgnToken value = lexer.Next();
    if (value == PgnToken::BAD) {
        why = lexer.Problem();
        return false;
    }
    if (value != PgnToken::STRING) {
        // This bracket opens another tag; handing it back lets SkipRestOfGame see that tag from
        // its start.
        if (value == PgnToken::TAG_OPEN) lexer.PushBack();
        why = std::string("the tag ") + name + " has no value in quotes";
        return false;
    }
    // The value must be used before the next token is read, since Text() then no longer holds it.
    if (RefusedTag(name, lexer.Text(), setUps, why)) return false;
    if (setUps && std::strcmp(name, "FEN") == 0 && !SetUp(lexer.Text(), why)) return false;
    if (lexer.Next() != PgnToken::TAG_CLOSE) {
        why = std::string("the tag ") + name + " is not closed with ']'";
        return false;
    }
    return true;
}

bool PgnReader::SetUp(const char* fen, std::string& why) {
    // Moves are played only after the tag section has ended, so plies already on the board here
    // come from an earlier FEN tag.
    if (board->GetPlyCount() > 0) {
        why = "it has two FEN tags";
        return false;
    }
    // The FEN is also read onto a board of its own because the edited game does not keep its move
    // number. That board supplies the number and the side for PlayMove's messages.
    auto start = std::make_unique<ChessBoard>();
    FenResult parsed = start->SetupFromFen(fen);
    if (parsed.ok) parsed = SetUpFenAsEdits(*board, fen);
    if (!parsed.ok) {
        why = std::string("its FEN tag is refused (") + parsed.message + ")";
        return false;
    }
    firstMoveNumber = start->FullMoveNumber();
    blackStarts = !start->WhiteToMove();
    return true;
}

bool PgnReader::SkipVariation(std::string& why) {
    // Variations nest; only the depth matters, their moves are not read.
    long depth = 1;
    while (depth > 0) {
        switch (lexer.Next()) {
            case PgnToken::VARIATION_OPEN:
                ++depth;
                break;
            case PgnToken::VARIATION_CLOSE:
                --depth;
                break;
            case PgnToken::END:
                why = "a variation is not closed";
                return false;
            case PgnToken::BAD:
                why = lexer.Problem();
                return false;
            case PgnToken::TAG_OPEN:
                // Most likely the next game's tags after a lost ')': leave
                // them to it.
                lexer.PushBack();
                why = "a tag inside a variation";
                return false;
            case PgnToken::TAG_CLOSE:
                why = "a tag inside a variation";
                return false;
            default:
                break;
        }
    }
    return true;
}

bool PgnReader::PlayMove(const char* san, std::string& why) {
    const bool white = board->WhiteToMove();
    const int ply = board->GetPlyCount();
    // Counted from the moves played, not the ply count, which includes the set-up's edit records.
    // If Black starts at move 20, the first move gives 20 + (0 + 1) / 2 = 20 and the second 20 +
    // (1 + 1) / 2 = 21.
    const int number = firstMoveNumber + (movesPlayed + (blackStarts ? 1 : 0)) / 2;
    char where[48];
    std::snprintf(where, sizeof where, "move %d%s %.16s", number, white ? "." : "...", san);
    // Edit records take up history too, so a game with a set-up reaches the limit after fewer
    // moves.
    if (ply >= MAX_GAME_PLIES && !longGames) {
        why = std::string(where) + ": the game is longer than " + std::to_string(MAX_GAME_PLIES) +
              " plies, more than a game file holds";
        return false;
    }
    Move move;
    switch (ParseSan(*board, san, move)) {
        case SanStatus::OK:
            break;
        case SanStatus::MALFORMED:
            why = std::string("'") + std::string(san).substr(0, 24) + "' is not a move";
            return false;
        case SanStatus::ILLEGAL:
            why = std::string(where) + " is not a legal move for " + (white ? "White" : "Black");
            return false;
        case SanStatus::AMBIGUOUS:
            why = std::string(where) + " could be more than one move";
            return false;
    }
    UnmoveInfo info;
    // The undo information is dropped: the reader never takes a move back.
    board->MakeMoveForSide(move, info, true, true);
    ++movesPlayed;
    return true;
}

// Ends a game at its result, at the end of the file or at a '[' after the movetext. In the last
// two cases the result stays UNKNOWN, and the game still counts as read.
bool PgnReader::ReadGame(std::string& why) {
    for (;;) {
        PgnToken t = lexer.Next();
        switch (t) {
            case PgnToken::TAG_OPEN:
                if (!inTagSection) {
                    // The next game's tags: this one ended without a result.
                    lexer.PushBack();
                    return true;
                }
                if (!ReadTag(why)) return false;
                break;
            case PgnToken::END:
                return true;
            case PgnToken::BAD:
                why = lexer.Problem();
                return false;
            case PgnToken::STAR:
                return true;
            case PgnToken::PERIOD:
            case PgnToken::NAG:
                // From here on a '[' belongs to the next game; symbols and variations end the tag
                // section in the same way.
                inTagSection = false;
                break;
            case PgnToken::VARIATION_OPEN:
                inTagSection = false;
                if (!SkipVariation(why)) return false;
                break;
            case PgnToken::VARIATION_CLOSE:
                why = "')' without '('";
                return false;
            case PgnToken::TAG_CLOSE:
                why = "']' outside a tag";
                return false;
            case PgnToken::STRING:
                why = "a string outside a tag";
                return false;
            case PgnToken::SYMBOL: {
                inTagSection = false;
                const char* s = lexer.Text();
                if (IsResult(s)) {
                    // The second character tells a win from a draw: '-' in "1-0" and "0-1", '/' in
                    // "1/2-1/2".
                    result = s[1] == '-'
                                 ? (s[0] == '1' ? PgnResult::WHITE_WON : PgnResult::BLACK_WON)
                                 : PgnResult::DRAW;
                    return true;
                }
                // The number is passed over without being compared with the position, so wrong
                // numbering does not refuse a game.
                if (AllOf(s, "0123456789")) break;  // a move number
                if (AllOf(s, "!?")) break;          // an annotation on its own
                if (!PlayMove(s, why)) return false;
                break;
            }
        }
    }
}

// After a bad game: everything up to its result, or up to the tags of the
// next game, belongs to it. While still among its own tags, a '[' is one of
// them and not the start of the next game.
void PgnReader::SkipRestOfGame(bool inTags) {
    // Tells a tag's name from a word of the movetext. The result in a tag such as [Result "1-0"]
    // is a STRING and so does not end the skipping.
    bool insideTag = false;
    for (;;) {
        PgnToken t = lexer.Next();
        switch (t) {
            case PgnToken::END:
            case PgnToken::STAR:
                return;
            case PgnToken::TAG_OPEN:
                if (!inTags) {
                    lexer.PushBack();
                    return;
                }
                insideTag = true;
                break;
            case PgnToken::TAG_CLOSE:
                insideTag = false;
                break;
            case PgnToken::SYMBOL:
                if (!insideTag) {
                    // A word outside brackets means that the movetext has begun, so the next '['
                    // opens another game and is left for it.
                    inTags = false;
                    if (IsResult(lexer.Text())) return;
                }
                break;
            case PgnToken::STRING:
                break;
            default:
                // BAD tokens land here too. They are passed over, so one refused game with several
                // bad bytes is reported once.
                if (!insideTag) inTags = false;
                break;
        }
    }
}
