// vexomir-tally's count from its options: what TallyMain.cpp read from the command line.
#pragma once

#include "Tally.h"

#include <optional>
#include <string>
#include <vector>

struct TallyOptions {
    std::string output = "results.txt";  // "-" for standard output, as for the others
    std::string csv, report, html;       // empty when not asked for
    std::string voters;                  // the voter list's file, empty for none
    std::optional<long long> deadline;   // mail sent later is late
    long deadlineZone = 0;               // the deadline's zone as given, seconds east of UTC
    std::string deadlineText;            // as given, for the results' heading
    bool inPart = false;                 // count the matching entries of a ballot with problems
    bool first = false;                  // a voter's earliest ballot counts, not the latest
    bool verbose = false;                // each replaced ballot on its own line, not a count
    std::string entries;                 // the entries file, empty for none
    std::string competition;             // the results' heading
    RankRule rule;
    bool crlf = false;  // results.txt with CR LF line ends
    std::string voter;  // only print this voter's receipt, write nothing
};

// Counts the ballots of `ballots` against the master at `master`, writes the outputs and
// prints the summary; the tool's exit status. At most one output is "-".
int RunTally(const TallyOptions& options, const std::string& master,
    const std::vector<std::string>& ballots);
