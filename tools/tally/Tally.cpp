// Checking each returned ballot against the master and adding up its scores.
#include "Tally.h"

#include "Messages.h"
#include "VoteFile.h"

#include <algorithm>
#include <iterator>

namespace {

struct Cast {
    int masterEntry = -1;  // -1: not on the master
    int line = 0;
    int score = 0;
    bool markWritten = false;
    bool twice = false;
};

}  // namespace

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
        if (!categoryIndex_.emplace(results_[c].name, c).second) {
            problem = "category " + Quoted(results_[c].name) + " appears twice";
            return false;
        }
        for (int e = 0; e < master.GetEntryCount(c); ++e) {
            std::string name = master.GetEntryName(c, e);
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

bool Tally::Recognises(const VoteSheet& ballot) const
{
    for (int c = 0; c < ballot.GetCategoryCount(); ++c)
        if (categoryIndex_.count(ballot.GetCategoryName(c))) return true;
    return false;
}

Tally::Outcome Tally::Add(std::string_view bytes, const VoteSheet& ballot, bool inPart,
    std::vector<BallotProblem>& problems, int& entriesCounted, std::vector<signed char>* counted)
{
    std::vector<Vote> votes;
    Outcome outcome = Weigh(bytes, ballot, inPart, problems, entriesCounted, votes);
    if (counted) counted->clear();
    if (outcome != Outcome::Rejected) Count(votes, counted);
    return outcome;
}

Tally::Outcome Tally::Check(std::string_view bytes, const VoteSheet& ballot, bool inPart,
    std::vector<BallotProblem>& problems, int& entriesCounted, std::vector<Vote>& votes) const
{
    votes.clear();
    return Weigh(bytes, ballot, inPart, problems, entriesCounted, votes);
}

void Tally::Count(const std::vector<Vote>& votes, std::vector<signed char>* counted)
{
    std::vector<size_t> firstEntry;  // of each master category among all master entries
    if (counted) {
        size_t all = 0;
        for (const CategoryResult& category : results_) {
            firstEntry.push_back(all);
            all += category.entries.size();
        }
        counted->assign(all, -1);
    }
    for (const Vote& vote : votes) {
        if (counted)
            (*counted)[firstEntry[static_cast<size_t>(vote.category)]
                + static_cast<size_t>(vote.entry)]
                = static_cast<signed char>(vote.score);
        if (vote.score <= 0) continue;
        EntryResult& entry = results_[vote.category].entries[vote.entry];
        entry.points += vote.score;
        ++entry.votes;
        ++entry.scoreVotes[static_cast<size_t>(vote.score)];
    }
}

Tally::Outcome Tally::Weigh(std::string_view bytes, const VoteSheet& ballot, bool inPart,
    std::vector<BallotProblem>& problems, int& entriesCounted, std::vector<Vote>& votes) const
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
    int lastLine = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;

    // Which master category each of the ballot's categories is, by name.
    std::vector<int> masterCategory(categories, -1);
    std::vector<int> castCategory(results_.size(), -1);
    bool anyKnown = false;
    for (int c = 0; c < categories; ++c) {
        auto found = categoryIndex_.find(ballot.GetCategoryName(c));
        if (found != categoryIndex_.end()) {
            anyKnown = true;
            masterCategory[c] = found->second;
        }
    }
    if (bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos) {
        problems.push_back({0,
            "its lines end in CR alone, which the program does not take for "
            "line ends: the whole file is one line"});
        return Outcome::Rejected;
    }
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
            masterCategory[castCategory[m]] = -1;
        } else {
            castCategory[m] = c;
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
        if (m < 0) continue;
        const std::map<std::string, int>& index = entryIndex_[m];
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
                cast.masterEntry = found->second;
            } else {
                cast.masterEntry = found->second;
                castOf[found->second] = e;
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
    if (endsInsideLine) problems.push_back({0, "ends in the middle of a line: cut short?"});

    if (!problems.empty() && !inPart) return Outcome::Rejected;
    for (int c = 0; c < categories; ++c) {
        for (const Cast& cast : casts[c]) {
            if (cast.masterEntry < 0 || cast.twice || !cast.markWritten) continue;
            ++entriesCounted;
            votes.push_back({masterCategory[c], cast.masterEntry, cast.score});
        }
    }
    return problems.empty() ? Outcome::Counted : Outcome::CountedInPart;
}

std::string BallotBytes(std::string_view bytes, bool& wasUtf16)
{
    wasUtf16 = bytes.size() >= 2
        && ((bytes[0] == '\xFF' && bytes[1] == '\xFE')
            || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
    if (!wasUtf16) return std::string(bytes);
    const bool little = bytes[0] == '\xFF';
    auto unit = [&](size_t at) {
        unsigned char a = static_cast<unsigned char>(bytes[at]);
        unsigned char b = static_cast<unsigned char>(bytes[at + 1]);
        return little ? char32_t(a | b << 8) : char32_t(a << 8 | b);
    };
    std::string text;
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        char32_t code = unit(at);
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

std::string VotesKey(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string key;
    key.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) key += bytes[i];
    return key;
}
