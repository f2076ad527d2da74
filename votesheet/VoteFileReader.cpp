// The vote file reader: a first pass collects the category headers, a second pass the entries
// of each block. Its leniencies (header name scan, lost lines) are what existing ballots rely on.
#include "Text.h"
#include "VoteFile.h"
#include "VoteSheet.h"
#include "WholeFile.h"

#include <climits>

namespace {

bool BeginsWithDash(const std::string& line) { return !line.empty() && line[0] == '-'; }

bool IsHeaderLine(const std::string& line)
{
    return BeginsWithDash(line) && line.find(categoryWord) != std::string::npos;
}

// The name starts one character after the word; the scan starts where the closing " -" of a
// CR LF line would end (four bytes before the line's end in the file) and walks back over
// spaces and dashes. A last line without line end therefore loses its last two characters.
std::string HeaderName(const std::string& line, bool hasLineEnd)
{
    long nameStart = static_cast<long>(line.find(categoryWord) + categoryWord.size() + 1);
    long scan = static_cast<long>(line.size()) - (hasLineEnd ? 2 : 4);
    while (scan > nameStart && (line[scan] == ' ' || line[scan] == '-')) scan--;
    if (scan < nameStart) return std::string();
    return line.substr(nameStart, scan - nameStart + 1);
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// atoi's reading (blanks, one sign, digits up to the first other character), but a number
// too big for an int saturates instead of overflowing; then limited to a score.
int ReadScore(const char* text)
{
    while (IsBlank(*text)) text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    long long value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text - '0');
        if (value > INT_MAX) value = INT_MAX;
        text++;
    }
    if (negative && value > 0) return 0;
    return value > 10 ? 10 : static_cast<int>(value);
}

}  // namespace

// Read-only, so that a ballot on a read-only medium still loads; only a regular file, as a
// FIFO or a device could block for ever or never end. The file is open only while it is read.
void VoteSheet::Load()
{
    std::string text;
    if (!ReadWholeFile(fileName, text, loadError)) return;
    Read(text);
}

void VoteSheet::Read(std::string_view text)
{
    loaded = true;
    std::string_view afterMark = text;
    hadByteOrderMark = SkipByteOrderMark(afterMark);
    size_t start = text.size() - afterMark.size();
    std::vector<size_t> headerStarts;
    ReadCategories(text, start, headerStarts);
    ReadEntries(text, start, headerStarts);
}

// Fills lineBuffer with the line at pos and returns the position after it. A line ends at LF;
// a CR right before it belongs to the line end. The text stops at a NUL byte, as every name
// is a C string for its users.
size_t VoteSheet::ReadLine(std::string_view text, size_t pos, bool& hasLineEnd)
{
    size_t end = text.find('\n', pos);
    hasLineEnd = end != std::string_view::npos;
    size_t next = hasLineEnd ? end + 1 : text.size();
    if (!hasLineEnd)
        end = text.size();
    else if (end > pos && text[end - 1] == '\r')
        end--;
    lineBuffer.assign(text.substr(pos, end - pos));
    size_t nul = lineBuffer.find('\0');
    if (nul != std::string::npos) lineBuffer.resize(nul);
    return next;
}

void VoteSheet::ReadCategories(
    std::string_view text, size_t start, std::vector<size_t>& headerStarts)
{
    bool hasLineEnd = false;
    int lineNumber = 0;
    for (size_t pos = start; pos < text.size();) {
        size_t lineStart = pos;
        pos = ReadLine(text, pos, hasLineEnd);
        lineNumber++;
        if (IsHeaderLine(lineBuffer)) {
            categoryNames.push_back(HeaderName(lineBuffer, hasLineEnd));
            categoryLines.push_back(lineNumber);
            headerStarts.push_back(lineStart);
        }
    }
    categoryCount = static_cast<int>(categoryNames.size());
    entryCounts.assign(categoryCount, 0);
    entryNames.assign(categoryCount, {});
    scores.assign(categoryCount, {});
    entryLines.assign(categoryCount, {});
    entryMarks.assign(categoryCount, {});
}

// After each header the next two lines are skipped unread (the empty line and the rule line),
// then every line up to the next one beginning with '-' is an entry if it holds a '['.
// A header among the two skipped lines is never reached here: its category keeps 0 entries,
// and the categories after it still get their own entries.
void VoteSheet::ReadEntries(
    std::string_view text, size_t start, const std::vector<size_t>& headerStarts)
{
    bool hasLineEnd = false;
    int c = 0;
    int lineNumber = 0;  // of the last line consumed
    size_t pos = start;
    while (pos < text.size()) {
        size_t lineStart = pos;
        pos = ReadLine(text, pos, hasLineEnd);
        lineNumber++;
        if (!IsHeaderLine(lineBuffer)) continue;
        while (c + 1 < categoryCount && headerStarts[c] < lineStart) c++;
        for (int skipped = 0; skipped < 2 && pos < text.size(); skipped++, lineNumber++)
            pos = ReadLine(text, pos, hasLineEnd);
        while (pos < text.size()) {
            size_t next = ReadLine(text, pos, hasLineEnd);
            if (BeginsWithDash(lineBuffer))
                break;  // read again by the outer loop: it may open the next category
            pos = next;
            lineNumber++;
            size_t bracket = lineBuffer.rfind('[');
            if (bracket == std::string::npos) continue;
            int score
                = lineBuffer[bracket + 1] == 'x' ? 0 : ReadScore(lineBuffer.c_str() + bracket + 1);
            // Back over the blanks before the mark; the scan stops on the colon ending the name.
            size_t nameEnd = 0;
            if (bracket > 0) {
                nameEnd = bracket - 1;
                while (nameEnd > 0 && lineBuffer[nameEnd] == ' ') nameEnd--;
            }
            entryNames[c].push_back(lineBuffer.substr(0, nameEnd));
            scores[c].push_back(score);
            entryLines[c].push_back(lineNumber);
            entryMarks[c].push_back(lineBuffer.substr(bracket));
        }
        entryCounts[c] = static_cast<int>(scores[c].size());
    }
}
