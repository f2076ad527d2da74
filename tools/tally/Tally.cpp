// Checking each returned ballot against the master and adding up its scores.
#include "Tally.h"

#include "Messages.h"
#include "VoteFile.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace {

// How the names of one level of a ballot, its categories or one category's entries, stand to
// the master's: one rule for both.
struct Match {
    std::vector<int> master;           // each name's place in the master, -1 when not there
    std::vector<bool> counts;          // there once: neither copy of a name given twice counts
    std::vector<std::string> problem;  // each name's, "" when none
    std::vector<int> missing;          // the master's places no name takes
};

// `kind` is "category" or "entry", `notThere` says where a name is not found ("on the ballot
// sent out"). Only the first name out of the master's order is reported.
Match MatchNames(const std::vector<std::string>& names, const std::map<std::string, int>& index,
    size_t masterCount, const std::string& kind, const std::string& notThere)
{
    // The first three lists are indexed by the name's place on the ballot, `missing` holds places
    // in the master.
    Match match;
    match.master.assign(names.size(), -1);
    match.counts.assign(names.size(), false);
    match.problem.assign(names.size(), "");
    // Remembers the name and not just that the place is taken, so that a second copy can take back
    // the first one's `counts`.
    std::vector<int> taken(masterCount, -1);  // which name took each place
    int last = -1;
    bool inOrder = true;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string what = kind + " " + Quoted(names[i]);
        auto found = index.find(names[i]);
        if (found == index.end()) {
            match.problem[i] = what + " is not " + notThere;
            continue;
        }
        int m = found->second;
        match.master[i] = m;
        // The second copy keeps `counts` false and the first loses it, since nothing tells which
        // one the voter meant. The place stays taken, so the name is not reported as missing as
        // well.
        if (taken[m] >= 0) {
            match.problem[i] = what + " appears twice";
            match.counts[static_cast<size_t>(taken[m])] = false;
            continue;
        }
        taken[m] = static_cast<int>(i);
        match.counts[i] = true;
        // `last` is the furthest master place reached so far. With A, B, C sent out and C, A, B
        // returned, A (0 after 2) is reported and B is not. A name out of order still counts; it
        // only adds a problem.
        if (m < last && inOrder) {
            inOrder = false;
            match.problem[i] = what + " is not in the order sent out";
        }
        last = std::max(last, m);
    }
    for (size_t m = 0; m < masterCount; ++m)
        if (taken[m] < 0) match.missing.push_back(static_cast<int>(m));
    return match;
}

}  // namespace

// Rebuilds the results and all indexes, so points added before are lost. Must return true before
// Check and Add are used: on false the indexes are only partly filled.
bool Tally::SetMaster(const VoteSheet& master, std::string& problem)
{
    if (master.GetCategoryCount() == 0) {
        problem = "holds no category: not a ballot";
        return false;
    }
    results_.assign(master.GetCategoryCount(), {});
    entryIndex_.assign(master.GetCategoryCount(), {});
    firstEntry_.clear();
    entryCount_ = 0;
    categoryIndex_.clear();
    for (int c = 0; c < master.GetCategoryCount(); ++c) {
        // Gives each category its offset in the flat Scores list: categories of 3, 2 and 4 entries
        // start at 0, 3 and 5, and `entryCount_` ends at 9.
        firstEntry_.push_back(entryCount_);
        entryCount_ += static_cast<size_t>(master.GetEntryCount(c));
        results_[c].name = master.GetCategoryName(c);
        if (!categoryIndex_.emplace(results_[c].name, c).second) {
            problem = "category " + Quoted(results_[c].name) + " appears twice";
            return false;
        }
        for (int e = 0; e < master.GetEntryCount(c); ++e) {
            std::string name = master.GetEntryName(c, e);
            // There is one map per category, so the same entry name may stand in two categories.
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

bool IsWrittenMark(std::string_view mark)
{
    return std::find(std::begin(writtenMarks), std::end(writtenMarks), mark)
        != std::end(writtenMarks);
}

// One known category name is enough and entries are not looked at, so a damaged ballot is still
// recognised and its problems are left to Check.
bool Tally::Recognises(const VoteSheet& ballot) const
{
    for (int c = 0; c < ballot.GetCategoryCount(); ++c)
        if (categoryIndex_.count(ballot.GetCategoryName(c))) return true;
    return false;
}

// Expects the `scores` that Check filled for this master, as they are read by the same offsets.
void Tally::Add(const Scores& scores)
{
    for (size_t c = 0; c < results_.size(); ++c) {
        for (size_t e = 0; e < results_[c].entries.size(); ++e) {
            signed char score = scores[firstEntry_[c] + e];
            // Both -1 (nothing that counts) and 0 (no vote) add neither points nor a vote, so they
            // do not pull the average down. It also keeps a negative score from being used as an
            // index into `scoreVotes`.
            if (score <= 0) continue;
            EntryResult& entry = results_[c].entries[e];
            entry.points += score;
            ++entry.votes;
            ++entry.scoreVotes[static_cast<size_t>(score)];
        }
    }
}

// Changes nothing in the Tally; the caller passes `scores` to Add if the ballot is to count. The
// early returns reject a file that cannot be compared at all, whatever `partialCounts` says; after
// them problems are collected to the end, so that one pass reports them all. `ballot` must have
// been read from these same `bytes`, because its line numbers are compared with line ends counted
// here.
Tally::Outcome Tally::Check(std::string_view bytes, const VoteSheet& ballot, bool partialCounts,
    std::vector<BallotProblem>& problems, Scores& scores) const
{
    problems.clear();
    // Starts with -1 everywhere, so a rejected ballot leaves nothing that Add would count.
    scores.assign(entryCount_, -1);
    auto headerLine = [&](int c) { return ballot.GetCategoryLine(c); };
    int categories = ballot.GetCategoryCount();
    if (categories == 0) {
        problems.push_back({0, "not a ballot: no category header line"});
        return Outcome::Rejected;
    }
    bool endsInsideLine = !bytes.empty() && bytes.back() != '\n';
    // When the text does not end in a line end, this is the number of the unfinished line: "a\nb"
    // has one line end and gives 2.
    int lastLine = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;

    std::vector<std::string> categoryNames;
    for (int c = 0; c < categories; ++c) categoryNames.push_back(ballot.GetCategoryName(c));
    Match category = MatchNames(
        categoryNames, categoryIndex_, results_.size(), "category", "on the ballot sent out");
    bool anyKnown
        = std::any_of(category.master.begin(), category.master.end(), [](int m) { return m >= 0; });
    if (bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos) {
        problems.push_back({0,
            "its lines end in CR alone, which the program does not take for "
            "line ends: the whole file is one line"});
        return Outcome::Rejected;
    }
    // A lone unknown category on the unfinished last line is probably a name broken off, so it is
    // reported as cut short and not as a foreign ballot. This has to come before the next test,
    // which would catch it too.
    if (!anyKnown && categories == 1 && endsInsideLine && headerLine(0) == lastLine) {
        problems.push_back({headerLine(0), "ends inside its first category header: cut short?"});
        return Outcome::Rejected;
    }
    if (!anyKnown) {
        problems.push_back({headerLine(0),
            "foreign ballot: category " + Quoted(categoryNames[0])
                + " and the others are not on the ballot sent out"});
        return Outcome::Rejected;
    }
    for (int c = 0; c < categories; ++c)
        if (!category.problem[c].empty()) problems.push_back({headerLine(c), category.problem[c]});
    for (int m : category.missing)
        problems.push_back({0, "category " + Quoted(results_[m].name) + " is missing"});

    // The entries of every category that is on the master once.
    std::vector<std::pair<size_t, int>> taken;  // a master entry and its score
    for (int c = 0; c < categories; ++c) {
        // The entries of an unknown or repeated category are not compared, so they add no problems
        // of their own and their scores stay -1.
        if (!category.counts[c]) continue;
        int m = category.master[c];
        std::vector<std::string> entryNames;
        for (int e = 0; e < ballot.GetEntryCount(c); ++e)
            entryNames.push_back(ballot.GetEntryName(c, e));
        Match entry = MatchNames(entryNames, entryIndex_[m], results_[m].entries.size(), "entry",
            "in category " + Quoted(results_[m].name) + " of the ballot sent out");
        for (int e = 0; e < ballot.GetEntryCount(c); ++e) {
            int line = ballot.GetEntryLine(c, e);
            bool markWritten = IsWrittenMark(ballot.GetEntryMark(c, e));
            if (!entry.problem[e].empty()) problems.push_back({line, entry.problem[e]});
            // Independent of the name's own problem, so one entry can report both. For a name not
            // on the master the mark is not examined.
            if (entry.master[e] >= 0 && !markWritten)
                problems.push_back({line,
                    "score mark " + Quoted(ballot.GetEntryMark(c, e))
                        + " is not one the program writes (" + writtenMarksShown + ")"});
            // Needs a name that is there once and a written mark; an entry out of order passes.
            // Place 1 in a category starting at 3 goes to score 4.
            if (entry.counts[e] && markWritten)
                taken.push_back(
                    {firstEntry_[m] + static_cast<size_t>(entry.master[e]), ballot.GetScore(c, e)});
        }
        // A missing entry has no line of its own, so the category's header line is given.
        for (int missing : entry.missing)
            problems.push_back({headerLine(c),
                "entry " + Quoted(results_[m].entries[missing].name) + " of category "
                    + Quoted(results_[m].name) + " is missing"});
    }
    if (endsInsideLine) problems.push_back({0, "ends in the middle of a line: cut short?"});

    if (!problems.empty() && !partialCounts) return Outcome::Rejected;
    // Scores are copied only after the decision to count, which is why they were gathered in
    // `taken` first. Each master entry occurs there at most once.
    for (auto [at, score] : taken) scores[at] = static_cast<signed char>(score);
    return problems.empty() ? Outcome::Counted : Outcome::CountedInPart;
}

std::string BallotBytes(std::string_view bytes, bool& wasUtf16)
{
    // The marks are written as char literals because a plain char may be signed, and then would
    // never equal the number 0xFF.
    wasUtf16 = bytes.size() >= 2
        && ((bytes[0] == '\xFF' && bytes[1] == '\xFE')
            || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
    if (!wasUtf16) return std::string(bytes);
    const bool little = bytes[0] == '\xFF';
    // Reads two bytes in the file's byte order; `at + 1` must be inside `bytes`. The casts keep
    // bytes from 0x80 up from turning negative and spilling into the upper bits.
    auto unit = [&](size_t at) {
        unsigned char a = static_cast<unsigned char>(bytes[at]);
        unsigned char b = static_cast<unsigned char>(bytes[at + 1]);
        return little ? char32_t(a | b << 8) : char32_t(a << 8 | b);
    };
    std::string text;
    // Starts behind the byte-order mark and stops before an odd last byte, which is dealt with
    // after the loop.
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        char32_t code = unit(at);
        // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // extra step passes the second half only when it fits; otherwise that unit is decoded by
        // itself in the next round.
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size()) {
            char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;  // a lone half of a pair
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            // Lead byte first, then six bits to each following byte: 0xE9 becomes 0xC3 0xA9.
            text += static_cast<char>(0xC0 | code >> 6);
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | code >> 12);
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | code >> 18);
            text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    if (bytes.size() % 2) text += "\xEF\xBF\xBD";  // half a character at the end
    return text;
}

// Compares whole texts, not parsed votes, so any other difference, even a space, gives another
// key. It looks for UTF-8 bytes, so a UTF-16 ballot has to go through BallotBytes first.
std::string VotesKey(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string key;
    key.reserve(bytes.size());
    // Drops a CR only directly before LF: "a\r\nb\r" becomes "a\nb\r". A lone CR stays, because it
    // is not part of a line end here.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) key += bytes[i];
    return key;
}
