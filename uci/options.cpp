// The engine's options: the "option" lines of "uci", and "setoption".
//
// Names are compared without regard to case, as GUIs differ in how they
// write them; a name or value the engine does not know gets an
// "info string" and changes nothing.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "learn/lrntree.h"
#include "learn/treeindex.h"
#include "search/modern/strength.h"
#include "uci/commands.h"

namespace {

// The kind decides which members of an option are read: SPIN uses number with minimum and maximum,
// CHECK and COMBO use flag, and BUTTON has only apply. PrintUciOptions and CmdSetOption both
// branch on it, so a new kind needs a case in each; the last else of CmdSetOption would take it
// for a CHECK.
enum class OptionKind { SPIN, CHECK, BUTTON, COMBO };

// One row serves both the session's settings and a fresh set of defaults, because number and flag
// are pointers to members of UciOptions, not to one object. They are followed without a null
// check, so the pointer a row fills in must fit its kind.
struct UciOption {
    const char* name;
    OptionKind kind;
    int minimum, maximum;                        // spin
    int UciOptions::*number;                     // spin
    bool UciOptions::*flag;                      // check; a two-value combo (true: the first value)
    // Runs after the new value is stored, so it reads that value from session.options. It may be
    // null for a setting that is only read later, but not for a button, whose call is not guarded.
    void (*apply)(UciSession&);                  // after a change; the button's action
    const char* values[2] = {nullptr, nullptr};  // combo
};

void ApplyHash(UciSession& session) {
    if (!session.engine.ResizeHash(session.options.hashMegabytes))
        UciReply("info string not enough memory for Hash %d; the table keeps its size",
                 session.options.hashMegabytes);
}

void ClearHash(UciSession& session) { session.engine.ClearHash(); }

void ApplySearch(UciSession& session) {
    session.engine.UseModernSearch(session.options.modernSearch);
}

void ApplyEvaluation(UciSession& session) {
    session.engine.UseModernEvaluation(session.options.modernEvaluation);
}

// The tree is read (checked, and its positions indexed) when learning is
// switched on, before the GUI's readyok, not in the first search's time.
void ApplyLearning(UciSession& session) {
    // Switching learning off needs no work here: the flag itself is read again at each "go" and
    // each "position".
    if (!session.options.learning) return;
    LearnTree tree;
    tree_index::Prepare(tree);
}

void ApplyThreads(UciSession& session) { session.engine.SetThreads(session.options.threads); }

// One searcher per core the machine reports, and never more than the
// search can hold.
int ThreadsMaximum() {
    const unsigned cores = std::thread::hardware_concurrency();
    // The standard library may report 0 when the number of cores is unknown; one thread is then
    // the whole range.
    if (cores < 1) return 1;
    return cores < unsigned(THREADS_MAX) ? int(cores) : THREADS_MAX;
}

// "uci" prints the options in this order. Rows such as Move Overhead, OwnBook and MultiPV have no
// apply because "go" reads their fields when it builds its limits.
const UciOption OPTIONS[] = {
    {"Hash", OptionKind::SPIN, HASH_MIN_MB, HASH_MAX_MB, &UciOptions::hashMegabytes, nullptr,
     ApplyHash},
    {"Clear Hash", OptionKind::BUTTON, 0, 0, nullptr, nullptr, ClearHash},
    {"Threads", OptionKind::SPIN, 1, ThreadsMaximum(), &UciOptions::threads, nullptr, ApplyThreads},
    {"OwnBook", OptionKind::CHECK, 0, 0, nullptr, &UciOptions::ownBook, nullptr},
    {"Learning", OptionKind::CHECK, 0, 0, nullptr, &UciOptions::learning, ApplyLearning},
    {"Move Overhead", OptionKind::SPIN, 0, OVERHEAD_MAX_MS, &UciOptions::moveOverhead, nullptr,
     nullptr},
    {"Search",
     OptionKind::COMBO,
     0,
     0,
     nullptr,
     &UciOptions::modernSearch,
     ApplySearch,
     {"Modern", "Classic"}},
    {"Evaluation",
     OptionKind::COMBO,
     0,
     0,
     nullptr,
     &UciOptions::modernEvaluation,
     ApplyEvaluation,
     {"Modern", "Classic"}},
    // The options below need the modern search; "go" says so with the other.
    {"MultiPV", OptionKind::SPIN, 1, MULTI_PV_MAX, &UciOptions::multiPv, nullptr, nullptr},
    {"Ponder", OptionKind::CHECK, 0, 0, nullptr, &UciOptions::ponder, nullptr},
    {"UCI_LimitStrength", OptionKind::CHECK, 0, 0, nullptr, &UciOptions::limitStrength, nullptr},
    {"UCI_Elo", OptionKind::SPIN, modern::STRENGTH_MIN_ELO, modern::STRENGTH_MAX_ELO,
     &UciOptions::elo, nullptr, nullptr},
};

// The words up to the stop word (or the end), joined by single blanks.
std::string JoinWords(UciArgs& args, const char* stop) {
    std::string text;
    // Peeking first leaves the stop word unread, so the caller can still tell whether it was
    // there. The stop word is matched with its case, unlike option names: "Value" would become
    // part of the name.
    for (const char* word = args.Peek(); word != nullptr; word = args.Peek()) {
        if (stop != nullptr && std::strcmp(word, stop) == 0) break;
        args.Next();
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

void SetSpin(UciSession& session, const UciOption& option, const std::string& value) {
    long long number = 0;
    char echo[ECHO_SIZE];
    EchoWord(value.c_str(), echo, sizeof echo);
    if (!ReadInteger(value.c_str(), number)) {
        UciReply("info string option %s needs a whole number, not '%s'", option.name, echo);
        return;
    }
    int& field = session.options.*option.number;
    // The range is checked in 64 bits, before the cast to int: 4294967297 would otherwise shrink
    // to 1 and pass as a thread count. A number out of range is refused, not clamped as the
    // numbers of "go" are.
    if (number < option.minimum || number > option.maximum) {
        UciReply("info string option %s is %d to %d; it stays %d", option.name, option.minimum,
                 option.maximum, field);
        return;
    }
    // Compared before the store, so that a GUI sending the same value again does not run apply; an
    // unchanged Hash, for example, resizes nothing.
    bool changed = field != int(number);
    field = int(number);
    if (changed && option.apply != nullptr) option.apply(session);
}

void SetCheck(UciSession& session, const UciOption& option, const std::string& value) {
    bool& field = session.options.*option.flag;
    // field is a reference into the session's options, so the old value has to be copied before it
    // is overwritten.
    const bool before = field;
    if (strcasecmp(value.c_str(), "true") == 0) {
        field = true;
    } else if (strcasecmp(value.c_str(), "false") == 0) {
        field = false;
    } else {
        char echo[ECHO_SIZE];
        EchoWord(value.c_str(), echo, sizeof echo);
        UciReply("info string option %s is true or false, not '%s'", option.name, echo);
        return;
    }
    if (field != before && option.apply != nullptr) option.apply(session);
}

// The choice is stored as a bool: the first value is true, the second false. For Search, "classic"
// in any case sets modernSearch to false, and ApplySearch runs only if it was true before.
void SetCombo(UciSession& session, const UciOption& option, const std::string& value) {
    bool& field = session.options.*option.flag;
    const bool before = field;
    if (strcasecmp(value.c_str(), option.values[0]) == 0) {
        field = true;
    } else if (strcasecmp(value.c_str(), option.values[1]) == 0) {
        field = false;
    } else {
        char echo[ECHO_SIZE];
        EchoWord(value.c_str(), echo, sizeof echo);
        UciReply("info string option %s is %s or %s, not '%s'", option.name, option.values[0],
                 option.values[1], echo);
        return;
    }
    if (field != before && option.apply != nullptr) option.apply(session);
}

}  // namespace

void PrintUciOptions() {
    for (const UciOption& option : OPTIONS) {
        // Defaults come from a newly made UciOptions, not from the session, so a later "uci" still
        // prints the defaults after options have been changed.
        UciOptions defaults;
        switch (option.kind) {
            case OptionKind::SPIN:
                UciReply("option name %s type spin default %d min %d max %d", option.name,
                         defaults.*option.number, option.minimum, option.maximum);
                break;
            case OptionKind::CHECK:
                UciReply("option name %s type check default %s", option.name,
                         defaults.*option.flag ? "true" : "false");
                break;
            case OptionKind::BUTTON:
                UciReply("option name %s type button", option.name);
                break;
            case OptionKind::COMBO:
                // The flag turns back into text by the rule SetCombo stores it with: true picks
                // values[0], false values[1].
                UciReply("option name %s type combo default %s var %s var %s", option.name,
                         option.values[defaults.*option.flag ? 0 : 1], option.values[0],
                         option.values[1]);
                break;
        }
    }
}

// setoption name <name> [value <value>]
void CmdSetOption(UciSession& session, UciArgs& args) {
    const char* word = args.Next();
    if (word == nullptr || std::strcmp(word, "name") != 0) {
        UciReply("info string setoption needs: setoption name <name> [value <value>]");
        return;
    }
    std::string name = JoinWords(args, "value");
    // JoinWords stops only at "value" or at the end, so any word left here is "value". Taking it
    // also moves on to the value itself: "name Move Overhead value 50" gives the name "Move
    // Overhead" and the value "50".
    bool hasValue = args.Next() != nullptr;  // the word "value", when present
    std::string value = JoinWords(args, nullptr);

    for (const UciOption& option : OPTIONS) {
        if (strcasecmp(option.name, name.c_str()) != 0) continue;
        // Handled before the check for a value, since a button needs none; one that is given is
        // ignored.
        if (option.kind == OptionKind::BUTTON) {
            option.apply(session);
            return;
        }
        // Covers both a missing "value" and a "value" with nothing after it; the setting stays as
        // it was.
        if (!hasValue || value.empty()) {
            UciReply("info string option %s needs a value", option.name);
            return;
        }
        if (option.kind == OptionKind::SPIN)
            SetSpin(session, option, value);
        else if (option.kind == OptionKind::COMBO)
            SetCombo(session, option, value);
        else
            SetCheck(session, option, value);
        return;
    }
    // Reached only when no row matched, which includes an empty name.
    char echo[ECHO_SIZE];
    EchoWord(name.c_str(), echo, sizeof echo);
    UciReply("info string no option named '%s'", echo);
}
