// vexomir-tally: counts the returned ballots against the ballot sent out and writes the results.
// Start at main(); the checks are in Tally.cpp, the output in Results.cpp.
#include "BallotFile.h"
#include "Folders.h"
#include "Messages.h"
#include "Organiser.h"
#include "Tally.h"

#include <cstdint>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unordered_map>

namespace {

const char kUsage[] =
    "usage: vexomir-tally [--partial] [-o FILE] [--csv FILE] MASTER BALLOT...\n"
    "MASTER is the vote.txt that was sent out; a BALLOT is a returned file, or a folder\n"
    "whose files (and subfolders' files) are ballots.\n"
    "  -o, --output FILE  results in the demoparty tradition (default results.txt; - for stdout)\n"
    "  --csv FILE         also the results as CSV (category, rank, entry, points, votes, average)\n"
    "  --partial          count the matching entries of a ballot with problems, not none\n";
constexpr int kShownProblems = 10;

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "vexomir-tally: %s\n%s", problem.c_str(), kUsage);
    return kExitFailed;
}

struct FileId {
    dev_t device;
    ino_t inode;
    bool operator<(const FileId& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

bool IdOf(const std::string& path, FileId& id)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

std::uint64_t Fingerprint(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Files of a folder and its subfolders, each folder's names in byte order.
void CollectFiles(const std::string& folder, std::vector<std::string>& files, Messages& messages)
{
    std::vector<std::string> names;
    std::string error;
    if (!ListFolder(folder, names, error)) {
        messages.Error(folder, "cannot list: " + error);
        return;
    }
    for (const std::string& name : names) {
        std::string path = JoinPath(folder, name);
        PathKind kind = KindOf(path);
        if (kind == PathKind::Folder)
            CollectFiles(path, files, messages);
        else if (kind == PathKind::File)
            files.push_back(path);
    }
}

bool WriteOutput(const std::string& path, const std::string& text, Messages& messages)
{
    if (path == "-")
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    std::string error;
    if (WriteFileAtomically(path, text, 0644, error))
        return true;
    messages.Error(path, "cannot write: " + error);
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string output = "results.txt", csv;
    bool inPart = false, optionsEnd = false;
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--partial") {
            inPart = true;
        } else if (arg == "-o" || arg == "--output" || arg == "--csv") {
            if (++i == argc)
                return Usage(arg + " needs a file");
            (arg == "--csv" ? csv : output) = argv[i];
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else {
            return Usage("unknown option " + arg);
        }
    }
    if (operands.size() < 2)
        return Usage(operands.empty() ? "no master ballot given" : "no returned ballot given");

    Messages messages;
    const std::string& masterPath = operands[0];
    std::string bytes, error;
    if (!ReadWholeFile(masterPath, bytes, error)) {
        messages.Error(masterPath, "cannot read: " + error);
        return kExitFailed;
    }
    auto master = std::make_unique<VoteSheet>(masterPath.c_str());
    Tally tally;
    if (!tally.SetMaster(*master, error)) {
        messages.Error(masterPath, error);
        return kExitFailed;
    }
    int masterVotes = 0;
    for (int c = 0; c < master->GetCategoryCount(); ++c)
        for (int e = 0; e < master->GetEntryCount(c); ++e)
            masterVotes += master->GetScore(c, e) > 0;
    if (masterVotes > 0)
        messages.Warning(masterPath, "holds votes: is it the ballot that was sent out?");
    master.reset();

    // Every ballot file, and what must never be written over.
    std::vector<std::string> ballots;
    std::set<FileId> inputs;
    FileId masterId{}, id{};
    bool haveMasterId = IdOf(masterPath, masterId);
    if (haveMasterId)
        inputs.insert(masterId);
    for (size_t i = 1; i < operands.size(); ++i) {
        const std::string& operand = operands[i];
        PathKind kind = KindOf(operand);
        if (kind == PathKind::Missing || kind == PathKind::Other) {
            messages.Error(operand, kind == PathKind::Missing ? "no such file or folder"
                                                              : "not a file or folder");
            return kExitFailed;
        }
        size_t before = ballots.size();
        if (kind == PathKind::Folder)
            CollectFiles(operand, ballots, messages);
        else
            ballots.push_back(operand);
        if (ballots.size() == before)
            messages.Warning(operand, "holds no files");
    }
    for (const std::string& ballot : ballots)
        if (IdOf(ballot, id))
            inputs.insert(id);
    for (const std::string& path : {output, csv})
        if (!path.empty() && path != "-" && IdOf(path, id) && inputs.count(id)) {
            messages.Error(path, "is one of the ballots given: not written over");
            return kExitFailed;
        }

    TallySummary summary;
    std::unordered_map<std::uint64_t, std::vector<size_t>> seen;
    std::vector<BallotProblem> problems;
    for (size_t b = 0; b < ballots.size(); ++b) {
        const std::string& path = ballots[b];
        if (haveMasterId && IdOf(path, id) && !(id < masterId) && !(masterId < id)) {
            messages.Warning(path, "is the ballot sent out: left out");
            continue;
        }
        if (!ReadWholeFile(path, bytes, error)) {
            messages.Error(path, "cannot read: " + error + ": left out of the count");
            ++summary.rejected;
            continue;
        }
        std::vector<size_t>& same = seen[Fingerprint(bytes)];
        std::string earlier;
        const std::string* original = nullptr;
        for (size_t other : same)
            if (ReadWholeFile(ballots[other], earlier, error) && earlier == bytes) {
                original = &ballots[other];
                break;
            }
        if (original) {
            messages.Warning(path, "same bytes as " + *original + ": counted once");
            ++summary.duplicates;
            continue;
        }
        same.push_back(b);

        VoteSheet sheet(path.c_str());
        Tally::Outcome outcome = tally.Add(bytes, sheet, inPart, problems);
        for (size_t p = 0; p < problems.size() && p < kShownProblems; ++p) {
            if (problems[p].line > 0)
                messages.Error(path, problems[p].line, problems[p].text);
            else
                messages.Error(path, problems[p].text);
        }
        if (problems.size() > kShownProblems)
            messages.Error(path, std::to_string(problems.size() - kShownProblems) +
                                     " more problems");
        if (outcome == Tally::Outcome::Rejected) {
            messages.Error(path, "left out of the count");
            ++summary.rejected;
        } else {
            ++summary.counted;
            if (outcome == Tally::Outcome::CountedInPart) {
                messages.Error(path, "counted in part: only its matching entries");
                ++summary.inPart;
            }
        }
    }

    std::string text = ResultsText(tally.GetResults(), summary);
    if (!WriteOutput(output, text, messages))
        return kExitFailed;
    if (!csv.empty() && !WriteOutput(csv, ResultsCsv(tally.GetResults()), messages))
        return kExitFailed;
    if (output != "-") {
        std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
        std::printf("%s: %s", Printable(output).c_str(), last.c_str());
    }
    return summary.rejected > 0 || summary.inPart > 0 ? kExitProblems : kExitOk;
}
