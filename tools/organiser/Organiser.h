// The two commands of vexomir-ballot; vexomir-tally lives in Tally.h.
#pragma once

#include <cstddef>
#include <string>

// Exit statuses shared by both tools.
constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;  // problems found and reported
constexpr int kExitFailed = 2;    // bad usage, or a file could not be read or written

// Entry names longer than this, in bytes, do not fit the ballot's name field with its colon.
constexpr std::size_t kMaxEntryName = 31;

struct MakeOptions {
    std::string dir;
    bool force = false;        // replace a vote.txt holding votes, or another README.txt
    bool copyProgram = false;  // put the program and the voter's README.txt beside vote.txt
    std::string program;       // the program to copy; found next to this tool when empty
};

int RunMake(const MakeOptions& options);
int RunCheck(const std::string& dir);

// The voter's program next to this tool (same folder, or the top of its build tree),
// else on PATH; empty when there is none.
std::string FindProgram();
