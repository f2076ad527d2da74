// vexomir-tally's count from its options: what TallyMain.cpp read from the command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TallyOptions {
    std::string output = "results.txt";  // "-" for standard output, as for the others
    std::string csv, report;             // empty when not asked for
    std::string voters;                  // the voter list's file, empty for none
    std::optional<long long> deadline;   // mail sent later is late
    bool inPart = false;                 // count the matching entries of a ballot with problems
    bool first = false;                  // a voter's earliest ballot counts, not the latest
};

// Counts the ballots of `ballots` against the master at `master`, writes the outputs and
// prints the summary; the tool's exit status. At most one output is "-".
int RunTally(const TallyOptions& options, const std::string& master,
    const std::vector<std::string>& ballots);
