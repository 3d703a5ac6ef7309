// zarvell-tool: converts the program's game files to and from PGN and shows
// or checks its learning-tree file. Each command lives in its own source
// file; main.cpp reads the command line and picks one.
#pragma once

#include <cstdio>
#include <string>

// Exit statuses shared by all commands.
constexpr int TOOL_OK = 0;         // everything asked for was done
constexpr int TOOL_BAD_INPUT = 1;  // some input was refused or damaged, or a file failed
constexpr int TOOL_USAGE = 2;      // the command line itself was wrong

void PrintUsage(FILE* out);

// Each takes the arguments that follow the command's name.
int RunPgnCommand(int argc, char** argv);
int RunImportCommand(int argc, char** argv);
int RunLearnCommand(int argc, char** argv);
int RunTreeCommand(int argc, char** argv);
int RunTrainCommand(int argc, char** argv);

// True when path names a directory: opening one for reading succeeds on
// some systems and then reads nothing, which must not pass for an empty file.
bool IsDirectory(const char* path);

// Opens a PGN file for reading, or reports on standard error why it cannot
// be read (a directory, or an open that fails) and answers nullptr.
std::FILE* OpenPgnFile(const char* path);

// A message on standard error, prefixed with the tool's name.
void ToolError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A PGN game the reader refused, on standard error with its number and line.
void ReportRefusedGame(int number, long line, const std::string& why);
