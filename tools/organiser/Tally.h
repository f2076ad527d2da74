// Counting returned ballots against the ballot that was sent out, and the results in the
// demoparty tradition (results.txt) and as CSV. Start with Tally::Add.
#pragma once

#include "VoteSheet.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct EntryResult {
    std::string name;
    long long points = 0;  // sum of the scores; no vote adds nothing
    long long votes = 0;
};

struct CategoryResult {
    std::string name;
    std::vector<EntryResult> entries;  // in the order sent out
};

struct TallySummary {
    long long counted = 0;  // including those counted in part
    long long inPart = 0;
    long long rejected = 0;
    long long duplicates = 0;
};

// One problem of a ballot: the line it stands on (0 when none applies) and what it is.
struct BallotProblem {
    int line;
    std::string text;
};

class Tally {
public:
    // False, with the reason in `problem`, when the master cannot tell ballots apart:
    // no category, or a category or entry name twice.
    bool SetMaster(const VoteSheet& master, std::string& problem);

    enum class Outcome { Counted, CountedInPart, Rejected };
    // Checks the ballot read from `bytes` against the master: the same categories and entries
    // in the same order, and only the score marks the program writes. A ballot without problems
    // is counted; one with problems is left out, or with `inPart` only its entries that match
    // and carry a written mark are counted.
    Outcome Add(std::string_view bytes, const VoteSheet& ballot, bool inPart,
                std::vector<BallotProblem>& problems);

    const std::vector<CategoryResult>& GetResults() const { return results_; }

private:
    std::vector<CategoryResult> results_;
    std::map<std::string, int> categoryIndex_;
    std::vector<std::map<std::string, int>> entryIndex_;
};

// An entry of a category in ranked order, with its rank: by points, equal points share a rank;
// among them the entry with more votes (the lower average) first, then name order.
struct RankedEntry {
    int rank;
    const EntryResult* entry;
};
std::vector<RankedEntry> Rank(const CategoryResult& category);

// Average with two decimals, halves rounded up: 57 points from 8 votes give "7.13".
std::string FormatAverage(long long points, long long votes);

std::string ResultsText(const std::vector<CategoryResult>& results, const TallySummary& summary);
std::string ResultsCsv(const std::vector<CategoryResult>& results);
