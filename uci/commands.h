// Handlers of the UCI commands, one group per source file.
#pragma once

#include "uci/uci.h"

// uci.cpp: the protocol's own commands.
void CmdUci(UciSession& session, UciArgs& args);
void CmdIsReady(UciSession& session, UciArgs& args);
void CmdStop(UciSession& session, UciArgs& args);
void CmdPonderHit(UciSession& session, UciArgs& args);
void CmdUciNewGame(UciSession& session, UciArgs& args);
void CmdQuit(UciSession& session, UciArgs& args);
// The game being played is over (ucinewgame, quit): its result is learned.
void FinishGame(UciSession& session);

// A word of the input fit to be quoted back: its printable characters and
// blanks as they are, any other byte as '?', cut to the size with "..." when
// longer.
constexpr int ECHO_SIZE = 48;
void EchoWord(const char* word, char* out, int size);

// A whole word that is a decimal integer (a sign allowed); false for
// anything else, nullptr and numbers beyond 64 bits included.
bool ReadInteger(const char* word, long long& value);
// The same, but a number beyond 64 bits is taken as the largest (or most
// negative) one.
bool ReadSaturatedInteger(const char* word, long long& value);

// options.cpp: the "option" lines of "uci", and "setoption".
void PrintUciOptions();
void CmdSetOption(UciSession& session, UciArgs& args);

// position.cpp: setting up and showing the position.
void CmdPosition(UciSession& session, UciArgs& args);
void CmdDisplay(UciSession& session, UciArgs& args);

// go.cpp: "go" and its variants.
void CmdGo(UciSession& session, UciArgs& args);

// eval.cpp: the evaluation of the position and its parts.
void CmdEval(UciSession& session, UciArgs& args);

// perft.cpp: move-tree counting ("go perft N").
void GoPerft(UciSession& session, UciArgs& args);

// bench.cpp: the search's signature ("bench [depth]").
void CmdBench(UciSession& session, UciArgs& args);
