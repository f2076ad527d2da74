// The commands of vexomir-ballot that make, check and pack a voting folder.
#pragma once

#include "ExitStatus.h"
#include "FolderLevels.h"
#include "FolderOrder.h"

#include <cstddef>
#include <optional>
#include <string>

struct MakeOptions {
    std::string dir;
    bool force = false;          // replace a vote.txt holding votes, or another README.txt
    bool copyProgram = false;    // put the programs and the voter's README.txt beside vote.txt
    bool allow8bit = false;      // names with bytes outside printable ASCII only warn
    std::string program;         // the Linux program to copy; found when empty
    std::string windowsProgram;  // the Windows program to copy; found when empty
    bool level = true;           // measure every entry and write levels.txt
    bool keys = false;           // the voter's README.txt says where the vote key goes
    LevelsOptions levels;
    // Shuffled writes shuffle.txt, Ballot removes it; unset leaves the folder's choice as it is.
    std::optional<FolderOrder> order;
};

int RunMake(const MakeOptions& options);
// `maxSeconds` above 0: entries longer than that are warned about. With `ballot`, that file
// (a voter's returned ballot) is checked against DIR's folders in place of DIR/vote.txt.
int RunCheck(const std::string& dir, double maxSeconds = 0, const std::string& ballot = "");
// Checks DIR as RunCheck does, then packs what a voter needs into one zip.
int RunPack(const std::string& dir, const std::string& output);
// Writes `count` new vote keys to `output`, which must not exist yet.
int RunKeys(long long count, const std::string& output);
