// The vote file writer: the exact bytes of every category block, CR LF line ends throughout.
#include "VoteFile.h"
#include "VoteSheet.h"

#include <iterator>

namespace {

void AppendEntryLine(std::string& out, const std::string& name, int score)
{
    // A name longer than the field is written whole, its colon and mark right after it.
    out += name;
    out += ':';
    if (name.size() + 1 < nameFieldWidth) out.append(nameFieldWidth - name.size() - 1, ' ');
    const int highest = static_cast<int>(std::size(writtenMarks)) - 1;
    out += writtenMarks[score < 1 ? 0 : score > highest ? highest : score];
    out += "\r\n";
}

}  // namespace

std::string VoteSheet::GetText() const { return GetText(scores); }

std::string VoteSheet::GetText(const Scores& given) const
{
    std::string out;
    for (int c = 0; c < categoryCount; c++) {
        const std::string& name = categoryNames[c];
        std::string rule(name.size() + 13, '-');
        out += "- Category ";
        out += name;
        out += " -\r\n\r\n";
        out += rule;
        out += "\r\n";
        for (int e = 0; e < entryCounts[c]; e++)
            AppendEntryLine(out, entryNames[c][e], given[c][e]);
        out += rule;
        out += "\r\n\r\n\r\n\r\n";
    }
    return out;
}
