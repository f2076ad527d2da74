// The vote file writer: the exact bytes of every category block, CR LF line ends throughout.
#include "VoteSheet.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t nameFieldWidth = 32;
constexpr size_t flushSize = 1 << 16;

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return false;
        if (wrote == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

void AppendEntryLine(std::string& out, const std::string& name, int score)
{
    // A name longer than the field is written whole, its colon and mark right after it.
    out += name;
    out += ':';
    if (name.size() + 1 < nameFieldWidth)
        out.append(nameFieldWidth - name.size() - 1, ' ');
    if (score < 1) {
        out += "[x]";
    } else {
        out += '[';
        out += std::to_string(score);
        out += ']';
    }
    out += "\r\n";
}

} // namespace

bool VoteSheet::WriteSheet(int fd) const
{
    std::string out;
    out.reserve(flushSize + 4096);
    for (int c = 0; c < categoryCount; c++) {
        const std::string& name = categoryNames[c];
        std::string rule(name.size() + 13, '-');
        out += "- Category ";
        out += name;
        out += " -\r\n\r\n";
        out += rule;
        out += "\r\n";
        for (int e = 0; e < entryCounts[c]; e++) {
            AppendEntryLine(out, entryNames[c][e], scores[c][e]);
            if (out.size() >= flushSize) {
                if (!WriteAll(fd, out))
                    return false;
                out.clear();
            }
        }
        out += rule;
        out += "\r\n\r\n\r\n\r\n";
    }
    return WriteAll(fd, out);
}

size_t VoteSheet::SheetSize() const
{
    size_t size = 0;
    for (int c = 0; c < categoryCount; c++) {
        // Header, empty line, two rule lines (each as long as the header), three empty lines.
        size += 3 * (categoryNames[c].size() + 13 + 2) + 2 + 6;
        for (int e = 0; e < entryCounts[c]; e++) {
            int score = scores[c][e];
            size_t mark = score < 1 ? 3 : std::to_string(score).size() + 2;
            size += std::max(entryNames[c][e].size() + 1, nameFieldWidth) + mark + 2;
        }
    }
    return size;
}
