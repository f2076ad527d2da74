// Reading and writing files for the organiser's tools, and the layout of ballot files.
#include "BallotFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// write may take only part of the bytes, so the rest is offered again until none is left. A signal
// is no failure, but a write of zero bytes is, as repeating it might never end. On failure errno
// is left for the caller.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool BeginsWithDash(std::string_view line) { return !line.empty() && line[0] == '-'; }

// The rule lines of a ballot also begin with a dash; the word "Category" tells a header from them.
bool IsHeader(std::string_view line)
{
    return BeginsWithDash(line) && line.find("Category") != std::string_view::npos;
}

// The line at `pos` without its line end (a CR right before the LF belongs to it), cut at a NUL
// byte as the reader does; `pos` moves past the line end.
std::string_view NextLine(std::string_view bytes, size_t& pos)
{
    size_t end = bytes.find('\n', pos);
    size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos)
        end = bytes.size();
    else if (end > pos && bytes[end - 1] == '\r')
        --end;
    std::string_view line = bytes.substr(pos, end - pos);
    line = line.substr(0, line.find('\0'));
    pos = next;
    return line;
}

}  // namespace

// Clears bytes first, but a read error midway leaves the part read so far in it, so use it only
// when the result is true.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error)
{
    bytes.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);  // EISDIR lands here
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

// Writes a temporary file beside the target and renames it over the target, so a reader sees
// either the old file or the whole new one. verify gets the temporary path before the rename and
// can still refuse it; it has to report its own reason, since error is not set here for that case.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, int mode,
                         std::string& error, const std::function<bool(const std::string&)>& verify)
{
    size_t slash = path.rfind('/');
    // The same directory keeps both names on one file system, which rename needs. "out/vote.txt"
    // becomes "out/.vote.txt.new-" and six characters chosen by mkstemp.
    std::string temp = slash == std::string::npos ? "." + path + ".new-XXXXXX"
                                                  : path.substr(0, slash + 1) + "." +
                                                        path.substr(slash + 1) + ".new-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // mkstemp creates the file for its owner only, so the mode is set explicitly. fsync comes
    // before the rename, so that a crash does not leave the new name on data that never reached
    // the disk.
    bool written = WriteAll(fd, bytes) && fchmod(fd, static_cast<mode_t>(mode)) == 0 &&
                   fsync(fd) == 0;
    // Taken before close, which could overwrite errno.
    if (!written)
        error = std::strerror(errno);
    if (close(fd) != 0 && written) {
        error = std::strerror(errno);
        written = false;
    }
    if (written && verify && !verify(temp))
        written = false;
    if (written && rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        written = false;
    }
    if (!written)
        unlink(temp.c_str());
    return written;
}

std::vector<CategoryLines> FindBallotLines(std::string_view bytes)
{
    // Every header line is a category; then the entries of each header that the second pass
    // reaches, in the same steps as the reader, which also reads past a byte-order mark.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::vector<CategoryLines> categories;
    // Byte offsets of the headers, parallel to categories, by which the second pass finds the
    // category of the header it is at.
    std::vector<size_t> headerStarts;
    int lineNumber = 0;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t start = pos;
        ++lineNumber;
        if (IsHeader(NextLine(bytes, pos))) {
            categories.push_back({lineNumber, {}});
            headerStarts.push_back(start);
        }
    }
    size_t c = 0, pos = 0;
    lineNumber = 0;
    while (pos < bytes.size()) {
        size_t start = pos;
        ++lineNumber;
        if (!IsHeader(NextLine(bytes, pos)))
            continue;
        // A header can fall within the lines skipped below and never be reached by this pass.
        // Comparing offsets steps over its category, which stays without entries, instead of
        // giving it those of the next one.
        while (c + 1 < categories.size() && headerStarts[c] < start)
            ++c;
        // The two lines after a header are the blank line and the rule in BallotText's layout. The
        // rule begins with a dash and would end the entries at once if it were not skipped.
        for (int skipped = 0; skipped < 2 && pos < bytes.size(); ++skipped, ++lineNumber)
            NextLine(bytes, pos);
        while (pos < bytes.size()) {
            // Reads ahead on a copy of pos. A line that begins with a dash is left unread, as it
            // may be the next header for the outer loop.
            size_t next = pos;
            std::string_view line = NextLine(bytes, next);
            if (BeginsWithDash(line))
                break;
            pos = next;
            ++lineNumber;
            // The last bracket is taken, since a file name may hold one too: "a[1].mod: [x]" gives
            // "[x]". Lines without a bracket are counted but give no entry.
            size_t open = line.rfind('[');
            if (open != std::string_view::npos)
                categories[c].entries.push_back({lineNumber, line.substr(open)});
        }
    }
    return categories;
}

// Compares the whole mark, so "[X]", "[01]" or a mark followed by a space is not accepted.
bool IsWrittenMark(std::string_view mark)
{
    static const char* const written[] = {"[x]", "[1]", "[2]", "[3]", "[4]", "[5]",
                                          "[6]", "[7]", "[8]", "[9]", "[10]"};
    for (const char* w : written)
        if (mark == w)
            return true;
    return false;
}

std::string BallotText(const std::vector<BallotCategory>& categories)
{
    std::string text;
    for (const BallotCategory& category : categories) {
        // "- Category " and " -" have 11 and 2 characters, so the rule is as long as the header
        // line.
        std::string rule(category.name.size() + 13, '-');
        text += "- Category " + category.name + " -\r\n\r\n" + rule + "\r\n";
        for (const std::string& entry : category.entries) {
            std::string field = entry + ":";
            // Pads to 32 so that the marks line up: "a.mod:" gets 26 spaces. A longer name is not
            // cut, and its mark follows the colon directly.
            if (field.size() < 32)
                field.resize(32, ' ');
            text += field + "[x]\r\n";
        }
        text += rule + "\r\n\r\n\r\n\r\n";
    }
    return text;
}
