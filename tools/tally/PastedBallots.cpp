// Finding the ballots in a mail's text by their category header and rule lines.
#include "PastedBallots.h"

#include "Text.h"

namespace {

bool IsHeader(std::string_view line)
{
    return line.substr(0, 11) == "- Category " && line.size() > 13
        && line.substr(line.size() - 2) == " -";
}

// The line of dashes under a header and after the last entry.
bool IsRule(std::string_view line)
{
    return line.size() >= 13 && line.find_first_not_of('-') == std::string_view::npos;
}

}  // namespace

std::vector<std::string> PastedBallots(std::string_view text)
{
    std::vector<std::string_view> lines = Lines(text);
    size_t first = 0;
    while (first < lines.size() && !IsHeader(lines[first])) ++first;
    std::vector<std::string> ballots;
    for (size_t start = first; start < lines.size();) {
        size_t next = start + 1;
        while (next < lines.size() && lines[next] != lines[first]) ++next;
        size_t last = next;  // one past the last rule line
        while (last > start && !IsRule(lines[last - 1])) --last;
        if (last > start + 1) {
            std::string ballot;
            for (size_t i = start; i < last; ++i) ballot.append(lines[i]).append("\r\n");
            ballot += "\r\n\r\n\r\n";
            ballots.push_back(std::move(ballot));
        }
        start = next;
    }
    return ballots;
}
