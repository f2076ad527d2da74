// Finding the voting folder at start-up. A program opened inside a zip runs from a temporary
// folder without the rest of the voting folder; the voter is then told to unpack it.
#include "VotingFolder.h"

#include "Text.h"
#include "VoteFile.h"
#include "win32.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

static bool startedFromArchive = false;

// Anything at the name counts, as for the ballot itself: a link leading nowhere is a ballot
// that cannot be read, not a missing one.
static bool HasBallot()
{
    std::error_code error;
    return fs::exists(fs::symlink_status(voteFileName, error));
}

// The program's folder as the system names it (ANSI bytes on Windows), or "" if unknown.
static std::string ProgramFolder()
{
    std::vector<char> name(260);
    DWORD length;
    while ((length = GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size())))
        == name.size())
        name.resize(name.size() * 2);
    std::string file(name.data(), length);
    std::size_t end = file.find_last_of("/\\");
    if (end == std::string::npos) return "";
    return file.substr(0, end == 0 ? 1 : end);
}

// One part of a path in UTF-8 and lower case: Windows' folder names differ in case only in
// how they are written ("c:" or "C:").
static std::string Folded(const fs::path& part)
{
    const std::u8string name = part.u8string();
    return Lower(std::string(name.begin(), name.end()));
}

static bool EndsWithZip(const fs::path& part)
{
    const std::string name = Folded(part);
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".zip") == 0;
}

// The folder lies in the system's temporary folder, or inside a folder named like a zip (the
// way Windows Explorer and desktop archive mounts name what they unpack).
static bool IsArchiveToolsFolder(const fs::path& folder)
{
    std::error_code error;
    fs::path temporary = fs::weakly_canonical(fs::temp_directory_path(error), error);
    if (!error && !temporary.empty()) {
        auto [t, f]
            = std::mismatch(temporary.begin(), temporary.end(), folder.begin(), folder.end(),
                [](const fs::path& a, const fs::path& b) { return Folded(a) == Folded(b); });
        if (t == temporary.end()) return true;
    }
    return std::any_of(folder.begin(), folder.end(), EndsWithZip);
}

void FindVotingFolder()
{
    startedFromArchive = false;
    if (HasBallot()) return;
    std::error_code error;
    fs::path working = fs::current_path(error);
    std::string programFolder = ProgramFolder();
    // Entered by its own name, so that the system's bytes are never converted.
    if (error || programFolder.empty() || !SetCurrentDirectoryA(programFolder.c_str())) return;
    if (HasBallot()) return;
    startedFromArchive = IsArchiveToolsFolder(fs::weakly_canonical(fs::current_path(error), error));
    fs::current_path(working, error);
}

std::string MissingBallotNotice()
{
    if (startedFromArchive)
        return std::string("No ") + voteFileName
            + " here: unpack the whole folder first, then start Vexomir there";
    return std::string("No ") + voteFileName + " in this folder";
}
