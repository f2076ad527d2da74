// The voter's own play order: read from play-order.txt, or drawn and written there. The draw
// takes the system's random source; VEXOMIR_TEST_ORDER_SEED (for the tests) fixes it instead.
#include "PlayOrder.h"

#include "AtomicFile.h"
#include "FolderOrder.h"
#include "PlayList.h"
#include "RegularFile.h"
#include "Text.h"
#include "VoteFile.h"
#include "VoteSheet.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <unistd.h>

namespace {

// The name a line of play-order.txt gives a track: CATEGORY/ENTRY, the ballot's bytes.
std::string TrackName(const VoteSheet& sheet, int c, int e)
{
    return std::string(sheet.GetCategoryName(c)) + "/" + sheet.GetEntryName(c, e);
}

// Each track's category, in ballot order.
std::vector<int> TrackCategories(const VoteSheet& sheet)
{
    std::vector<int> categories;
    for (int c = 0; c < sheet.GetCategoryCount(); ++c)
        categories.insert(categories.end(), static_cast<size_t>(sheet.GetEntryCount(c)), c);
    return categories;
}

std::string FileText(const VoteSheet& sheet, const std::vector<int>& tracks)
{
    std::vector<std::string> names;
    for (int c = 0; c < sheet.GetCategoryCount(); ++c)
        for (int e = 0; e < sheet.GetEntryCount(c); ++e) names.push_back(TrackName(sheet, c, e));
    std::string text
        = "# The order this voter hears the entries in, drawn at random at Vexomir's\r\n"
          "# first start. The votes are in vote.txt, in the ballot's order.\r\n";
    for (int track : tracks) text += names[static_cast<size_t>(track)] + "\r\n";
    return text;
}

// Unfit: it names entries, but not those of the ballot as it is (the ballot changed); Broken:
// it names none.
enum class Kept { Read, Missing, Unreadable, Unfit, Broken };

// The order play-order.txt keeps, when it names every track of the ballot once, each category's
// entries where the ballot has that category.
Kept ReadKeptOrder(const VoteSheet& sheet, std::vector<int>& tracks, std::string& reason)
{
    struct stat info;
    int fd = OpenRegularFile(playOrderFileName, info);
    if (fd < 0) {
        reason = OpenFileError(errno);
        return errno == ENOENT ? Kept::Missing : Kept::Unreadable;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        reason = OpenFileError(errno);
        close(fd);
        return Kept::Unreadable;
    }
    std::string text;
    char buffer[16384];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) {
        reason = "cannot be read";
        return Kept::Unreadable;
    }
    // Two entries with the same name line take their lines in turn.
    std::map<std::string, std::vector<int>> byName;
    int track = 0;
    for (int c = 0; c < sheet.GetCategoryCount(); ++c)
        for (int e = 0; e < sheet.GetEntryCount(c); ++e)
            byName[TrackName(sheet, c, e)].push_back(track++);
    for (auto& [name, named] : byName) std::reverse(named.begin(), named.end());
    tracks.clear();
    bool unnamed = false;  // a line that names no entry of the ballot
    for (std::string_view line : Lines(text)) {
        auto named = byName.find(std::string(line));
        if (named == byName.end() || named->second.empty()) {
            unnamed = unnamed || !(line.empty() || line[0] == '#');
            continue;
        }
        tracks.push_back(named->second.back());
        named->second.pop_back();
    }
    const std::vector<int> categories = TrackCategories(sheet);
    if (tracks.empty()) return Kept::Broken;
    if (unnamed || tracks.size() != categories.size()) return Kept::Unfit;
    for (size_t t = 0; t < tracks.size(); ++t)
        if (categories[static_cast<size_t>(tracks[t])] != categories[t]) return Kept::Unfit;
    return Kept::Read;
}

// The tests' fixed draw: splitmix64 from the seed.
uint64_t SeededNext(void* state)
{
    uint64_t& s = *static_cast<uint64_t*>(state);
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The system's random source, two 32-bit draws at a time.
uint64_t SystemNext(void* state)
{
    std::random_device& device = *static_cast<std::random_device*>(state);
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

bool HasVotes(const VoteSheet& sheet)
{
    for (int c = 0; c < sheet.GetCategoryCount(); ++c)
        for (int e = 0; e < sheet.GetEntryCount(c); ++e)
            if (sheet.GetScore(c, e) != 0) return true;
    return false;
}

}  // namespace

std::vector<int> DrawOrder(const VoteSheet& sheet, uint64_t (*next)(void* state), void* state)
{
    std::vector<int> tracks;
    for (int c = 0; c < sheet.GetCategoryCount(); ++c) {
        const size_t first = tracks.size();
        const int count = sheet.GetEntryCount(c);
        for (int e = 0; e < count; ++e) tracks.push_back(static_cast<int>(first) + e);
        for (uint64_t left = static_cast<uint64_t>(count); left > 1; --left) {
            // A draw below the largest multiple of `left` is taken, so every place is as likely.
            const uint64_t limit = UINT64_MAX - UINT64_MAX % left;
            uint64_t drawn;
            do drawn = next(state);
            while (drawn >= limit);
            std::swap(tracks[first + left - 1], tracks[first + drawn % left]);
        }
    }
    return tracks;
}

ArrangedOrder ArrangePlayOrder(const VoteSheet& sheet)
{
    ArrangedOrder order;
    FolderOrder folderOrder;
    std::string reason;
    if (!ReadFolderOrder("", folderOrder, reason))
        std::fprintf(stderr, "vexomir: %s %s: the ballot's order is played\n", shuffleFileName,
            reason.c_str());
    if (folderOrder != FolderOrder::Shuffled) {
        for (int t = 0; t < static_cast<int>(TrackCategories(sheet).size()); ++t)
            order.tracks.push_back(t);
        return order;
    }
    order.own = true;
    const Kept kept = ReadKeptOrder(sheet, order.tracks, reason);
    if (kept == Kept::Read) return order;

    if (const char* seed = std::getenv("VEXOMIR_TEST_ORDER_SEED")) {
        uint64_t state = std::strtoull(seed, nullptr, 10);
        order.tracks = DrawOrder(sheet, SeededNext, &state);
    } else {
#ifdef _WIN32
        std::random_device device;  // rand_s, which is RtlGenRandom
#else
        std::random_device device("getentropy");  // the kernel's, never the CPU's alone
#endif
        order.tracks = DrawOrder(sheet, SystemNext, &device);
    }
    const std::string file = playOrderFileName;
    if (kept == Kept::Unreadable) {
        order.notice = file + " cannot be read (" + reason + "): a new play order was drawn";
    } else if (kept == Kept::Broken) {
        order.notice = file + " is not a play order: a new play order was drawn";
    } else if (kept == Kept::Unfit) {
        order.notice = file + " does not fit " + voteFileName + ": a new play order was drawn";
    } else if (HasVotes(sheet)) {
        // Votes without a kept order: the order was lost since they were given.
        order.notice = file + " is missing: a new play order was drawn";
    }
    std::string error;
    if (!ReplaceFile(playOrderFileName, FileText(sheet, order.tracks), error)) {
        order.notice = file + " cannot be written (" + error
            + "): this play order lasts until Vexomir closes";
    }
    return order;
}

std::string PlayOrderMailLine(const PlayList& list)
{
    if (!list.ownOrder || !list.voteSheet) return "";
    const VoteSheet& sheet = *list.voteSheet;
    EntryOrder order(static_cast<size_t>(sheet.GetCategoryCount()));
    const std::vector<int> categories = TrackCategories(sheet);
    std::vector<int> firstTrack(order.size() + 1, 0);
    for (size_t c = 0; c < order.size(); ++c)
        firstTrack[c + 1] = firstTrack[c] + sheet.GetEntryCount(static_cast<int>(c));
    for (int track : list.playOrder) {
        const int c = categories[static_cast<size_t>(track)];
        order[static_cast<size_t>(c)].push_back(track - firstTrack[static_cast<size_t>(c)]);
    }
    return FormatPlayOrderLine(order);
}
