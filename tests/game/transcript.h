// Whole console dialogues run through the real program.
//
// A transcript is a folder under tests/game/transcripts:
//   args      optional; the command-line arguments, one per line
//   stdin     the typed input, exactly
//   stdout    the expected standard output, exactly
//   stderr    optional; the expected standard error (empty when missing)
//   status    optional; the expected exit status (0 when missing)
//   before/   optional; files put into the working directory first
//   after/    optional; files expected in the working directory afterwards
//   absent    optional; names of files that must not exist afterwards
// A file NAME.hex in before/ or after/ stands for the binary file NAME, as
// hexadecimal bytes separated by blanks, with "#" comments to the line end,
// so game files stay readable. The thinking time of a human move depends on
// the machine, so "(N.NN seconds)" is compared with its digits masked.
#pragma once

#include <string>
#include <vector>

struct TranscriptRun {
    std::string out;
    std::string err;
    int status = -1;
};

// Runs the program in dir with the given arguments and input.
TranscriptRun RunProgram(const std::string& dir, const std::vector<std::string>& args,
                         const std::string& input);

// Path of the console program of this build.
std::string ProgramPath();

std::string ReadFileBytes(const std::string& path, bool* exists = nullptr);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// "2a 42 00 00  # e2-e4" -> the four bytes.
std::string BytesFromHex(const std::string& text);
std::string HexFromBytes(const std::string& bytes);
// Masks the digits of every "(N.NN seconds)".
std::string MaskThinkTimes(const std::string& text);
