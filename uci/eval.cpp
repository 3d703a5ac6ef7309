// "eval": the evaluation of the current position and its parts, for
// checking the evaluation by hand.
#include <cstdio>

#include "eval/evalreport.h"
#include "uci/commands.h"

void CmdEval(UciSession& session, UciArgs&) {
    WriteUciText([](std::FILE* out,
                    void* board) { PrintEvalBreakdown(out, *static_cast<ChessBoard*>(board)); },
                 &session.board);
}
