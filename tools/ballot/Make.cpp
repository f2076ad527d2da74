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
#include "VoterKeys.h"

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
            messages.Warning(ModulePath(dir, category.name, entry),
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
    const int votes = sheet->GetVoteCount();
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
// the folder gets a levels.txt; `keys` when each voter was handed a vote key; `shuffled` when
// each voter hears the entries in an order of their own.
std::string VoterReadme(
    const std::vector<std::string>& libraries, bool levelled, bool keys, bool shuffled)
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
        voterKeysLines[0],
        voterKeysLines[1],
        levelled ? voterLevelsLine : skipped,
        shuffled ? "Each category's entries play in an order of your own, drawn when you first"
                 : skipped,
        shuffled ? "start Vexomir (other voters hear them in other orders)." : skipped,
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

// The categories of DIR, each a folder holding modules, in byte order or order.txt's, with
// every name and file checked; false when DIR cannot be listed at all.
bool FindCategories(const std::string& dir, const MakeOptions& options,
    std::vector<BallotCategory>& categories, Messages& messages)
{
    std::vector<std::string> names;
    std::string error;
    if (!ListFolder(dir, names, error)) {
        messages.Error(dir, "cannot list: " + error);
        return false;
    }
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
    return true;
}

// What --copy-program puts beside the ballot: the programs found and the voter's README.txt.
struct ProgramCopy {
    std::string program, windowsProgram;  // the Windows program's empty when none was built
    std::string readme, readmePath;
};

// Finds the programs and makes the README, and checks that each may be written, before
// anything is.
ProgramCopy PlanProgramCopy(const std::string& dir, const MakeOptions& options, Messages& messages)
{
    ProgramCopy copy;
    copy.readmePath = JoinPath(dir, "README.txt");
    bool needsLibraries = false;
    copy.program = options.program.empty() ? FindProgram(needsLibraries) : options.program;
    if (copy.program.empty())
        messages.Error("vexomir",
            "the program is not next to vexomir-ballot nor on PATH; "
            "name it with --program");
    else if (KindOf(copy.program) != PathKind::File)
        messages.Error(copy.program, "the program to copy is not a file");
    std::vector<std::string> libraries;
    if (!copy.program.empty() && KindOf(copy.program) == PathKind::File)
        libraries = LibrariesToInstall(copy.program);
    if (!libraries.empty()) {
        std::string list;
        for (const std::string& library : libraries) list += (list.empty() ? "" : ", ") + library;
        messages.Warning(copy.program,
            "NOT PORTABLE: runs only where " + list + " are installed, and README.txt says so"
                + (needsLibraries ? "; the portable program has not been built "
                                    "(scripts/setup builds it into build-portable/)"
                                  : ""));
    }
    copy.windowsProgram
        = options.windowsProgram.empty() ? FindWindowsProgram() : options.windowsProgram;
    if (copy.windowsProgram.empty())
        messages.Warning("vexomir.exe",
            "the Windows program has not been built (scripts/setup "
            "builds it into build-windows/); the folder gets "
            "only the Linux program");
    else if (KindOf(copy.windowsProgram) != PathKind::File)
        messages.Error(copy.windowsProgram, "the program to copy is not a file");
    FolderOrder order = FolderOrder::Ballot;
    if (options.order)
        order = *options.order;
    else if (std::string orderError; !ReadFolderOrder(dir, order, orderError))
        order = FolderOrder::Ballot;  // check says what is wrong with the file
    copy.readme = VoterReadme(libraries,
        options.level || KindOf(JoinPath(dir, levelsFileName)) == PathKind::File, options.keys,
        order == FolderOrder::Shuffled);
    std::string oldReadme, error;
    PathKind readmeKind = KindOf(copy.readmePath);
    if (readmeKind == PathKind::Other)
        messages.Error(copy.readmePath, "not a regular file: not replaced");
    else if (readmeKind != PathKind::Missing && !options.force
        && (!ReadWholeFile(copy.readmePath, oldReadme, error) || oldReadme != copy.readme))
        messages.Error(copy.readmePath, "exists with other text; --force replaces it");
    else
        CheckReplaceable(copy.readmePath, messages);
    CheckReplaceable(JoinPath(dir, "vexomir"), messages);
    if (!copy.windowsProgram.empty()) CheckReplaceable(JoinPath(dir, "vexomir.exe"), messages);
    return copy;
}

// Writes the ballot, checking that it reads back as meant, and says what it holds.
bool WriteBallot(const std::string& votePath, const VoteSheet& ballot,
    const std::vector<BallotCategory>& categories, Messages& messages)
{
    AtomicFileOptions readsBack;
    readsBack.verify = [&](const std::string& written, std::string& why) {
        VoteSheet sheet(written.c_str());
        why = "the ballot does not read back as written";
        return sheet.IsLoaded() && ReadsBackAsMeant(sheet, categories);
    };
    std::string error;
    if (!ReplaceFile(votePath, ballot.GetText(), error, readsBack)) {
        messages.Error(votePath, "cannot write: " + error);
        return false;
    }
    int entryCount = 0;
    for (const BallotCategory& category : categories)
        entryCount += static_cast<int>(category.entries.size());
    std::printf("%s: %zu %s, %d %s\n", Printable(votePath).c_str(), categories.size(),
        categories.size() == 1 ? "category" : "categories", entryCount,
        entryCount == 1 ? "entry" : "entries");
    return true;
}

// Writes the shuffle file for --order shuffled, or removes it for --order ballot.
bool WriteOrder(const std::string& shufflePath, const MakeOptions& options, Messages& messages)
{
    std::string error;
    if (options.order == FolderOrder::Shuffled) {
        if (!ReplaceFile(shufflePath, ShuffleFileText(), error)) {
            messages.Error(shufflePath, "cannot write: " + error);
            return false;
        }
        std::printf("%s: written: every voter hears each category's entries in an order of "
                    "their own\n",
            Printable(shufflePath).c_str());
    } else if (options.order == FolderOrder::Ballot && KindOf(shufflePath) == PathKind::File) {
        if (std::remove(shufflePath.c_str()) != 0) {
            messages.Error(shufflePath, std::string("cannot remove: ") + std::strerror(errno));
            return false;
        }
        std::printf(
            "%s: removed: every voter hears the ballot's order\n", Printable(shufflePath).c_str());
    }
    return true;
}

// Copies the programs into DIR, executable, then writes the README.
bool CopyPrograms(const std::string& dir, const ProgramCopy& copy, Messages& messages)
{
    struct Copy {
        std::string from, to;
    };
    std::vector<Copy> copies = {{copy.program, JoinPath(dir, "vexomir")}};
    if (!copy.windowsProgram.empty())
        copies.push_back({copy.windowsProgram, JoinPath(dir, "vexomir.exe")});
    AtomicFileOptions executable;
    executable.newFileMode = 0777;
    std::string error;
    for (const Copy& program : copies) {
        std::string bytes;
        if (!ReadWholeFile(program.from, bytes, error)) {
            messages.Error(program.from, "cannot read: " + error);
            return false;
        }
        if (!ReplaceFile(program.to, bytes, error, executable)) {
            messages.Error(program.to, "cannot write: " + error);
            return false;
        }
        std::printf(
            "%s: copied from %s\n", Printable(program.to).c_str(), Printable(program.from).c_str());
    }
    if (!ReplaceFile(copy.readmePath, copy.readme, error)) {
        messages.Error(copy.readmePath, "cannot write: " + error);
        return false;
    }
    std::printf("%s: written\n", Printable(copy.readmePath).c_str());
    return true;
}

}  // namespace

// Three phases: what DIR holds, checked; what will be written, checked; only then, with no
// problem found, the writing.
int RunMake(const MakeOptions& options)
{
    const std::string& dir = options.dir;
    Messages messages;
    if (KindOf(dir) != PathKind::Folder) {
        messages.Error(dir, "not a folder");
        return exitFailed;
    }
    std::vector<BallotCategory> categories;
    if (!FindCategories(dir, options, categories, messages)) return exitFailed;

    std::string votePath = JoinPath(dir, voteFileName);
    CheckOldBallot(votePath, options.force, messages);
    if (KindOf(votePath) != PathKind::Other) CheckReplaceable(votePath, messages);
    const std::string shufflePath = JoinPath(dir, shuffleFileName);
    if (options.order && KindOf(shufflePath) == PathKind::Other)
        messages.Error(shufflePath, "not a regular file: not replaced");
    else if (options.order == FolderOrder::Shuffled)
        CheckReplaceable(shufflePath, messages);
    ProgramCopy copy;
    if (options.copyProgram) copy = PlanProgramCopy(dir, options, messages);
    auto ballot = VoteSheet::FromCategories(votePath.c_str(), categories);
    if (options.level) CheckLevelsSettings(dir, *ballot, options.levels, messages);
    if (messages.errors > 0) {
        std::fprintf(stderr, "%s: not written: %d %s\n", Printable(votePath).c_str(),
            messages.errors, messages.errors == 1 ? "problem" : "problems");
        return exitProblems;
    }

    if (!WriteBallot(votePath, *ballot, categories, messages)) return exitFailed;
    if (options.level && !WriteLevels(dir, *ballot, options.levels, messages)) return exitProblems;
    if (!WriteOrder(shufflePath, options, messages)) return exitFailed;
    if (options.copyProgram && !CopyPrograms(dir, copy, messages)) return exitFailed;
    return exitOk;
}
