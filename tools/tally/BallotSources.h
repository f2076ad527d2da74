// The files the tally reads: each BALLOT operand, and every file in a ballot folder and its
// subfolders, in byte order, with what must not or cannot be read left out and said why.
#pragma once

#include "Folders.h"
#include "Messages.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

struct SourceFile {
    std::string path;
    FileId id;
    bool inMailbox = false;  // in a Maildir's cur or new: a message, whatever it looks like
};

struct SourceFailure {  // a file or folder that holds a ballot nobody can read
    std::string path;
    std::string reason;
};

struct BallotSources {
    std::vector<SourceFile> files;        // each file once, in the order found
    std::vector<SourceFailure> failures;  // already reported
};

// `skip` tells, for a file found, why it is no ballot (the master, this run's own output), or
// "" to take it. False when an operand is missing or is not a file or folder.
bool FindBallots(const std::vector<std::string>& operands,
    const std::function<std::string(const SourceFile&)>& skip, BallotSources& found,
    Messages& messages);
