// Ranking the counted entries, and writing results.txt and the CSV file.
#include "Tally.h"

#include "Messages.h"

#include <algorithm>
#include <cstdio>

namespace {

// Only exactly 1 takes the singular, so zero reads "0 ballots".
std::string Plural(long long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Width of the number as printed, so a minus sign would count too.
int Digits(long long number) { return static_cast<int>(std::to_string(number).size()); }

}  // namespace

// Entry names come from the entrants, so a cell must neither split nor run as a formula in a
// spreadsheet, whichever separator it splits on.
std::string CsvField(std::string_view text)
{
    std::string field(text);
    if (field.empty()) return field;
    // The apostrophe goes in before the test for quoting, so both can apply: =1,2 becomes "'=1,2"
    // with the quotes. Only the first character matters for a formula.
    if (std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos) field.insert(0, "'");
    // front() and back() need a character to look at, which the early return for empty text
    // ensures.
    if (field.find_first_of(",;\"\r\n") == std::string::npos && field.front() != ' '
        && field.back() != ' ')
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        // A quote inside the cell is written twice, so a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Sorts pointers, not copies, so the rows returned point into `category.entries`. The category
// must outlive them, and its entries must not be added to or moved meanwhile.
std::vector<RankedEntry> Rank(const CategoryResult& category)
{
    std::vector<const EntryResult*> order;
    for (const EntryResult& entry : category.entries) order.push_back(&entry);
    // Equal points from more votes mean a lower average; those entries come first.
    std::sort(order.begin(), order.end(), [](const EntryResult* a, const EntryResult* b) {
        if (a->points != b->points) return a->points > b->points;
        if (a->votes != b->votes) return a->votes > b->votes;
        // SetMaster refuses a name that appears twice in a category, so the name settles every
        // remaining tie and the order is the same on each run.
        return a->name < b->name;
    });
    std::vector<RankedEntry> ranked;
    for (size_t i = 0; i < order.size(); ++i) {
        // Equal points take the rank of the row before, and the next lower one takes its position:
        // 30, 30 and 20 points rank 1, 1 and 3. Votes order tied entries but do not part their
        // ranks.
        int rank = i > 0 && order[i]->points == order[i - 1]->points ? ranked.back().rank
                                                                     : static_cast<int>(i + 1);
        ranked.push_back({rank, order[i]});
    }
    return ranked;
}

std::string FormatAverage(long long points, long long votes)
{
    // Without votes there is no average; the CSV cell stays empty, and dividing by zero is
    // avoided.
    if (votes <= 0) return "";
    // Whole-number form of points * 100 / votes plus one half, so no floating-point error can tip
    // a half. For 57 points and 8 votes it is (11400 + 8) / 16 = 713, printed as "7.13".
    long long hundredths = (points * 200 + votes) / (2 * votes);
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%02lld", hundredths / 100, hundredths % 100);
    return text;
}

std::string ResultsText(const std::vector<CategoryResult>& results, const TallySummary& summary)
{
    // The widths are gathered over all categories before any line is written, so the columns line
    // up through the whole file. The starting values are the least widths.
    size_t nameWidth = 20;
    int pointsWidth = 2, rankWidth = 2;
    for (const CategoryResult& category : results) {
        // No rank can exceed the number of entries, so that number's digits are enough for the
        // rank column.
        rankWidth = std::max(rankWidth, Digits(static_cast<long long>(category.entries.size())));
        for (const EntryResult& entry : category.entries) {
            nameWidth = std::max(nameWidth, DisplayWidth(entry.name));
            pointsWidth = std::max(pointsWidth, Digits(entry.points));
        }
    }
    std::string text;
    char line[256];
    for (const CategoryResult& category : results) {
        text += category.name + "\n\n";
        for (const RankedEntry& ranked : Rank(category)) {
            const EntryResult& entry = *ranked.entry;
            std::string name = PadRight(entry.name, nameWidth);
            std::snprintf(line, sizeof line, "%*d. ", rankWidth, ranked.rank);
            // The name is appended directly and does not pass through `line`, so a long one is not
            // cut at the buffer's size; only numbers are formatted there.
            text += line + name;
            std::snprintf(line, sizeof line, " %*lld pts  ", pointsWidth, entry.points);
            text += line;
            if (entry.votes == 0)
                text += "(no votes)\n";
            else
                text += "(" + Plural(entry.votes, "vote", "votes") + ", avg "
                    + FormatAverage(entry.points, entry.votes) + ")\n";
        }
        text += "\n";
    }
    return text + SummaryLine(summary);
}

// Counted and rejected are shown even at zero, the other figures only above zero. Ballots counted
// in part are already among the counted: 12 counted, 2 of them in part, and 1 rejected give "12
// ballots counted (2 in part), 1 rejected".
std::string SummaryLine(const TallySummary& summary)
{
    std::string text = Plural(summary.counted, "ballot", "ballots") + " counted";
    if (summary.inPart > 0) text += " (" + std::to_string(summary.inPart) + " in part)";
    text += ", " + std::to_string(summary.rejected) + " rejected";
    if (summary.replaced > 0) text += ", " + std::to_string(summary.replaced) + " replaced";
    if (summary.late > 0) text += ", " + std::to_string(summary.late) + " late";
    if (summary.unknownVoters > 0)
        text
            += ", " + Plural(summary.unknownVoters, "from an unknown voter", "from unknown voters");
    return text + "\n";
}

std::string ResultsCsv(const std::vector<CategoryResult>& results)
{
    // Rows end in CR LF, the header included. Only the names go through CsvField, as the numbers
    // hold nothing that needs quoting.
    std::string csv = "category,rank,entry,points,votes,average\r\n";
    for (const CategoryResult& category : results)
        for (const RankedEntry& ranked : Rank(category))
            csv += CsvField(category.name) + "," + std::to_string(ranked.rank) + ","
                + CsvField(ranked.entry->name) + "," + std::to_string(ranked.entry->points) + ","
                + std::to_string(ranked.entry->votes) + ","
                + FormatAverage(ranked.entry->points, ranked.entry->votes) + "\r\n";
    return csv;
}
