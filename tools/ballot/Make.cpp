// `vexomir-ballot make DIR`: every subfolder of DIR is a category, every module in it an entry.
// Checks that each name fits the ballot and each file loads, then writes DIR/vote.txt.
#include "AtomicFile.h"
#include "BallotCommands.h"
#include "Competition.h"
#include "FolderLevels.h"
#include "Folders.h"
#include "LevelsFile.h"
#include "Messages.h"
#include "ModuleProbe.h"
#include "PortableNames.h"
#include "Programs.h"
#include "Text.h"
#include "Version.h"
#include "VoteFile.h"
#include "VoteSheet.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {

using BallotCategory = VoteSheet::Category;

constexpr const char* orderFile = "order.txt";
// Readers with the ballot's fixed buffers collect the category names, one line end each,
// in 4096 bytes.
constexpr size_t categoryNamesRoom = 4095;

// Bytes the vote file cannot hold inside a name: line ends, and byte 26, which ends the data
// of a text file on Windows.
bool HoldsLineEnd(std::string_view name) { return name.find_first_of("\r\n") != name.npos; }
bool HoldsEndOfData(std::string_view name) { return name.find('\x1a') != name.npos; }

void CheckCategoryName(const std::string& path, const std::string& name, Messages& messages)
{
    if (HoldsLineEnd(name))
        messages.Error(path, "category name holds a line end, which the ballot cannot carry");
    if (HoldsEndOfData(name))
        messages.Error(path, "category name holds byte 26, which ends a text file on Windows");
    char last = name.back();
    if (last == ' ' || last == '-')
        messages.Error(path,
            std::string("category name ends in '") + last
                + "', which is dropped when the ballot is read");
}

void CheckEntryName(const std::string& path, const std::string& name, Messages& messages)
{
    if (name.size() > longestEntryName)
        messages.Error(path,
            "name is " + std::to_string(name.size()) + " bytes long; the ballot holds at most "
                + std::to_string(longestEntryName));
    if (name[0] == '-')
        messages.Error(path, "name starts with '-', which the ballot reads as a rule line");
    if (HoldsLineEnd(name))
        messages.Error(path, "name holds a line end, which the ballot cannot carry");
    if (HoldsEndOfData(name))
        messages.Error(path, "name holds byte 26, which ends a text file on Windows");
}

// Names that differ only by case are one file on case-insensitive file systems.
void CheckCaseClashes(const std::string& folder, const std::vector<std::string>& names,
    Messages& messages, const char* what)
{
    std::map<std::string, std::string> seen;
    for (const std::string& name : names) {
        auto [it, fresh] = seen.emplace(Lower(name), name);
        if (!fresh)
            messages.Error(JoinPath(folder, name),
                std::string(what) + " differs from " + Quoted(it->second)
                    + " only by case, which is one name on case-insensitive file systems");
    }
}

// Moves what DIR/order.txt lists to the front, in its order; the rest keeps byte order after it.
// A line is a category folder name, or category/file; empty lines and lines starting with '#'
// are left out.
void ApplyOrderFile(
    const std::string& dir, std::vector<BallotCategory>& categories, Messages& messages)
{
    std::string path = JoinPath(dir, orderFile);
    if (KindOf(path) == PathKind::Missing) return;
    std::string text, error;
    if (!ReadWholeFile(path, text, error)) {
        messages.Error(path, "cannot read: " + error);
        return;
    }
    std::vector<int> categoryOrder;
    std::map<int, std::vector<std::string>> entryOrder;
    std::set<std::string> listed;
    auto findCategory = [&](std::string_view name) {
        for (size_t c = 0; c < categories.size(); ++c)
            if (categories[c].name == name) return static_cast<int>(c);
        return -1;
    };
    std::vector<std::string_view> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        int lineNumber = static_cast<int>(i + 1);
        if (line.empty() || line[0] == '#') continue;
        if (!listed.insert(std::string(line)).second) {
            messages.Error(path, lineNumber, Quoted(line) + " is listed twice");
            continue;
        }
        size_t slash = line.find('/');
        std::string_view categoryName = line.substr(0, slash);
        int c = findCategory(categoryName);
        bool isFolder = KindOf(JoinPath(dir, std::string(categoryName))) == PathKind::Folder;
        if (c < 0 && isFolder && !categoryName.empty() && categoryName[0] == '.') {
            messages.Error(path, lineNumber,
                Quoted(categoryName) + " is a hidden folder, which is never a category");
            continue;
        }
        if (c < 0 && isFolder && slash == line.npos) {
            messages.Warning(path + ":" + std::to_string(lineNumber),
                "category " + Quoted(categoryName)
                    + " holds no module and is not on the ballot: line ignored");
            continue;
        }
        if (c < 0 && isFolder) {
            messages.Error(path, lineNumber,
                "no module " + Quoted(line.substr(slash + 1)) + " in category "
                    + Quoted(categoryName) + ", which holds none");
            continue;
        }
        if (c < 0) {
            messages.Error(path, lineNumber,
                "no category folder " + Quoted(categoryName) + " with modules in " + dir);
            continue;
        }
        if (std::find(categoryOrder.begin(), categoryOrder.end(), c) == categoryOrder.end())
            categoryOrder.push_back(c);
        if (slash == line.npos) continue;
        std::string entry(line.substr(slash + 1));
        const std::vector<std::string>& entries = categories[c].entries;
        if (std::find(entries.begin(), entries.end(), entry) == entries.end()) {
            messages.Error(path, lineNumber,
                "no module " + Quoted(entry) + " in category " + Quoted(categoryName));
            continue;
        }
        entryOrder[c].push_back(entry);
    }
    std::vector<BallotCategory> ordered;
    for (int c : categoryOrder) ordered.push_back(categories[c]);
    for (size_t c = 0; c < categories.size(); ++c) {
        if (std::find(categoryOrder.begin(), categoryOrder.end(), c) != categoryOrder.end())
            continue;
        messages.Warning(JoinPath(dir, categories[c].name),
            "not in order.txt: placed after the categories it lists");
        ordered.push_back(categories[c]);
    }
    for (BallotCategory& category : ordered) {
        int c = findCategory(category.name);
        auto listedEntries = entryOrder.find(c);
        if (listedEntries == entryOrder.end()) continue;
        std::vector<std::string> entries = listedEntries->second;
        for (const std::string& entry : category.entries) {
            if (std::find(entries.begin(), entries.end(), entry) != entries.end()) continue;
            messages.Warning(JoinPath(JoinPath(dir, category.name), entry),
                "not in order.txt: placed after the entries it lists");
            entries.push_back(entry);
        }
        category.entries = std::move(entries);
    }
    categories = std::move(ordered);
}

// A file the tool writes must be a regular file (or not exist): a FIFO or device never is.
void CheckReplaceable(const std::string& path, Messages& messages)
{
    std::string error;
    if (!CanReplaceFile(path, error)) messages.Error(path, "cannot be written: " + error);
}

// A vote.txt may be replaced when it is missing or holds a ballot without votes.
void CheckOldBallot(const std::string& path, bool force, Messages& messages)
{
    PathKind kind = KindOf(path);
    if (kind == PathKind::Other) {
        messages.Error(path, "not a regular file: not replaced");
        return;
    }
    if (kind == PathKind::Missing || force) return;
    std::string bytes, error;
    if (!ReadWholeFile(path, bytes, error)) {
        messages.Error(path, "cannot read: " + error);
        return;
    }
    auto sheet = VoteSheet::FromBytes(path.c_str(), bytes);
    int votes = 0;
    for (int c = 0; c < sheet->GetCategoryCount(); ++c)
        for (int e = 0; e < sheet->GetEntryCount(c); ++e) votes += sheet->GetScore(c, e) > 0;
    if (votes > 0)
        messages.Error(path,
            "already holds " + std::to_string(votes) + (votes == 1 ? " vote" : " votes")
                + "; --force replaces it");
    else if (sheet->GetCategoryCount() == 0 && !bytes.empty())
        messages.Error(path, "exists and is not a ballot; --force replaces it");
}

// The text as read back by the program must give exactly what was meant.
bool ReadsBackAsMeant(const VoteSheet& sheet, const std::vector<BallotCategory>& categories)
{
    if (sheet.GetCategoryCount() != static_cast<int>(categories.size())) return false;
    for (int c = 0; c < sheet.GetCategoryCount(); ++c) {
        const BallotCategory& category = categories[c];
        if (category.name != sheet.GetCategoryName(c)
            || sheet.GetEntryCount(c) != static_cast<int>(category.entries.size()))
            return false;
        for (int e = 0; e < sheet.GetEntryCount(c); ++e)
            if (category.entries[e] != sheet.GetEntryName(c, e) || sheet.GetScore(c, e) != 0)
                return false;
    }
    return true;
}

// With `libraries`, the Linux program's libraries the voter has to install; `levelled` when
// the folder gets a levels.txt; `keys` when each voter was handed a vote key.
std::string VoterReadme(const std::vector<std::string>& libraries, bool levelled, bool keys)
{
    const std::string vote = voteFileName;
    std::string needs;
    for (const std::string& library : libraries) needs += (needs.empty() ? "" : ", ") + library;
    const std::string skipped = "\n";  // no line at all
    const std::string lines[] = {
        VEXOMIR_COMPETITION_NAME ": how to vote",
        "",
        "Unpack the whole folder first: started from inside the zip, Vexomir finds no",
        libraries.empty() ? "ballot. Nothing needs to be installed."
                          : "ballot. On Linux it needs these libraries installed:",
        libraries.empty() ? skipped : needs + ".",
        "",
        "Windows: double-click vexomir.exe in the unpacked folder. As the program is",
        "not signed, Windows may show \"Windows protected your PC\" (SmartScreen):",
        "click \"More info\", then \"Run anyway\".",
        "",
        "Linux: many file managers do not start a program on double-click. Right-click",
        "vexomir and choose \"Run as a Program\", or open a terminal in the folder and",
        "run ./vexomir there.",
        "",
        "Listen to every entry (\"previous\", \"stop\", \"play\", \"next\"), and rate",
        "each from 1 (very bad) to 10 (excellent), or \"no vote\", by how well it fits",
        "its category. Your votes are saved in " + vote + " as you give them.",
        "Keys: Space play/pause, arrows previous/next, 1-9 0 score, U next unrated,",
        "B the ballot sheet (look over every score of a category), + and - the volume.",
        levelled ? "Every entry plays at the same loudness; L turns that off and on." : skipped,
        "",
        "Then hand your votes in: click the address at the bottom of the window (or",
        "press M). Your mail program opens a mail to " VEXOMIR_ORGANISER_EMAIL,
        "with " + vote + " attached: send it.",
        "With web mail, or when " + vote + " is not attached: press C in Vexomir, which",
        "copies your ballot, then paste it into the mail's text and send that.",
        keys ? "Write the vote key you were given (such as 7KQM-X3PA-RT9W) into the mail's"
             : skipped,
        keys ? "subject: only a ballot with its key counts, one ballot per key." : skipped,
        "Please do not edit " + vote + " by hand.",
        "",
        "Vexomir " VEXOMIR_VERSION,
    };
    std::string text;
    for (const std::string& line : lines)
        if (line != skipped) text += line + "\r\n";
    return text;
}

}  // namespace

int RunMake(const MakeOptions& options)
{
    const std::string& dir = options.dir;
    Messages messages;
    if (KindOf(dir) != PathKind::Folder) {
        messages.Error(dir, "not a folder");
        return exitFailed;
    }
    std::vector<std::string> names;
    std::string error;
    if (!ListFolder(dir, names, error)) {
        messages.Error(dir, "cannot list: " + error);
        return exitFailed;
    }
    std::vector<BallotCategory> categories;
    std::vector<std::string> categoryNames;
    std::map<FileId, std::string> categoryFolders;  // a link to a category is not a second one
    for (const std::string& name : names) {
        std::string folder = JoinPath(dir, name);
        PathKind kind = KindOf(folder);
        if (kind == PathKind::File && ProbeModule(folder).status == ModuleInfo::Loads)
            messages.Warning(folder, "a module outside every category folder: left out");
        if (kind != PathKind::Folder) continue;
        FileId id;
        if (IdOf(folder, id)) {
            auto [it, fresh] = categoryFolders.emplace(id, name);
            if (!fresh) {
                messages.Warning(folder,
                    "the same folder as " + Quoted(it->second)
                        + " (one is a link to the other): left out");
                continue;
            }
        }
        categoryNames.push_back(name);
        CheckCategoryName(folder, name, messages);
        CheckPortableName(folder, name, options.allow8bit, messages);
        std::vector<std::string> files;
        if (!ListFolder(folder, files, error)) {
            messages.Error(folder, "cannot list: " + error);
            continue;
        }
        BallotCategory category{name, {}};
        for (const std::string& file : files) {
            std::string path = JoinPath(folder, file);
            PathKind fileKind = KindOf(path);
            if (fileKind == PathKind::Folder) {
                messages.Warning(path, "a folder inside a category is not an entry: left out");
                continue;
            }
            if (fileKind == PathKind::Other) {
                messages.Warning(path, "not a regular file: left out");
                continue;
            }
            CheckEntryName(path, file, messages);
            CheckPortableName(path, file, options.allow8bit, messages);
            ModuleInfo module = ProbeModule(path);
            if (module.status != ModuleInfo::Loads)
                messages.Error(path,
                    module.status == ModuleInfo::Unreadable ? "cannot read: " + module.problem
                                                            : module.problem);
            category.entries.push_back(file);
        }
        CheckCaseClashes(folder, category.entries, messages, "file name");
        if (category.entries.empty())
            messages.Warning(folder, "empty category: left out of the ballot");
        else
            categories.push_back(std::move(category));
    }
    CheckCaseClashes(dir, categoryNames, messages, "category folder");

    size_t namesRoom = 0;
    for (const BallotCategory& category : categories) namesRoom += category.name.size() + 1;
    if (namesRoom > categoryNamesRoom)
        messages.Error(dir,
            "the category names take " + std::to_string(namesRoom)
                + " bytes with their line ends; the ballot reader holds 4095");
    if (categories.empty())
        messages.Error(dir, "no category folder holds a module: nothing to vote on");
    ApplyOrderFile(dir, categories, messages);

    std::string votePath = JoinPath(dir, voteFileName);
    CheckOldBallot(votePath, options.force, messages);
    if (KindOf(votePath) != PathKind::Other) CheckReplaceable(votePath, messages);

    const std::string shufflePath = JoinPath(dir, shuffleFileName);
    if (options.order && KindOf(shufflePath) == PathKind::Other)
        messages.Error(shufflePath, "not a regular file: not replaced");
    else if (options.order == FolderOrder::Shuffled)
        CheckReplaceable(shufflePath, messages);

    std::string program, windowsProgram, readme, readmePath = JoinPath(dir, "README.txt");
    if (options.copyProgram) {
        bool needsLibraries = false;
        program = options.program.empty() ? FindProgram(needsLibraries) : options.program;
        if (program.empty())
            messages.Error("vexomir",
                "the program is not next to vexomir-ballot nor on PATH; "
                "name it with --program");
        else if (KindOf(program) != PathKind::File)
            messages.Error(program, "the program to copy is not a file");
        std::vector<std::string> libraries;
        if (!program.empty() && KindOf(program) == PathKind::File)
            libraries = LibrariesToInstall(program);
        if (!libraries.empty()) {
            std::string list;
            for (const std::string& library : libraries)
                list += (list.empty() ? "" : ", ") + library;
            messages.Warning(program,
                "NOT PORTABLE: runs only where " + list + " are installed, and README.txt says so"
                    + (needsLibraries ? "; the portable program has not been built "
                                        "(scripts/setup builds it into build-portable/)"
                                      : ""));
        }
        windowsProgram
            = options.windowsProgram.empty() ? FindWindowsProgram() : options.windowsProgram;
        if (windowsProgram.empty())
            messages.Warning("vexomir.exe",
                "the Windows program has not been built (scripts/setup "
                "builds it into build-windows/); the folder gets "
                "only the Linux program");
        else if (KindOf(windowsProgram) != PathKind::File)
            messages.Error(windowsProgram, "the program to copy is not a file");
        readme = VoterReadme(libraries,
            options.level || KindOf(JoinPath(dir, levelsFileName)) == PathKind::File, options.keys);
        std::string oldReadme;
        PathKind readmeKind = KindOf(readmePath);
        if (readmeKind == PathKind::Other)
            messages.Error(readmePath, "not a regular file: not replaced");
        else if (readmeKind != PathKind::Missing && !options.force
            && (!ReadWholeFile(readmePath, oldReadme, error) || oldReadme != readme))
            messages.Error(readmePath, "exists with other text; --force replaces it");
        else
            CheckReplaceable(readmePath, messages);
        CheckReplaceable(JoinPath(dir, "vexomir"), messages);
        if (!windowsProgram.empty()) CheckReplaceable(JoinPath(dir, "vexomir.exe"), messages);
    }

    auto ballot = VoteSheet::FromCategories(votePath.c_str(), categories);
    if (options.level) CheckLevelsSettings(dir, *ballot, options.levels, messages);

    if (messages.errors > 0) {
        std::fprintf(stderr, "%s: not written: %d %s\n", Printable(votePath).c_str(),
            messages.errors, messages.errors == 1 ? "problem" : "problems");
        return exitProblems;
    }

    AtomicFileOptions readsBack;
    readsBack.verify = [&](const std::string& written, std::string& why) {
        VoteSheet sheet(written.c_str());
        why = "the ballot does not read back as written";
        return sheet.IsLoaded() && ReadsBackAsMeant(sheet, categories);
    };
    if (!ReplaceFile(votePath, ballot->GetText(), error, readsBack)) {
        messages.Error(votePath, "cannot write: " + error);
        return exitFailed;
    }
    int entryCount = 0;
    for (const BallotCategory& category : categories)
        entryCount += static_cast<int>(category.entries.size());
    std::printf("%s: %zu %s, %d %s\n", Printable(votePath).c_str(), categories.size(),
        categories.size() == 1 ? "category" : "categories", entryCount,
        entryCount == 1 ? "entry" : "entries");
    if (options.level && !WriteLevels(dir, *ballot, options.levels, messages)) return exitProblems;
    if (options.order == FolderOrder::Shuffled) {
        if (!ReplaceFile(shufflePath, ShuffleFileText(), error)) {
            messages.Error(shufflePath, "cannot write: " + error);
            return exitFailed;
        }
        std::printf("%s: written: every voter hears each category's entries in an order of "
                    "their own\n",
            Printable(shufflePath).c_str());
    } else if (options.order == FolderOrder::Ballot && KindOf(shufflePath) == PathKind::File) {
        if (std::remove(shufflePath.c_str()) != 0) {
            messages.Error(shufflePath, std::string("cannot remove: ") + std::strerror(errno));
            return exitFailed;
        }
        std::printf(
            "%s: removed: every voter hears the ballot's order\n", Printable(shufflePath).c_str());
    }

    if (options.copyProgram) {
        struct Copy {
            std::string from, to;
        };
        std::vector<Copy> copies = {{program, JoinPath(dir, "vexomir")}};
        if (!windowsProgram.empty())
            copies.push_back({windowsProgram, JoinPath(dir, "vexomir.exe")});
        AtomicFileOptions executable;
        executable.newFileMode = 0777;
        for (const Copy& copy : copies) {
            std::string bytes;
            if (!ReadWholeFile(copy.from, bytes, error)) {
                messages.Error(copy.from, "cannot read: " + error);
                return exitFailed;
            }
            if (!ReplaceFile(copy.to, bytes, error, executable)) {
                messages.Error(copy.to, "cannot write: " + error);
                return exitFailed;
            }
            std::printf(
                "%s: copied from %s\n", Printable(copy.to).c_str(), Printable(copy.from).c_str());
        }
        if (!ReplaceFile(readmePath, readme, error)) {
            messages.Error(readmePath, "cannot write: " + error);
            return exitFailed;
        }
        std::printf("%s: written\n", Printable(readmePath).c_str());
    }
    return exitOk;
}
