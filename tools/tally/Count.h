// vexomir-tally's count from its options: what TallyMain.cpp read from the command line.
#pragma once

#include "Tally.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The files a count writes, each named by its option: one table for the command line, the
// checks and the writing.
enum class Output { Results, Csv, Report, OrderEffect, Page };
struct OutputOption {
    const char* name;  // the long option, without "--"
    char letter;       // the short one, or 0
    const char* help;
};
constexpr size_t outputCount = 5;
extern const OutputOption outputOptions[outputCount];  // in the order of Output
std::string OptionName(Output output);                 // "-o", "--csv"

struct TallyOptions {
    // By Output: a path, "-" for standard output (one output at most), empty when not asked
    // for; results.txt is always written.
    std::array<std::string, outputCount> outputs = {"results.txt"};
    std::string voters;                 // the voter list's file, empty for none
    std::string keys;                   // the vote keys' file, empty for none
    std::string authservId;             // the organiser's receiving server; empty for none
    std::optional<long long> deadline;  // mail sent later is late
    long deadlineZone = 0;              // the deadline's zone as given, seconds east of UTC
    std::string deadlineText;           // as given, for the results' heading
    bool partialCounts = false;         // a ballot with problems counts its matching entries
    bool earliestCounts = false;        // a voter's earliest ballot counts, not the latest
    bool verbose = false;               // each replaced ballot on its own line, not a count
    std::string entries;                // the entries file, empty for none
    std::string competition;            // the results' heading
    RankRule rule;
    bool crlf = false;          // results.txt with CR LF line ends
    std::string voter;          // only print this voter's receipt, write nothing
    std::string confirmations;  // the folder for a confirmation to each voter, empty for none
    std::string from;           // the confirmations' sender

    const std::string& Path(Output output) const { return outputs[static_cast<size_t>(output)]; }
};

// Counts the ballots of `ballots` against the master at `master`, writes the outputs and
// prints the summary; the tool's exit status.
int RunTally(const TallyOptions& options, const std::string& master,
    const std::vector<std::string>& ballots);
