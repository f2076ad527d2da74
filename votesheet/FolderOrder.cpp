// The folder's order mark and the play order line. See FolderOrder.h for both formats.
#include "FolderOrder.h"

#include "Paths.h"
#include "Text.h"
#include "WholeFile.h"

#include <cerrno>

namespace {

// Reads and writes two small texts: the mark file that switches a folder to shuffled play, and the
// mail line that lists the order one voter heard. The mark is read strictly, and its absence is a
// normal answer. For mails, FindPlayOrderLine picks the line out of the text and
// ParsePlayOrderLine checks it against the ballot, turning numbers from 1 into indexes from 0;
// FormatPlayOrderLine does the reverse. Both constants are lower case because they are compared
// with lowered text.
constexpr std::string_view orderPrefix = "play order:";
constexpr std::string_view shuffledSetting = "order shuffled";

// A blank line is no continuation, so it ends a wrapped play order line.
bool IsContinuation(std::string_view line)
{
    line = Trimmed(line);
    return !line.empty() && line.find_first_not_of("0123456789 \t/") == std::string_view::npos;
}

}  // namespace

std::string ShuffleFileText()
{
    // The last line comes from the same constant that ReadFolderOrder compares with, so writer and
    // reader stay in step.
    return "# Every voter hears each category's entries in an order of their own, drawn at\n"
           "# random at the program's first start (vexomir-ballot make --order shuffled).\n"
           "# Without this file every voter hears them in the ballot's order.\n"
        + std::string(shuffledSetting) + "\n";
}

bool ReadFolderOrder(const std::string& folder, FolderOrder& order, std::string& error)
{
    // Set first, so that each early return below leaves the ballot's order.
    order = FolderOrder::Ballot;
    const std::string path = folder.empty() ? shuffleFileName : JoinPath(folder, shuffleFileName);
    std::string text;
    // Far more than the mark needs: a larger file there is no mark. A regular file only, so
    // that a FIFO there never blocks.
    if (!ReadWholeFile(path, text, error, FileKinds::Regular, 65536)) {
        // A missing mark is the usual case and counts as success, so the reason already stored is
        // cleared. errno must be tested before another call can change it.
        if (errno == ENOENT) {
            error.clear();
            return true;
        }
        return false;
    }
    bool shuffled = false;
    for (const ListLine& listed : ListLines(text)) {
        const std::string_view line = listed.text;
        // A second setting line is refused as well, since shuffled is already true by then.
        if (Lower(line) != shuffledSetting || shuffled) {
            error = "holds '" + std::string(line.substr(0, 60)) + "', not only the line '"
                + std::string(shuffledSetting) + "'";
            return false;
        }
        shuffled = true;
    }
    if (!shuffled) {
        error = "holds no line '" + std::string(shuffledSetting) + "'";
        return false;
    }
    order = FolderOrder::Shuffled;
    return true;
}

std::string FormatPlayOrderLine(const EntryOrder& order)
{
    // For example {{0}, {}, {1, 0}} gives "Play order: 1 / / 2 1": the empty category adds no
    // number but keeps its slash.
    std::string line = "Play order:";
    for (size_t c = 0; c < order.size(); ++c) {
        if (c > 0) line += " /";
        for (int entry : order[c]) line += " " + std::to_string(entry + 1);
    }
    return line;
}

std::string FindPlayOrderLine(std::string_view text)
{
    std::vector<std::string_view> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = Trimmed(lines[i]);
        // substr shortens itself to the line's length, so a line shorter than the prefix simply
        // fails to match.
        if (Lower(line.substr(0, orderPrefix.size())) != orderPrefix) continue;
        std::string found(line);
        // The body advances i, so each joined line is consumed once. The first matching line wins;
        // later ones are not looked at.
        while (i + 1 < lines.size() && IsContinuation(lines[i + 1]))
            found += " " + std::string(Trimmed(lines[++i]));
        return found;
    }
    return "";
}

bool ParsePlayOrderLine(std::string_view line, const std::vector<int>& entryCounts,
    EntryOrder& order, std::string& problem)
{
    line = Trimmed(line);
    if (Lower(line.substr(0, orderPrefix.size())) != orderPrefix) {
        problem = "does not start with 'Play order:'";
        return false;
    }
    line.remove_prefix(orderPrefix.size());
    // Starts with one open category and each slash opens another, so two slashes make three
    // categories, empty ones included.
    order.assign(1, {});
    for (size_t at = 0; at < line.size();) {
        const char c = line[at];
        if (c == ' ' || c == '\t') {
            ++at;
        } else if (c == '/') {
            order.emplace_back();
            ++at;
        } else if (c >= '0' && c <= '9') {
            long number = 0;
            // Stopping just past 1000000 keeps the number small enough for an int. Digits left
            // over are read as a further number, but the large one already fails the range check
            // below for a category of up to 1000000 entries.
            for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
                if ((number = number * 10 + (line[at] - '0')) > 1000000) break;
            // A written 0 becomes -1 here and is refused by the range check.
            order.back().push_back(static_cast<int>(number) - 1);
        } else {
            problem = std::string("holds '") + c + "', which is no entry's number";
            return false;
        }
    }
    if (order.size() != entryCounts.size()) {
        problem = "names " + std::to_string(order.size()) + " categories, the ballot has "
            + std::to_string(entryCounts.size());
        return false;
    }
    for (size_t c = 0; c < order.size(); ++c) {
        const int count = entryCounts[c];
        std::vector<bool> seen(static_cast<size_t>(count));
        for (int entry : order[c]) {
            // The range tests come first because they guard the index into seen.
            if (entry < 0 || entry >= count || seen[static_cast<size_t>(entry)]) {
                problem = "category " + std::to_string(c + 1) + " does not name each of its "
                    + std::to_string(count) + " entries once";
                return false;
            }
            seen[static_cast<size_t>(entry)] = true;
        }
        // The entries are in range and distinct by now, so an equal count proves that none is
        // missing: "3 1" for three entries stops here.
        if (static_cast<int>(order[c].size()) != count) {
            problem = "category " + std::to_string(c + 1) + " names "
                + std::to_string(order[c].size()) + " of its " + std::to_string(count) + " entries";
            return false;
        }
    }
    return true;
}
