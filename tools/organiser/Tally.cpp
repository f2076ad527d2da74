// Checking each returned ballot against the master and adding up its scores.
#include "Tally.h"

#include "Messages.h"
#include "VoteFile.h"

#include <algorithm>
#include <iterator>

namespace {

// What became of one ballot entry when it was looked up on the master. Add keeps these until the
// whole ballot is checked, so that a rejected ballot leaves the totals untouched.
struct Cast {
    int masterEntry = -1;  // -1: not on the master
    int line = 0;
    int score = 0;
    bool markWritten = false;
    // Set on every copy of a repeated entry, so that none of them is counted.
    bool twice = false;
};

}  // namespace

// Builds `results_`, `entryIndex_` and `categoryIndex_` anew, all using the master's category
// positions, and sets the totals to zero. After a false return they are only partly filled, so
// ballots may be added only after a true one.
bool Tally::SetMaster(const VoteSheet& master, std::string& problem)
{
    if (master.GetCategoryCount() == 0) {
        problem = "holds no category: not a ballot";
        return false;
    }
    results_.assign(master.GetCategoryCount(), {});
    entryIndex_.assign(master.GetCategoryCount(), {});
    categoryIndex_.clear();
    for (int c = 0; c < master.GetCategoryCount(); ++c) {
        results_[c].name = master.GetCategoryName(c);
        // emplace does not insert a name already present, which is how a repeat shows itself.
        if (!categoryIndex_.emplace(results_[c].name, c).second) {
            problem = "category " + Quoted(results_[c].name) + " appears twice";
            return false;
        }
        for (int e = 0; e < master.GetEntryCount(c); ++e) {
            std::string name = master.GetEntryName(c, e);
            // The index stores `e`, which is also the entry's place in `results_[c].entries`,
            // since both grow together. Add relies on that to find the totals.
            if (!entryIndex_[c].emplace(name, e).second) {
                problem = "entry " + Quoted(name) + " appears twice in category "
                    + Quoted(results_[c].name);
                return false;
            }
            results_[c].entries.push_back({name, 0, 0});
        }
    }
    return true;
}

// The mark must equal one of the list exactly; a part of one or extra blanks around it do not
// match.
bool IsWrittenMark(std::string_view mark)
{
    return std::find(std::begin(writtenMarks), std::end(writtenMarks), mark)
        != std::end(writtenMarks);
}

// One shared category name is enough. MailRow uses this to pick out a ballot that was attached
// under another file name.
bool Tally::Recognises(const VoteSheet& ballot) const
{
    for (int c = 0; c < ballot.GetCategoryCount(); ++c)
        if (categoryIndex_.count(ballot.GetCategoryName(c))) return true;
    return false;
}

// Works in two stages: it first collects the problems of the whole ballot, then adds the scores to
// `results_`. Ballots with no category, with CR line ends or with no known category return early
// with a single problem.
Tally::Outcome Tally::Add(std::string_view bytes, const VoteSheet& ballot, bool inPart,
    std::vector<BallotProblem>& problems, int& entriesCounted)
{
    problems.clear();
    entriesCounted = 0;
    auto headerLine = [&](int c) { return ballot.GetCategoryLine(c); };
    int categories = ballot.GetCategoryCount();
    if (categories == 0) {
        problems.push_back({0, "not a ballot: no category header line"});
        return Outcome::Rejected;
    }
    bool endsInsideLine = !bytes.empty() && bytes.back() != '\n';
    // The number of the line after the last line feed, counting from 1: "a\nb" gives 2. It tells
    // whether a header stands on the unfinished last line.
    int lastLine = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;

    // Which master category each of the ballot's categories is, by name.
    std::vector<int> masterCategory(categories, -1);
    // The reverse of `masterCategory`: for each master category, the ballot category that took it
    // first, or -1.
    std::vector<int> castCategory(results_.size(), -1);
    bool anyKnown = false;
    for (int c = 0; c < categories; ++c) {
        auto found = categoryIndex_.find(ballot.GetCategoryName(c));
        if (found != categoryIndex_.end()) {
            anyKnown = true;
            masterCategory[c] = found->second;
        }
    }
    // Tested before the two checks below, which would otherwise call such a one-line file cut
    // short or foreign.
    if (bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos) {
        problems.push_back({0,
            "its lines end in CR alone, which the program does not take for "
            "line ends: the whole file is one line"});
        return Outcome::Rejected;
    }
    // A lone unknown category on an unfinished last line is probably a known name cut off, so it
    // gets its own reason instead of being called foreign.
    if (!anyKnown && categories == 1 && endsInsideLine && headerLine(0) == lastLine) {
        problems.push_back({headerLine(0), "ends inside its first category header: cut short?"});
        return Outcome::Rejected;
    }
    if (!anyKnown) {
        problems.push_back({headerLine(0),
            "foreign ballot: category " + Quoted(ballot.GetCategoryName(0))
                + " and the others are not on the ballot sent out"});
        return Outcome::Rejected;
    }
    int lastMaster = -1;
    bool categoriesInOrder = true;
    for (int c = 0; c < categories; ++c) {
        int m = masterCategory[c];
        if (m < 0) {
            problems.push_back({headerLine(c),
                "category " + Quoted(ballot.GetCategoryName(c))
                    + " is not on the ballot sent out"});
        } else if (castCategory[m] >= 0) {
            problems.push_back({headerLine(c),
                "category " + Quoted(ballot.GetCategoryName(c)) + " appears twice"});
            masterCategory[c] = -1;  // neither copy is counted
            // `castCategory[m]` still holds the first copy, so a third copy is caught too and the
            // category is not also reported as missing.
            masterCategory[castCategory[m]] = -1;
        } else {
            castCategory[m] = c;
            // Compared with the highest master position so far, and only the first break is
            // reported. A ballot with categories 0, 2, 1, 3 gets one problem, at 1.
            if (m < lastMaster && categoriesInOrder) {
                categoriesInOrder = false;
                problems.push_back({headerLine(c),
                    "category " + Quoted(ballot.GetCategoryName(c))
                        + " is not in the order sent out"});
            }
            lastMaster = std::max(lastMaster, m);
        }
    }
    for (size_t m = 0; m < results_.size(); ++m)
        if (castCategory[m] < 0)
            problems.push_back({0, "category " + Quoted(results_[m].name) + " is missing"});

    // The entries of every category that is on the master once.
    std::vector<std::vector<Cast>> casts(categories);
    for (int c = 0; c < categories; ++c) {
        int m = masterCategory[c];
        // Unknown and repeated categories keep an empty list in `casts`, so their entries are
        // neither checked nor counted.
        if (m < 0) continue;
        const std::map<std::string, int>& index = entryIndex_[m];
        // For each master entry, the ballot entry that took it first. Each pass of the loop below
        // appends one Cast, so that number is also its index in `casts[c]`.
        std::vector<int> castOf(results_[m].entries.size(), -1);
        int lastEntry = -1;
        bool entriesInOrder = true;
        for (int e = 0; e < ballot.GetEntryCount(c); ++e) {
            Cast cast;
            cast.line = ballot.GetEntryLine(c, e);
            cast.score = ballot.GetScore(c, e);
            cast.markWritten = IsWrittenMark(ballot.GetEntryMark(c, e));
            std::string name = ballot.GetEntryName(c, e);
            auto found = index.find(name);
            if (found == index.end()) {
                problems.push_back({cast.line,
                    "entry " + Quoted(name) + " is not in category " + Quoted(results_[m].name)
                        + " of the ballot sent out"});
            } else if (castOf[found->second] >= 0) {
                problems.push_back({cast.line, "entry " + Quoted(name) + " appears twice"});
                casts[c][castOf[found->second]].twice = true;
                cast.twice = true;
                // The copy keeps its master entry so that its score mark is checked as well;
                // `twice` is what keeps it out of the count.
                cast.masterEntry = found->second;
            } else {
                cast.masterEntry = found->second;
                castOf[found->second] = e;
                // The same order rule as for categories: one report for each category, at the
                // first entry that falls back.
                if (found->second < lastEntry && entriesInOrder) {
                    entriesInOrder = false;
                    problems.push_back(
                        {cast.line, "entry " + Quoted(name) + " is not in the order sent out"});
                }
                lastEntry = std::max(lastEntry, found->second);
            }
            if (cast.masterEntry >= 0 && !cast.markWritten)
                problems.push_back({cast.line,
                    "score mark " + Quoted(ballot.GetEntryMark(c, e))
                        + " is not one the program writes (" + writtenMarksShown + ")"});
            casts[c].push_back(cast);
        }
        for (size_t e = 0; e < castOf.size(); ++e)
            if (castOf[e] < 0)
                problems.push_back({headerLine(c),
                    "entry " + Quoted(results_[m].entries[e].name) + " of category "
                        + Quoted(results_[m].name) + " is missing"});
    }
    // A missing final line end is a problem by itself, even when all entries match, because the
    // last line may have lost its tail.
    if (endsInsideLine) problems.push_back({0, "ends in the middle of a line: cut short?"});

    // Nothing above has changed `results_`, so returning here drops the ballot as a whole.
    if (!problems.empty() && !inPart) return Outcome::Rejected;
    for (int c = 0; c < categories; ++c) {
        for (const Cast& cast : casts[c]) {
            if (cast.masterEntry < 0 || cast.twice || !cast.markWritten) continue;
            // Counts every entry accepted, those without a vote included.
            ++entriesCounted;
            // A score of zero or less is no vote: it adds neither points nor a vote, and so does
            // not pull the average down.
            if (cast.score <= 0) continue;
            // `casts[c]` has entries only when `masterCategory[c]` is a valid position, so the
            // index needs no test.
            EntryResult& entry = results_[masterCategory[c]].entries[cast.masterEntry];
            entry.points += cast.score;
            ++entry.votes;
        }
    }
    // With `inPart`, a ballot with problems gives CountedInPart even if no entry could be taken;
    // `entriesCounted` is then 0.
    return problems.empty() ? Outcome::Counted : Outcome::CountedInPart;
}
