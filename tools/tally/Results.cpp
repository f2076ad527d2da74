// Ranking the counted entries, the summary line and the CSV file.
#include "Messages.h"
#include "Tally.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Plural(long long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// Entry names come from the entrants, so a cell must neither split nor run as a formula in a
// spreadsheet, whichever separator it splits on.
std::string CsvField(std::string_view text)
{
    std::string field(text);
    if (field.empty()) return field;
    if (std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos) field.insert(0, "'");
    if (field.find_first_of(",;\"\r\n") == std::string::npos && field.front() != ' '
        && field.back() != ' ')
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

namespace {

// The average in hundredths as FormatAverage shows it: entries ranked by average are told
// apart by what the results show, so two shown alike share a rank.
long long ShownHundredths(long long points, long long votes)
{
    return (points * 200 + votes) / (2 * votes);
}

}  // namespace

bool HasVotes(const CategoryResult& category)
{
    for (const EntryResult& entry : category.entries)
        if (entry.votes > 0) return true;
    return false;
}

std::vector<RankedEntry> Rank(const CategoryResult& category, const RankRule& rule)
{
    long long minVotes = rule.byAverage ? std::max(rule.minVotes, 1LL) : rule.minVotes;
    // A category nobody voted in ranks nobody: all its entries would share rank 1.
    bool anyVotes = HasVotes(category);
    auto isRanked = [&](const EntryResult* entry) { return anyVotes && entry->votes >= minVotes; };
    // Negative: a ranks before b; 0: they share a rank.
    auto compare = [&](const EntryResult* a, const EntryResult* b) {
        bool aRanked = isRanked(a), bRanked = isRanked(b);
        if (aRanked != bRanked) return aRanked ? -1 : 1;
        long long left = a->points, right = b->points;
        if (rule.byAverage && a->votes > 0 && b->votes > 0) {
            left = ShownHundredths(a->points, a->votes);
            right = ShownHundredths(b->points, b->votes);
        }
        return left > right ? -1 : left < right ? 1 : 0;
    };
    std::vector<const EntryResult*> order;
    for (const EntryResult& entry : category.entries) order.push_back(&entry);
    // Among equals, more votes (by points: the lower average) come first.
    std::sort(order.begin(), order.end(), [&](const EntryResult* a, const EntryResult* b) {
        if (int c = compare(a, b)) return c < 0;
        if (a->votes != b->votes) return a->votes > b->votes;
        return a->name < b->name;
    });
    std::vector<RankedEntry> ranked;
    for (size_t i = 0; i < order.size(); ++i) {
        int rank = !isRanked(order[i])                      ? 0
            : i > 0 && compare(order[i], order[i - 1]) == 0 ? ranked.back().rank
                                                            : static_cast<int>(i + 1);
        ranked.push_back({rank, order[i]});
    }
    return ranked;
}

std::string FormatAverage(long long points, long long votes)
{
    if (votes <= 0) return "";
    long long hundredths = ShownHundredths(points, votes);
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%02lld", hundredths / 100, hundredths % 100);
    return text;
}

std::string SummaryLine(const TallySummary& summary)
{
    std::string text = Plural(summary.counted, "ballot", "ballots") + " counted";
    if (summary.countedInPart > 0)
        text += " (" + std::to_string(summary.countedInPart) + " in part)";
    text += ", " + std::to_string(summary.rejected) + " rejected";
    if (summary.replaced > 0) text += ", " + std::to_string(summary.replaced) + " replaced";
    if (summary.late > 0) text += ", " + std::to_string(summary.late) + " late";
    if (summary.unknownVoters > 0)
        text
            += ", " + Plural(summary.unknownVoters, "from an unknown voter", "from unknown voters");
    return text + "\n";
}

bool IsSummaryLine(std::string_view line)
{
    size_t digits = line.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string_view::npos) return false;
    line.remove_prefix(digits);
    return line.substr(0, 16) == " ballots counted" || line.substr(0, 15) == " ballot counted";
}

std::string ResultsCsv(const std::vector<CategoryResult>& results, const RankRule& rule)
{
    std::string csv = std::string(resultsCsvHeader) + "\r\n";
    for (const CategoryResult& category : results)
        for (const RankedEntry& ranked : Rank(category, rule))
            csv += CsvField(category.name) + ","
                + (ranked.rank > 0 ? std::to_string(ranked.rank) : "") + ","
                + CsvField(ranked.entry->name) + "," + std::to_string(ranked.entry->points) + ","
                + std::to_string(ranked.entry->votes) + ","
                + FormatAverage(ranked.entry->points, ranked.entry->votes) + "\r\n";
    return csv;
}
