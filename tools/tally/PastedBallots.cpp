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

std::string_view Trimmed(std::string_view line)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line;
}

bool StartsWith(std::string_view line, std::string_view start)
{
    return Lower(line.substr(0, start.size())) == start;
}

bool EndsWith(std::string_view line, std::string_view end)
{
    return line.size() >= end.size() && Lower(line.substr(line.size() - end.size())) == end;
}

// "From:" or "*From:*", as a mail program writes a header field of the quoted mail.
bool IsField(std::string_view line, std::string_view name)
{
    if (!line.empty() && line.front() == '*') line.remove_prefix(1);
    return StartsWith(line, name);
}

}  // namespace

bool IsReplyHeader(const std::vector<std::string_view>& lines, size_t at)
{
    std::string_view line = Trimmed(lines[at]);
    std::string_view next = at + 1 < lines.size() ? Trimmed(lines[at + 1]) : "";
    // "-----Original Message-----" (Outlook), "-------- Forwarded Message --------".
    if (StartsWith(line, "--") && EndsWith(line, "--")) {
        std::string lower = Lower(line);
        if (lower.find("original message") != std::string::npos
            || lower.find("forwarded message") != std::string::npos
            || lower.find("ursprüngliche nachricht") != std::string::npos)
            return true;
    }
    if (StartsWith(line, "begin forwarded message:")) return true;
    // "On Mon, 1 Mar 2027 at 10:00, Alice <a@x.org> wrote:", often broken over two lines;
    // the same in German and French.
    auto wrote = [](std::string_view text) {
        return EndsWith(text, "wrote:") || EndsWith(text, "schrieb:") || EndsWith(text, "a écrit :")
            || EndsWith(text, "a écrit:");
    };
    if ((StartsWith(line, "on ") || StartsWith(line, "am ") || StartsWith(line, "le "))
        && (wrote(line) || wrote(next)))
        return true;
    // Outlook's block: "From: Alice", then "Sent:" (or "Date:") within the next lines.
    if (IsField(line, "from:") || IsField(line, "von:")) {
        for (size_t n = at + 1; n < lines.size() && n <= at + 3; ++n) {
            std::string_view field = Trimmed(lines[n]);
            if (IsField(field, "sent:") || IsField(field, "date:") || IsField(field, "gesendet:"))
                return true;
        }
    }
    return false;
}

std::vector<std::string> PastedBallots(std::string_view text)
{
    std::vector<std::string_view> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsReplyHeader(lines, i)) {
            lines.resize(i);
            break;
        }
        std::string_view& line = lines[i];
        while (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    }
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
