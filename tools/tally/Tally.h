// Counting returned ballots against the ballot that was sent out, and the results in the
// summary line and as CSV (results.txt and the page are in Release.h). Start with Tally::Add.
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
    // and carry a written mark are counted. `entriesCounted` tells how many entries were taken;
    // `counted`, when given, gets each master entry's score as taken (0: no vote), -1 where none.
    Outcome Add(std::string_view bytes, const VoteSheet& ballot, bool inPart,
        std::vector<BallotProblem>& problems, int& entriesCounted,
        std::vector<signed char>* counted = nullptr);
    // One entry a ballot gives a mark: the master's category and entry, and the score (0: no
    // vote).
    struct Vote {
        int category, entry, score;
    };
    // What Add would do, without counting anything: the entries it would take in `votes`, for
    // Count to add later.
    Outcome Check(std::string_view bytes, const VoteSheet& ballot, bool inPart,
        std::vector<BallotProblem>& problems, int& entriesCounted, std::vector<Vote>& votes) const;
    // Adds the scores; `counted`, when given, as for Add.
    void Count(const std::vector<Vote>& votes, std::vector<signed char>* counted = nullptr);

    const std::vector<CategoryResult>& GetResults() const { return results_; }

private:
    Outcome Weigh(std::string_view bytes, const VoteSheet& ballot, bool inPart,
        std::vector<BallotProblem>& problems, int& entriesCounted, std::vector<Vote>& votes) const;

    std::vector<CategoryResult> results_;
    std::map<std::string, int> categoryIndex_;
    std::vector<std::map<std::string, int>> entryIndex_;
};

// How a category is ranked: by points (the sum), or by average; entries with fewer votes than
// minVotes (with the average, always those without votes) come after the ranked ones, unranked.
struct RankRule {
    bool byAverage = false;
    long long minVotes = 0;
};

// An entry of a category in ranked order, with its rank (0: unranked): by points or average,
// equal ones share a rank; among them the entry with more votes first, then name order.
struct RankedEntry {
    int rank;
    const EntryResult* entry;
};
std::vector<RankedEntry> Rank(const CategoryResult& category, const RankRule& rule = {});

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
std::string ResultsCsv(const std::vector<CategoryResult>& results, const RankRule& rule = {});

// One CSV cell: quoted when it holds a separator (',' or ';'), a quote, a line end or
// surrounding spaces, with quotes doubled; a leading ' when a spreadsheet would run it as a
// formula.
std::string CsvField(std::string_view text);
