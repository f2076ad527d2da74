// `vexomir-ballot check DIR`: reads DIR/vote.txt as the program does and shows, entry by entry,
// what voters will get: each module's type, length and title, or why it will not play.
#include "AtomicFile.h"
#include "BallotCommands.h"
#include "FolderCheck.h"
#include "FolderLevels.h"
#include "Folders.h"
#include "Messages.h"
#include "ModuleProbe.h"
#include "VoteFile.h"
#include "VoteSheet.h"

#include <memory>
#include <set>

namespace {

// Modules and category folders that are in DIR but not on the ballot: voters never hear them.
// On a voter's returned ballot, a module it lacks is an entry the tally cannot find there.
void ReportLeftOut(
    const std::string& dir, const VoteSheet& sheet, const std::string& returned, Messages& messages)
{
    // Category names are gathered in a set first, so each folder found in DIR needs a single
    // lookup.
    std::set<std::string> onBallot;
    for (int c = 0; c < sheet.GetCategoryCount(); ++c) onBallot.insert(sheet.GetCategoryName(c));
    std::vector<std::string> names;
    std::string error;
    if (!ListFolder(dir, names, error)) return;
    for (const std::string& name : names) {
        std::string folder = JoinPath(dir, name);
        // Plain files in DIR, such as vote.txt itself, are passed over; this part is about folders
        // alone.
        if (KindOf(folder) == PathKind::Folder && !onBallot.count(name))
            messages.Warning(folder, "folder is not a category on the ballot");
    }
    // The loop uses a data member of the returned result directly, which keeps a temporary result
    // alive until the loop ends. A function returning a reference into it would not do so in older
    // C++.
    for (const std::string& module : CompareWithFolders(sheet, dir).unlisted) {
        // The same gap weighs differently: in DIR/vote.txt it may be intended and is a warning, in
        // a returned ballot it is an error and so changes the exit status.
        if (returned.empty())
            messages.Warning(JoinPath(dir, module), "not on the ballot: voters will not hear it");
        else
            messages.Error(returned,
                "lacks the entry " + Quoted(module) + ": the tally leaves this ballot out");
    }
}

}  // namespace

// Lists the entries first, then adds the reports on what was left out, on loudness and on the
// playing order, and ends with the totals. A problem with one entry is noted in messages and the
// listing goes on, so one run shows them together; only an unreadable ballot or one without
// categories stops it early.
int RunCheck(const std::string& dir, double maxSeconds, const std::string& ballot)
{
    Messages messages;
    // A returned ballot replaces just the file that is read. The modules are still looked up under
    // DIR.
    std::string votePath = ballot.empty() ? JoinPath(dir, voteFileName) : ballot, bytes, error;
    if (!ReadWholeFile(votePath, bytes, error)) {
        messages.Error(votePath, "cannot read: " + error);
        return exitFailed;
    }
    auto sheet = VoteSheet::FromBytes(votePath.c_str(), bytes);
    if (sheet->GetCategoryCount() == 0) {
        messages.Error(votePath, "holds no category: not a ballot");
        return exitProblems;
    }

    // Each entry is counted once more in exactly one of loading, missing and failing, so those
    // three add up to entries. A new way to fail needs its own count and a continue to keep that
    // so.
    int entries = 0, loading = 0, missing = 0, failing = 0, votes = 0;
    for (int c = 0; c < sheet->GetCategoryCount(); ++c) {
        std::string category = sheet->GetCategoryName(c);
        std::string folder = JoinPath(dir, category);
        int count = sheet->GetEntryCount(c);
        std::printf(
            "%s (%d %s)\n", Printable(category).c_str(), count, count == 1 ? "entry" : "entries");
        if (count == 0)
            messages.Warning(votePath, "category " + Quoted(category) + " has no entries");
        for (int e = 0; e < count; ++e) {
            std::string name = sheet->GetEntryName(c, e);
            std::string path = JoinPath(folder, name);
            ++entries;
            // The comparison adds 1 or 0, so this counts entries that have a score and not the
            // points given.
            votes += sheet->GetScore(c, e) > 0;
            // No continue here: the file may still be there and load, so the entry is looked at
            // and counted like the others.
            if (name.size() > longestEntryName)
                messages.Error(path,
                    "name is longer than " + std::to_string(longestEntryName)
                        + " bytes, more than the ballot holds");
            // The kind is settled before the module is opened, so that a folder or a FIFO under an
            // entry's name is never handed to ProbeModule.
            PathKind kind = KindOf(path);
            if (kind == PathKind::Missing) {
                ++missing;
                std::printf("  %s  missing\n", PadRight(Printable(name), longestEntryName).c_str());
                messages.Error(path, "missing");
                continue;
            }
            if (kind != PathKind::File) {
                ++failing;
                std::printf(
                    "  %s  not a file\n", PadRight(Printable(name), longestEntryName).c_str());
                messages.Error(path, "not a regular file");
                continue;
            }
            ModuleInfo module = ProbeModule(path);
            // Both failures count alike and differ only in the message: a file that could not be
            // read gets "cannot read: " before the reason, a module that was refused gives its
            // reason alone.
            if (module.status != ModuleInfo::Loads) {
                ++failing;
                std::printf(
                    "  %s  does not load\n", PadRight(Printable(name), longestEntryName).c_str());
                messages.Error(path,
                    module.status == ModuleInfo::Unreadable ? "cannot read: " + module.problem
                                                            : module.problem);
                continue;
            }
            ++loading;
            std::printf("  %s  %-4s %6s  \"%s\"\n",
                PadRight(Printable(name), longestEntryName).c_str(), Printable(module.type).c_str(),
                FormatLength(module.seconds).c_str(), Printable(module.title).c_str());
        }
    }
    // Reached when there are categories but each of them is empty; a ballot without categories has
    // already returned above.
    if (entries == 0) messages.Error(votePath, "holds no entries: nothing to vote on");
    // A returned ballot is meant to hold votes, so they are worth a warning only in the copy that
    // goes out to voters.
    if (votes > 0 && ballot.empty())
        messages.Warning(votePath,
            "already holds " + std::to_string(votes) + (votes == 1 ? " vote" : " votes")
                + ", which every voter would get");
    ReportLeftOut(dir, *sheet, ballot, messages);
    ReportLevels(dir, *sheet, maxSeconds, messages);
    FolderOrder order;
    std::string orderError;
    if (!ReadFolderOrder(dir, order, orderError))
        messages.Error(
            JoinPath(dir, shuffleFileName), orderError + ": the program plays the ballot's order");
    std::printf(order == FolderOrder::Shuffled
            ? "Order: each voter's own, drawn at the program's first start (shuffle.txt)\n"
            : "Order: the ballot's, the same for every voter\n");
    // The words follow the counts, as in "12 entries: 10 load, 1 missing, 1 does not load".
    std::printf("%d %s: %d %s, %d missing, %d %s not load\n", entries,
        entries == 1 ? "entry" : "entries", loading, loading == 1 ? "loads" : "load", missing,
        failing, failing == 1 ? "does" : "do");
    // Warnings alone leave the status at exitOk.
    return messages.errors > 0 ? exitProblems : exitOk;
}
