// The count: every output checked, the master read, the ballots found, read, chosen and
// counted, then the outputs written. Start at RunTally.
#include "Count.h"

#include "AtomicFile.h"
#include "BallotSources.h"
#include "EntryNames.h"
#include "ExitStatus.h"
#include "Folders.h"
#include "LevelsFile.h"
#include "MailBallots.h"
#include "Messages.h"
#include "Receipts.h"
#include "RegularFile.h"
#include "Release.h"
#include "Tally.h"
#include "Voters.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>
#include <unordered_map>

namespace {

constexpr size_t shownProblems = 10;
// A ballot sent out is a few kilobytes; what is far larger (a device, say) is no ballot.
constexpr size_t largestBallot = 16 << 20;

// One output file: checked, every one of them, before any is written.
struct Output {
    const char* option;
    std::string path;
    std::string text;
};

// Results, CSV and report files that an earlier run wrote: these may be written over even
// when they lie among the ballots, and are never read as ballots.
bool IsOwnOutput(const std::string& bytes)
{
    if (bytes.rfind("category,rank,entry,", 0) == 0 || bytes.rfind("source,voter,date,", 0) == 0
        || IsReleasePage(bytes))
        return true;
    size_t lastLine = bytes.rfind('\n', bytes.size() >= 2 ? bytes.size() - 2 : 0);
    std::string last = bytes.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    size_t digits = last.find_first_not_of("0123456789");
    return digits > 0 && digits != std::string::npos
        && (last.compare(digits, 16, " ballots counted") == 0
            || last.compare(digits, 15, " ballot counted") == 0);
}

// The hash of VotesKey(bytes), without making the key.
std::uint64_t VotesHash(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    return hash;
}

// Plain ballots with the same votes as an earlier one; only the hashes are kept, and a match
// is read again to be sure.
class SameVotes {
public:
    const std::string* Earlier(const std::string& path, const std::string& bytes)
    {
        std::vector<std::string>& same = seen_[VotesHash(bytes)];
        std::string key, earlier, error;
        for (const std::string& other : same) {
            if (key.empty()) key = VotesKey(bytes);
            if (ReadWholeFile(other, earlier, error) && VotesKey(earlier) == key) return &other;
        }
        same.push_back(path);
        return nullptr;
    }

private:
    std::unordered_map<std::uint64_t, std::vector<std::string>> seen_;
};

// Every file found as rows: each plain ballot, each mail message with the ballot it carries
// (all mail is read first, so that each voter's ballots can be weighed), and what failed. Mail
// is read from the file one message at a time, keeping only what may be a ballot.
std::vector<BallotRow> ReadBallots(
    const BallotSources& sources, const Tally& tally, size_t largest, Messages& messages)
{
    std::vector<BallotRow> rows;
    for (const SourceFailure& failure : sources.failures)
        rows.push_back(FailedRow(failure.path, failure.reason));
    auto mayBeBallot = [&](std::string_view bytes) {
        bool wasUtf16 = false;
        return tally.Recognises(*VoteSheet::FromBytes("", BallotBytes(bytes, wasUtf16)));
    };
    auto take = [&](MailMessage& message) { rows.push_back(MailRow(message, tally)); };
    std::string head;
    for (const SourceFile& file : sources.files) {
        // Opened once: its first bytes tell what it is, and mail is then read from it.
        struct stat info;
        int fd = OpenRegularFile(file.path.c_str(), info);
        ssize_t got = -1;
        if (fd >= 0) {
            head.resize(65536);
            while ((got = pread(fd, head.data(), head.size(), 0)) < 0 && errno == EINTR) { }
        }
        if (got < 0) {
            std::string error = OpenFileError(errno);
            if (fd >= 0) close(fd);
            messages.Error(file.path, "cannot read: " + error + ": left out of the count");
            rows.push_back(FailedRow(file.path, "cannot read: " + error));
            continue;
        }
        head.resize(static_cast<size_t>(got));
        MailKind kind = head.empty() ? MailKind::None : MailKindOf(head);
        if (kind == MailKind::None) close(fd);
        if (head.empty()) {
            messages.Warning(file.path, "empty: holds no ballot and no mail");
            continue;
        }
        if (kind == MailKind::None) {
            rows.push_back(PlainRow(file.path));
            continue;
        }
        int count = 0;
        ReadMail(fd, file.path, kind, mayBeBallot, largest, take, count);
        if (count == 0 && kind == MailKind::Mbox) {
            messages.Warning(file.path, "an empty mailbox: holds no message");
        } else if (count == 0) {
            messages.Error(file.path, "holds no mail message: left out");
            rows.push_back(FailedRow(file.path, "holds no mail message"));
        }
    }
    return rows;
}

void ShowProblems(
    const std::string& where, const std::vector<BallotProblem>& problems, Messages& messages)
{
    for (size_t p = 0; p < problems.size() && p < shownProblems; ++p) {
        if (problems[p].line > 0)
            messages.Error(where, problems[p].line, problems[p].text);
        else
            messages.Error(where, problems[p].text);
    }
    if (problems.size() > shownProblems)
        messages.Error(where, std::to_string(problems.size() - shownProblems) + " more problems");
}

// Every mailed ballot is checked before the voters' ballots are weighed, so that a broken one
// never replaces a voter's good one: the latest ballot that counts, counts.
void CheckMailedBallots(std::vector<BallotRow>& rows, const Tally& tally, bool inPart,
    std::unordered_map<std::uint64_t, std::string>& mailed, Messages& messages)
{
    std::vector<BallotProblem> problems;
    for (BallotRow& row : rows) {
        if (!row.isMail || row.status != BallotRow::Pending) continue;
        bool wasUtf16 = false;
        if (row.bytes.size() >= 2 && (row.bytes[0] == '\xFF' || row.bytes[0] == '\xFE'))
            row.bytes = BallotBytes(row.bytes, wasUtf16);
        if (wasUtf16)
            messages.Warning(
                Where(row), "its ballot is UTF-16 (Windows Notepad's \"Unicode\"): read as UTF-8");
        auto sheet = VoteSheet::FromBytes(row.source.c_str(), row.bytes);
        if (sheet->HadByteOrderMark())
            messages.Warning(Where(row),
                "its ballot starts with a UTF-8 byte-order mark (a Windows editor adds one): "
                "read without it");
        row.outcome = tally.Check(row.bytes, *sheet, inPart, problems, row.entries, row.votes);
        row.checked = true;
        ShowProblems(Where(row), problems, messages);
        if (!problems.empty()) row.reason = problems[0].text;
        if (row.outcome != Tally::Outcome::Rejected)
            mailed.emplace(VotesHash(row.bytes), Where(row));
        std::string{}.swap(row.bytes);
        if (row.outcome != Tally::Outcome::Rejected) continue;
        messages.Error(Where(row), "left out of the count");
        row.status = BallotRow::Rejected;
        row.reported = true;
        if (problems.empty()) row.reason = "not a ballot";
    }
}

int Scores(const std::vector<Tally::Vote>& votes)
{
    int given = 0;
    for (const Tally::Vote& vote : votes) given += vote.score > 0;
    return given;
}

// A ballot without a single vote that replaces one with votes is most likely a mistake.
void ReportBlankReplacements(const std::vector<BallotRow>& rows, Messages& messages)
{
    std::map<std::string, const BallotRow*> counting;
    for (const BallotRow& row : rows)
        if (row.isMail && row.status == BallotRow::Pending) counting[row.voter] = &row;
    for (const BallotRow& row : rows) {
        int given = Scores(row.votes);
        if (!row.isMail || row.status != BallotRow::Replaced || given == 0) continue;
        auto found = counting.find(row.voter);
        if (found == counting.end() || Scores(found->second->votes) > 0) continue;
        messages.Warning(Where(*found->second),
            "holds no vote at all, yet replaces the " + std::to_string(given)
                + (given == 1 ? " vote" : " votes") + " of " + row.source + ", sent "
                + row.dateText);
    }
}

// In the order found, every ballot that counts is checked and counted, and every other one is
// reported; each row gets its final status. Replaced ballots are one line in all unless
// `verbose`: each is in the report anyway. With `receipts`, each row keeps what was counted.
TallySummary CountBallots(std::vector<BallotRow>& rows, Tally& tally, bool inPart, bool verbose,
    bool receipts, const std::unordered_map<std::uint64_t, std::string>& mailed, Messages& messages)
{
    TallySummary summary;
    SameVotes sameVotes;
    std::vector<BallotProblem> problems;
    std::string error;
    for (BallotRow& row : rows) {
        if (row.status != BallotRow::Pending) {
            if (row.status != BallotRow::Replaced || verbose) ReportLeftOut(row, messages);
            switch (row.status) {
            case BallotRow::Replaced: ++summary.replaced; break;
            case BallotRow::Late: ++summary.late; break;
            case BallotRow::UnknownVoter: ++summary.unknownVoters; break;
            default: ++summary.rejected; break;
            }
            continue;
        }
        if (!row.isMail) {
            if (!ReadWholeFile(row.source, row.bytes, error)) {
                messages.Error(row.source, "cannot read: " + error + ": left out of the count");
                row.status = BallotRow::Rejected;
                row.reason = "cannot read: " + error;
                ++summary.rejected;
                continue;
            }
            bool wasUtf16 = false;
            row.bytes = BallotBytes(row.bytes, wasUtf16);
            if (wasUtf16)
                messages.Warning(
                    row.source, "UTF-16 (Windows Notepad's \"Unicode\"): read as UTF-8");
            if (auto same = mailed.find(VotesHash(row.bytes)); same != mailed.end())
                messages.Warning(row.source,
                    "the same ballot as the one mailed in " + same->second
                        + ": both counted; is it a saved copy of that mail's ballot?");
            else if (const std::string* earlier = sameVotes.Earlier(row.source, row.bytes))
                messages.Warning(row.source,
                    "the same votes as " + *earlier
                        + ": both counted, as identical votes are normal");
        }
        std::string where = Where(row);
        Tally::Outcome outcome = row.outcome;
        if (row.checked) {
            tally.Count(row.votes, receipts ? &row.counted : nullptr);  // problems shown before
            std::vector<Tally::Vote>{}.swap(row.votes);
        } else {
            auto sheet = VoteSheet::FromBytes(row.source.c_str(), row.bytes);
            if (sheet->HadByteOrderMark())
                messages.Warning(row.source,
                    "starts with a UTF-8 byte-order mark (a Windows editor "
                    "adds one): read without it");
            outcome = tally.Add(row.bytes, *sheet, inPart, problems, row.entries,
                receipts ? &row.counted : nullptr);
            std::string{}.swap(row.bytes);
            ShowProblems(where, problems, messages);
            if (!problems.empty()) row.reason = problems[0].text;
        }
        if (outcome == Tally::Outcome::Rejected) {
            messages.Error(where, "left out of the count");
            row.status = BallotRow::Rejected;
            ++summary.rejected;
            continue;
        }
        ++summary.counted;
        row.status = BallotRow::Counted;
        if (outcome == Tally::Outcome::CountedInPart) {
            messages.Error(where, "counted in part: only its matching entries");
            row.status = BallotRow::CountedInPart;
            ++summary.inPart;
        }
    }
    if (summary.replaced > 0 && !verbose)
        std::fprintf(stderr,
            "%lld %s replaced by a later one of the same voter (--verbose names %s)\n",
            summary.replaced, summary.replaced == 1 ? "ballot" : "ballots",
            summary.replaced == 1 ? "it" : "each");
    return summary;
}

}  // namespace

int RunTally(const TallyOptions& options, const std::string& masterPath,
    const std::vector<std::string>& ballots)
{
    // Looking up one voter writes nothing.
    std::vector<Output> outputs;
    if (options.voter.empty()) {
        outputs.push_back({"-o", options.output, ""});
        if (!options.csv.empty()) outputs.push_back({"--csv", options.csv, ""});
        if (!options.report.empty()) outputs.push_back({"--report", options.report, ""});
        if (!options.html.empty()) outputs.push_back({"--html", options.html, ""});
    }

    Messages messages;
    VoterList voters;
    if (!options.voters.empty()) {
        std::string error;
        std::vector<int> linesWithout;
        if (!ReadVoterList(options.voters, voters, linesWithout, error)) {
            messages.Error(options.voters, error);
            return exitFailed;
        }
        for (int line : linesWithout)
            messages.Warning(options.voters + ":" + std::to_string(line),
                "holds no address: no voter taken from it");
    }
    EntriesFile entries;
    if (!options.entries.empty() && !ReadEntriesFile(options.entries, entries, messages))
        return exitFailed;

    // Every output must be writable, and no two the same file, before anything is read or written.
    std::map<std::string, const char*> outputFiles;
    for (const Output& output : outputs) {
        if (output.path == "-") continue;  // given for one output at most (TallyMain.cpp)
        std::string error;
        if (IsDanglingLink(output.path)) {
            messages.Error(output.path,
                "a symbolic link to nothing: not written (the link would be replaced)");
            return exitFailed;
        }
        if (!CanReplaceFile(output.path, error)) {
            messages.Error(output.path, "cannot be written: " + error);
            return exitFailed;
        }
        std::string same = FileIdentity(output.path);
        auto [it, fresh] = outputFiles.emplace(same, output.option);
        if (!fresh) {
            messages.Error(output.path,
                std::string("given for both ") + it->second + " and " + output.option
                    + ": each output needs its own file");
            return exitFailed;
        }
    }

    // The master is read once, so that it may come from a pipe.
    std::string masterBytes, error;
    if (!ReadWholeFile(masterPath, masterBytes, error, true, largestBallot)) {
        messages.Error(masterPath, "cannot read: " + error);
        return exitFailed;
    }
    Tally tally;
    {
        auto master = VoteSheet::FromBytes(masterPath.c_str(), masterBytes);
        if (!tally.SetMaster(*master, error)) {
            messages.Error(masterPath, error);
            return exitFailed;
        }
        int masterVotes = 0;
        for (int c = 0; c < master->GetCategoryCount(); ++c)
            for (int e = 0; e < master->GetEntryCount(c); ++e)
                masterVotes += master->GetScore(c, e) > 0;
        if (masterVotes > 0)
            messages.Warning(masterPath, "holds votes: is it the ballot that was sent out?");
    }

    // No output may be an input: the master, the voter list or (below) a ballot.
    FileId masterId, outputId, inputId;
    bool haveMasterId = IdOf(masterPath, masterId);
    FileId votersId;
    bool haveVotersId = !options.voters.empty() && IdOf(options.voters, votersId);
    // The voting folder's levels.txt, when the ballots are searched for in that folder.
    size_t slash = masterPath.rfind('/');
    FileId levelsId;
    bool haveLevelsId = IdOf(
        JoinPath(slash == std::string::npos ? "" : masterPath.substr(0, slash), levelsFileName),
        levelsId);
    std::map<FileId, const Output*> outputIds;
    for (const Output& output : outputs)
        if (output.path != "-" && IdOf(output.path, outputId)) outputIds[outputId] = &output;
    for (const auto& [input, what] :
        {std::pair{masterPath, "the ballot sent out"}, {options.voters, "the voter list"}}) {
        auto output
            = input.empty() || !IdOf(input, inputId) ? outputIds.end() : outputIds.find(inputId);
        if (output == outputIds.end()) continue;
        messages.Error(output->second->path,
            std::string("given for ") + output->second->option + ", is " + what + ", " + input
                + ": not written over");
        return exitFailed;
    }
    auto skip = [&](const SourceFile& file) -> std::string {
        if (haveMasterId && file.id == masterId) return "is the ballot sent out: left out";
        if (haveVotersId && file.id == votersId) return "is the voter list: left out";
        if (haveLevelsId && file.id == levelsId) return "is the voting folder's levels: left out";
        auto output = outputIds.find(file.id);
        std::string bytes, ignored;
        if (output != outputIds.end() && ReadWholeFile(file.path, bytes, ignored)
            && IsOwnOutput(bytes))
            return std::string("is this run's output (") + output->second->option + "): skipped";
        return "";
    };
    BallotSources sources;
    if (!FindBallots(ballots, skip, sources, messages)) return exitFailed;
    for (const SourceFile& file : sources.files) {
        auto output = outputIds.find(file.id);
        if (output != outputIds.end()) {
            messages.Error(output->second->path,
                std::string("given for ") + output->second->option + ", is the ballot " + file.path
                    + ": not written over");
            return exitFailed;
        }
    }

    MailLibrary mailLibrary;
    // Larger than the master in UTF-16 with every mark "[10]": no ballot of this competition.
    const size_t largest = 8 * masterBytes.size() + 65536;
    std::vector<BallotRow> rows = ReadBallots(sources, tally, largest, messages);
    std::unordered_map<std::uint64_t, std::string> mailed;  // each mailed ballot, by its votes
    CheckMailedBallots(rows, tally, options.inPart, mailed, messages);
    ChooseBallots(rows, voters, options.voters, options.deadline ? &*options.deadline : nullptr,
        options.first);
    ReportBlankReplacements(rows, messages);

    bool receipts = !options.report.empty() || !options.voter.empty();
    TallySummary summary
        = CountBallots(rows, tally, options.inPart, options.verbose, receipts, mailed, messages);
    if (receipts) ExplainCounted(rows, options.first);
    if (!options.voter.empty()) {
        std::string receipt;
        if (!VoterReceipt(rows, tally.GetResults(), options.voter, receipt)) {
            messages.Error(options.voter, "no ballot from this voter among those given");
            return exitProblems;
        }
        std::fputs(receipt.c_str(), stdout);
        return exitOk;
    }

    // Entries are named by their modules beside the master, when it is a file in its folder.
    ReleaseInfo release;
    std::string moduleFolder;
    if (KindOf(masterPath) == PathKind::File) {
        moduleFolder = slash == masterPath.npos ? "." : masterPath.substr(0, slash + 1);
    }
    release.labels
        = EntryLabels(tally.GetResults(), entries, options.entries, moduleFolder, messages);
    release.competition = options.competition;
    release.deadline = options.deadlineText;
    release.voters = summary.counted;
    release.rule = options.rule;
    release.crlf = options.crlf;

    outputs[0].text = ReleaseText(tally.GetResults(), release, summary);
    for (Output& output : outputs) {
        if (output.option == std::string("--csv"))
            output.text = ResultsCsv(tally.GetResults(), options.rule);
        else if (output.option == std::string("--report"))
            output.text = ReportCsv(rows, tally.GetResults());
        else if (output.option == std::string("--html"))
            output.text = ReleasePage(tally.GetResults(), release);
        if (output.path == "-") {
            std::fwrite(output.text.data(), 1, output.text.size(), stdout);
            continue;
        }
        if (!ReplaceFile(output.path, output.text, error)) {
            messages.Error(output.path, "cannot write: " + error);
            return exitFailed;
        }
    }
    if (options.output != "-")
        std::printf("%s: %s", Printable(options.output).c_str(), SummaryLine(summary).c_str());
    if (options.deadline)
        std::fprintf(options.output != "-" ? stdout : stderr, "deadline: %s\n",
            DeadlineText(*options.deadline, options.deadlineZone).c_str());
    return summary.rejected > 0 || summary.inPart > 0 ? exitProblems : exitOk;
}
