// results.txt: a heading, one block per category, names wrapped to fit 80 columns.
#include "EntryNames.h"
#include "Messages.h"
#include "Release.h"

#include <algorithm>
#include <cstdio>

namespace {

// Builds the results text as one string with "\n" line ends and turns them into CR LF in a last
// pass when `info.crlf` is set. ReleaseText writes the heading, the ranking rule and the summary
// line, and calls Block once per category; Block takes order and ranks from Rank and lays them out
// in columns. Names and sentences go through Wrap, which measures display width, not bytes.
// `info.labels` must run parallel to `results`, and its inner lists to the entries of each
// category.
constexpr size_t lineWidth = 79;  // within 80 columns, also where a terminal wraps at the 80th

// Words filled into lines of `width` columns; a word longer than a line is cut.
std::vector<std::string> Wrap(const std::string& text, size_t width)
{
    // Starts with one empty line, so `lines.back()` is valid at once and even an empty text gives
    // Block a `nameLines[0]`.
    std::vector<std::string> lines(1);
    size_t start = 0;
    while (start < text.size()) {
        // Splits at single spaces: a run of spaces yields empty words, which the inner loop skips,
        // so it shrinks to one space.
        size_t end = text.find(' ', start);
        std::string word = text.substr(start, end == text.npos ? end : end - start);
        start = end == text.npos ? text.size() : end + 1;
        while (!word.empty()) {
            size_t used = DisplayWidth(lines.back());
            // A line in use also needs a column for the joining space. `std::min` keeps the
            // unsigned subtraction from wrapping: at width 20 with 20 used, room is 0, not a huge
            // number.
            size_t room = used == 0 ? width : width - std::min(width, used + 1);
            if (DisplayWidth(word) <= room) {
                lines.back() += (used ? " " : "") + word;
                break;
            }
            // Tries the word again on a fresh line before cutting it, so only a word wider than a
            // whole line is split.
            if (used > 0) {
                lines.emplace_back();
                continue;
            }
            // At least one byte is taken, otherwise the loop would never end; the next step then
            // moves the cut past UTF-8 continuation bytes (10xxxxxx), so 1 becomes 3 for a
            // three-byte letter.
            size_t cut = std::max<size_t>(FittingBytes(word, width), 1);
            while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                ++cut;  // a line narrower than one wide letter still takes it
            lines.back() = word.substr(0, cut);
            word.erase(0, cut);
            lines.emplace_back();
        }
    }
    // The line opened after a cut stays empty when the cut took the rest of the last word. The
    // size check keeps the single line of an empty text.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string Centred(const std::string& text)
{
    std::string lines;
    // Relies on Wrap keeping lines within `lineWidth`, as the subtraction is unsigned. "Results"
    // is 7 wide and gets (79 - 7) / 2 = 36 spaces.
    for (const std::string& line : Wrap(text, lineWidth))
        lines += std::string((lineWidth - DisplayWidth(line)) / 2, ' ') + line + "\n";
    return lines;
}

std::string Paragraph(const std::string& text)
{
    std::string lines;
    for (const std::string& line : Wrap(text, lineWidth)) lines += line + "\n";
    return lines;
}

int Digits(long long number) { return static_cast<int>(std::to_string(number).size()); }

std::string Block(
    const CategoryResult& category, const std::vector<std::string>& labels, const RankRule& rule)
{
    std::string name = ShownText(category.name);
    std::string text
        = Paragraph(name) + std::string(std::min(DisplayWidth(name), lineWidth), '-') + "\n\n";
    if (category.entries.empty()) return text + "(no entries)\n";
    // The smallest widths are those of the headings "Rank", "Points" and "Votes"; longer numbers
    // widen their column.
    int rankWidth = 4, pointsWidth = 6, votesWidth = 5;
    for (const EntryResult& entry : category.entries) {
        pointsWidth = std::max(pointsWidth, Digits(entry.points));
        votesWidth = std::max(votesWidth, Digits(entry.votes));
    }
    // A rank is a position in the sorted list, so the entry count has as many digits as the
    // longest rank.
    rankWidth = std::max(rankWidth, Digits(static_cast<long long>(category.entries.size())));
    char line[160];
    std::snprintf(line, sizeof line, " %*s  %*s  %*s  %7s  ", rankWidth, "Rank", pointsWidth,
        "Points", votesWidth, "Votes", "Average");
    std::string head = line;
    // With the smallest widths the name column starts at 31, which leaves 79 - 31 = 48 columns for
    // names. Very wide numbers cannot push that below 20.
    size_t nameColumn = head.size();
    size_t nameWidth = std::max<size_t>(lineWidth > nameColumn ? lineWidth - nameColumn : 0, 20);
    text += head + "Entry\n";
    bool unranked = false;
    for (const RankedEntry& ranked : Rank(category, rule)) {
        const EntryResult& entry = *ranked.entry;
        std::string rank = ranked.rank > 0 ? std::to_string(ranked.rank) : "-";
        std::string average = entry.votes > 0 ? FormatAverage(entry.points, entry.votes) : "-";
        unranked = unranked || ranked.rank == 0;
        std::snprintf(line, sizeof line, " %*s  %*lld  %*lld  %7s  ", rankWidth, rank.c_str(),
            pointsWidth, entry.points, votesWidth, entry.votes, average.c_str());
        // Rank's pointers lead into `category.entries`, so the difference is the entry's place in
        // the order sent out, which is how the labels are ordered, not the ranked order.
        size_t index = static_cast<size_t>(ranked.entry - category.entries.data());
        std::vector<std::string> nameLines = Wrap(labels.at(index), nameWidth);
        text += line + nameLines[0] + "\n";
        for (size_t i = 1; i < nameLines.size(); ++i)
            text += std::string(nameColumn, ' ') + nameLines[i] + "\n";
    }
    // Tested first because Rank also gives 0 to everyone here, and the sentence about too few
    // votes would then give the wrong reason.
    if (!HasVotes(category)) {
        text += "\n" + Paragraph("No votes in this category: nobody is ranked.");
    } else if (unranked) {
        // The same minimum as in Rank: by average an entry needs at least 1 vote, even when
        // `minVotes` is 0.
        long long least = rule.byAverage ? std::max(rule.minVotes, 1LL) : rule.minVotes;
        text += "\n"
            + Paragraph("Entries ranked - had fewer than " + std::to_string(least)
                + (least == 1 ? " vote" : " votes") + " and are not ranked.");
    }
    return text;
}

}  // namespace

std::string ReleaseText(const std::vector<CategoryResult>& results, const ReleaseInfo& info,
    const TallySummary& summary)
{
    std::string rule(lineWidth, '=');
    std::string text
        = rule + "\n" + Centred(ShownText(info.competition)) + Centred("Results") + rule + "\n\n";
    std::string voters
        = std::to_string(info.voters) + (info.voters == 1 ? " voter" : " voters") + " counted";
    text += Paragraph(info.deadline.empty()
            ? "No deadline; " + voters + "."
            : "Votes sent by " + ShownText(info.deadline) + "; " + voters + ".");
    std::string ranking = info.rule.byAverage ? "Ranked by average" : "Ranked by points";
    if (!info.rule.byAverage) ranking += " (the sum of the scores)";
    // By points with no minimum, entries without votes are ranked too, so no condition is printed.
    if (info.rule.byAverage || info.rule.minVotes > 0) {
        long long least
            = info.rule.byAverage ? std::max(info.rule.minVotes, 1LL) : info.rule.minVotes;
        ranking += " among entries with " + std::to_string(least)
            + (least == 1 ? " vote or more" : " or more votes");
    }
    text += Paragraph(ranking + "; equal ones share a rank.");
    for (size_t c = 0; c < results.size(); ++c)
        text += "\n\n" + Block(results[c], info.labels.at(c), info.rule);
    text += "\n\n" + SummaryLine(summary);
    // Converting last lets the code above, Wrap included, work with "\n" alone.
    if (!info.crlf) return text;
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}
