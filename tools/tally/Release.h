// The results as released after the count: results.txt for the archive and one HTML page for
// the big screen at the prize-giving. ReleaseText.cpp and ReleasePage.cpp.
#pragma once

#include "Tally.h"

#include <string>
#include <vector>

struct ReleaseInfo {
    std::string competition;
    std::string deadline;  // as given on the command line; empty when there was none
    long long voters = 0;  // whose ballots were counted
    RankRule rule;
    std::vector<std::vector<std::string>> labels;  // each entry's name, by category and entry
    bool crlf = false;                             // results.txt with CR LF line ends
};

// Plain text within 80 columns: a heading, then per category each entry's rank, points,
// votes, average and name; the summary line last.
std::string ReleaseText(const std::vector<CategoryResult>& results, const ReleaseInfo& info,
    const TallySummary& summary);

// One self-contained page: its style and script inline, nothing fetched. With the script, one
// category at a time, its ranks revealed from last to first; without it, every rank shown.
std::string ReleasePage(const std::vector<CategoryResult>& results, const ReleaseInfo& info);
// Whether the bytes are such a page, written by an earlier count.
bool IsReleasePage(const std::string& bytes);
