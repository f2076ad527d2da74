// Counting returned ballots against the ballot that was sent out, and the results in the
// summary line and as CSV (results.txt and the page are in Release.h). Start with Tally::Check.
#pragma once

#include "VoteSheet.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct EntryResult {
    std::string name;
    long long points = 0;  // sum of the scores; no vote adds nothing
    long long votes = 0;
    std::array<long long, 11> scoreVotes{};  // how many gave each score, 1 to 10
};

struct CategoryResult {
    std::string name;
    std::vector<EntryResult> entries;  // in the order sent out
};

struct TallySummary {
    long long counted = 0;  // including those counted in part
    long long countedInPart = 0;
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
    // Each master entry's score as a ballot gives it (0: no vote), in the master's order, -1
    // where the ballot gives none that counts.
    using Scores = std::vector<signed char>;
    // Checks the ballot read from `bytes` against the master: the same categories and entries
    // in the same order, and only the score marks the program writes. A ballot without problems
    // counts whole; one with problems is left out, or with `partialCounts` only its entries that
    // match and carry a written mark count. `scores` gets what would be added.
    Outcome Check(std::string_view bytes, const VoteSheet& ballot, bool partialCounts,
        std::vector<BallotProblem>& problems, Scores& scores) const;
    // Adds the scores of a checked ballot to the results.
    void Add(const Scores& scores);

    const std::vector<CategoryResult>& GetResults() const { return results_; }

private:
    std::vector<CategoryResult> results_;
    std::vector<size_t> firstEntry_;  // of each category among all the master's entries
    size_t entryCount_ = 0;
    std::map<std::string, int> categoryIndex_;
    std::vector<std::map<std::string, int>> entryIndex_;
};

// How a category is ranked: by points (the sum), or by average; entries with fewer votes than
// minVotes (with the average, always those without votes) come after the ranked ones, unranked.
struct RankRule {
    bool byAverage = false;
    long long minVotes = 0;
};

// An entry of a category in ranked order, with its rank (0: unranked): by points or by the
// average as shown (two decimals), equal ones share a rank; among them the entry with more
// votes first, then name order. In a category without a single vote nobody is ranked.
struct RankedEntry {
    int rank;
    const EntryResult* entry;
};
std::vector<RankedEntry> Rank(const CategoryResult& category, const RankRule& rule = {});
bool HasVotes(const CategoryResult& category);

// The bytes a ballot is read from: a UTF-16 file with its byte-order mark (what Windows
// Notepad saves as "Unicode") as UTF-8, with `wasUtf16` set; any other as it is.
std::string BallotBytes(std::string_view bytes, bool& wasUtf16);

// The same for two ballots with the same votes, whatever their line ends (a mail program may
// have turned CR LF into LF) and whether a UTF-8 byte-order mark starts them.
std::string VotesKey(std::string_view bytes);

// Average with two decimals, halves rounded up: 57 points from 8 votes give "7.13".
std::string FormatAverage(long long points, long long votes);

// Whether the mark is one the program writes (writtenMarks).
bool IsWrittenMark(std::string_view mark);

std::string SummaryLine(const TallySummary& summary);  // with its line end
// Whether a line is such a summary line, as the last line of an earlier run's results.
bool IsSummaryLine(std::string_view line);
// The first line of the results' CSV, which tells such a file among the ballots.
constexpr std::string_view resultsCsvHeader = "category,rank,entry,points,votes,average";
std::string ResultsCsv(const std::vector<CategoryResult>& results, const RankRule& rule = {});

// One CSV cell: quoted when it holds a separator (',' or ';'), a quote, a line end or
// surrounding spaces, with quotes doubled; a leading ' when a spreadsheet would run it as a
// formula.
std::string CsvField(std::string_view text);
