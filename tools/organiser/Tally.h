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
    long long rejected = 0;  // and messages without a ballot, and what could not be read
    long long replaced = 0;  // by the same voter's ballot that counts
    long long late = 0;
    long long unknownVoters = 0;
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

    // Whether the sheet has at least one category of the master: a ballot of this competition.
    bool Recognises(const VoteSheet& ballot) const;

    enum class Outcome { Counted, CountedInPart, Rejected };
    // Checks the ballot read from `bytes` against the master: the same categories and entries
    // in the same order, and only the score marks the program writes. A ballot without problems
    // is counted; one with problems is left out, or with `inPart` only its entries that match
    // and carry a written mark are counted. `entriesCounted` tells how many entries were taken.
    Outcome Add(std::string_view bytes, const VoteSheet& ballot, bool inPart,
        std::vector<BallotProblem>& problems, int& entriesCounted);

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

// Whether the mark is one the program writes (writtenMarks).
bool IsWrittenMark(std::string_view mark);

std::string ResultsText(const std::vector<CategoryResult>& results, const TallySummary& summary);
std::string SummaryLine(const TallySummary& summary);  // with its line end
std::string ResultsCsv(const std::vector<CategoryResult>& results);

// One CSV cell: quoted when it holds a separator (',' or ';'), a quote, a line end or
// surrounding spaces, with quotes doubled; a leading ' when a spreadsheet would run it as a
// formula.
std::string CsvField(std::string_view text);
