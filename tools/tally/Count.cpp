// The count, one phase after another: the lists and the master read, every output checked,
// the ballots found and read into rows, each row's ballot checked, the rows that count chosen
// and counted, then the outputs written. Start at RunTally.
#include "Count.h"

#include "AtomicFile.h"
#include "BallotRow.h"
#include "BallotSources.h"
#include "Confirmations.h"
#include "EntryNames.h"
#include "ExitStatus.h"
#include "Folders.h"
#include "LevelsFile.h"
#include "MailBallots.h"
#include "Messages.h"
#include "OrderEffect.h"
#include "Receipts.h"
#include "RegularFile.h"
#include "Release.h"
#include "Tally.h"
#include "VoteKeys.h"
#include "Voters.h"
#include "Windows1252.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

// clang-format off
const OutputOption outputOptions[outputCount] = {
    {"output", 'o', "results in the demoparty tradition (default results.txt; - for stdout)"},
    {"csv", 0, "also the results as CSV (category, rank, entry, points, votes, average)"},
    {"report", 0, "a CSV row for every ballot: source, voter, date, status, reason\n"
                  "(for a counted one why it counts), and its score for each entry"},
    {"order-effect", 0, "the order effect as CSV: per category the mean score by the position\n"
                        "heard in, and the slope per position with its 95 % interval"},
    {"html", 0, "also the prize-giving page: one HTML file, nothing else needed"},
};
// clang-format on

std::string OptionName(Output output)
{
    const OutputOption& option = outputOptions[static_cast<size_t>(output)];
    return option.letter ? std::string("-") + option.letter : std::string("--") + option.name;
}

namespace {

constexpr size_t shownProblems = 10;
// A ballot sent out is a few kilobytes; what is far larger (a device, say) is no ballot.
constexpr size_t largestBallot = 16 << 20;

// One output file: checked, every one of them, before any is written.
struct OutputFile {
    Output what;
    std::string option;  // as given, for messages
    std::string path;
    std::string text;
};

// Results, CSV and report files that an earlier run wrote: these may be written over even
// when they lie among the ballots, and are never read as ballots.
bool IsOwnOutput(const std::string& bytes)
{
    if (bytes.rfind(resultsCsvHeader, 0) == 0 || bytes.rfind(reportCsvHeader, 0) == 0
        || bytes.rfind(orderEffectHeader, 0) == 0 || IsReleasePage(bytes))
        return true;
    size_t lastLine = bytes.rfind('\n', bytes.size() >= 2 ? bytes.size() - 2 : 0);
    return IsSummaryLine(
        std::string_view(bytes).substr(lastLine == std::string::npos ? 0 : lastLine + 1));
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

// Whether the first line of a file (after a byte-order mark, in UTF-8 or UTF-16) is a
// category header, where every ballot starts; and whether it holds one anywhere.
bool StartsAsBallot(const std::string& head)
{
    bool wasUtf16 = false;
    std::string text = BallotBytes(head.substr(0, 4096), wasUtf16);
    auto sheet = VoteSheet::FromBytes("", text.substr(0, text.find('\n')));
    return sheet->GetCategoryCount() > 0 && sheet->GetCategoryLine(0) == 1;
}

bool HoldsBallot(const std::string& head)
{
    bool wasUtf16 = false;
    return VoteSheet::FromBytes("", BallotBytes(head, wasUtf16))->GetCategoryCount() > 0;
}

// Every file found as rows: each plain ballot, each mail message with the ballot it carries
// (all mail is read first, so that each voter's ballots can be weighed), and what failed. Mail
// is read from the file one message at a time, keeping only what may be a ballot.
std::vector<BallotRow> ReadBallots(const BallotSources& sources, const Tally& tally,
    MailReading& reading, const MailRules& rules, Messages& messages)
{
    std::vector<BallotRow> rows;
    for (const SourceFailure& failure : sources.failures)
        rows.push_back(FailedRow(failure.path, failure.reason));
    reading.mayBeBallot = [&](std::string_view bytes) {
        bool wasUtf16 = false;
        if (tally.Recognises(*VoteSheet::FromBytes("", BallotBytes(bytes, wasUtf16)))) return true;
        // A mail's text in UTF-8 may hold a ballot whose names are Windows-1252 bytes.
        return IsUtf8BeyondAscii(bytes)
            && tally.Recognises(*VoteSheet::FromBytes("", Utf8ToWindows1252(bytes)));
    };
    auto take = [&](MailMessage& message) {
        rows.push_back(MailRow(message, tally, rules));
        if (!rows.back().notice.empty()) messages.Warning(Where(rows.back()), rows.back().notice);
    };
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
        if (head.empty()) {
            close(fd);
            messages.Warning(file.path, "empty: holds no ballot and no mail");
            continue;
        }
        // A file of a mailbox is mail; any other is a ballot only when it starts as one.
        MailKind kind = MailKindOf(head);
        if (file.inMailbox && kind == MailKind::None) kind = MailKind::Message;
        if (!file.inMailbox && (kind == MailKind::None || StartsAsBallot(head))) {
            close(fd);
            rows.push_back(PlainRow(file.path));
            if (rules.keys) {
                rows.back().status = BallotRow::Rejected;
                rows.back().reason = "a ballot file carries no vote key (mail does)";
            } else if (!StartsAsBallot(head) && HoldsBallot(head)) {
                rows.back().status = BallotRow::Rejected;
                rows.back().reason = "not a ballot: a ballot starts with its first category's "
                                     "header, and this is no mail message either";
            }
            continue;
        }
        int count = 0;
        ReadMail(fd, file.path, kind, reading, take, count);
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

// One row's ballot checked against the master: what it would add is kept in the row, its
// bytes are dropped, and a rejected one is reported and leaves the count.
void CheckRow(BallotRow& row, const Tally& tally, bool partialCounts, Messages& messages)
{
    std::string where = Where(row);
    bool wasUtf16 = false;
    row.bytes = BallotBytes(row.bytes, wasUtf16);
    if (wasUtf16)
        messages.Warning(where,
            row.isMail ? "its ballot is UTF-16 (Windows Notepad's \"Unicode\"): read as UTF-8"
                       : "UTF-16 (Windows Notepad's \"Unicode\"): read as UTF-8");
    auto sheet = VoteSheet::FromBytes(row.source.c_str(), row.bytes);
    if (sheet->HadByteOrderMark())
        messages.Warning(where,
            std::string(row.isMail ? "its ballot starts" : "starts")
                + " with a UTF-8 byte-order mark (a Windows editor adds one): read without it");
    std::vector<BallotProblem> problems;
    row.outcome = tally.Check(row.bytes, *sheet, partialCounts, problems, row.scores);
    row.entries = static_cast<int>(
        std::count_if(row.scores.begin(), row.scores.end(), [](signed char s) { return s >= 0; }));
    std::string{}.swap(row.bytes);
    ShowProblems(where, problems, messages);
    if (!problems.empty()) row.reason = problems[0].text;
    if (row.outcome != Tally::Outcome::Rejected) return;
    messages.Error(where, "left out of the count");
    row.status = BallotRow::Rejected;
    row.reported = true;
    if (problems.empty()) row.reason = "not a ballot";
}

// Every ballot is checked before the voters' ballots are weighed, so that a broken one never
// replaces a voter's good one: the latest ballot that counts, counts. Mail comes first, so
// that a plain file with the votes of a mailed ballot can be told.
void CheckBallots(
    std::vector<BallotRow>& rows, const Tally& tally, bool partialCounts, Messages& messages)
{
    std::unordered_map<std::uint64_t, std::string> mailed;  // each mailed ballot, by its votes
    for (BallotRow& row : rows) {
        if (!row.isMail || row.status != BallotRow::Pending) continue;
        bool wasUtf16 = false;
        std::uint64_t votes = VotesHash(BallotBytes(row.bytes, wasUtf16));
        CheckRow(row, tally, partialCounts, messages);
        if (row.outcome != Tally::Outcome::Rejected) mailed.emplace(votes, Where(row));
    }
    SameVotes sameVotes;
    std::string error;
    for (BallotRow& row : rows) {
        if (row.isMail || row.status != BallotRow::Pending) continue;
        if (!ReadWholeFile(row.source, row.bytes, error)) {
            messages.Error(row.source, "cannot read: " + error + ": left out of the count");
            row.status = BallotRow::Rejected;
            row.reason = "cannot read: " + error;
            row.reported = true;
            continue;
        }
        bool wasUtf16 = false;
        std::string bytes = BallotBytes(row.bytes, wasUtf16);
        if (auto same = mailed.find(VotesHash(bytes)); same != mailed.end())
            messages.Warning(row.source,
                "the same ballot as the one mailed in " + same->second
                    + ": both counted; is it a saved copy of that mail's ballot?");
        else if (const std::string* earlier = sameVotes.Earlier(row.source, bytes))
            messages.Warning(row.source,
                "the same votes as " + *earlier + ": both counted, as identical votes are normal");
        CheckRow(row, tally, partialCounts, messages);
    }
}

int Given(const Tally::Scores& scores)
{
    return static_cast<int>(
        std::count_if(scores.begin(), scores.end(), [](signed char s) { return s > 0; }));
}

// A ballot without a single vote that replaces one with votes is most likely a mistake.
void ReportBlankReplacements(const std::vector<BallotRow>& rows, Messages& messages)
{
    std::map<std::string, const BallotRow*> counting;
    for (const BallotRow& row : rows)
        if (row.isMail && row.status == BallotRow::Pending) counting[CountsFor(row)] = &row;
    for (const BallotRow& row : rows) {
        int given = Given(row.scores);
        if (!row.isMail || row.status != BallotRow::Replaced || given == 0) continue;
        auto found = counting.find(CountsFor(row));
        if (found == counting.end() || Given(found->second->scores) > 0) continue;
        messages.Warning(Where(*found->second),
            "holds no vote at all, yet replaces the " + std::to_string(given)
                + (given == 1 ? " vote" : " votes") + " of " + row.source + ", " + row.dateWord
                + " " + row.dateText);
    }
}

// The message for a ballot that the rules left out, unless said already.
void ReportLeftOut(const BallotRow& row, Messages& messages)
{
    if (row.reported) return;
    if (row.status == BallotRow::Rejected)
        messages.Error(Where(row), row.reason + ": left out");
    else
        messages.Warning(
            Where(row), row.reason + (row.status == BallotRow::Replaced ? "" : ": left out"));
}

// In the order found, every ballot that counts is added, and every other one is reported;
// each row gets its final status. Replaced ballots are one line in all unless `verbose`: each
// is in the report anyway. Without `receipts` a row's scores are dropped once added.
TallySummary CountBallots(
    std::vector<BallotRow>& rows, Tally& tally, bool verbose, bool receipts, Messages& messages)
{
    TallySummary summary;
    for (BallotRow& row : rows) {
        if (row.status != BallotRow::Pending) {
            if (row.status != BallotRow::Replaced || verbose) ReportLeftOut(row, messages);
            switch (row.status) {
            case BallotRow::Replaced: ++summary.replaced; break;
            case BallotRow::Late: ++summary.late; break;
            case BallotRow::UnknownVoter: ++summary.unknownVoters; break;
            default: ++summary.rejected; break;
            }
            Tally::Scores{}.swap(row.scores);  // nothing of it was counted
            row.entries = 0;
            continue;
        }
        tally.Add(row.scores);
        if (!receipts) Tally::Scores{}.swap(row.scores);
        ++summary.counted;
        row.status = BallotRow::Counted;
        if (row.outcome == Tally::Outcome::CountedInPart) {
            messages.Error(Where(row), "counted in part: only its matching entries");
            row.status = BallotRow::CountedInPart;
            ++summary.countedInPart;
        }
    }
    if (summary.replaced > 0 && !verbose)
        std::fprintf(stderr,
            "%lld %s replaced by a later one of the same voter (--verbose names %s)\n",
            summary.replaced, summary.replaced == 1 ? "ballot" : "ballots",
            summary.replaced == 1 ? "it" : "each");
    return summary;
}

// What the count reads beside the ballots: the voter list, the vote keys and the entries file.
bool ReadLists(const TallyOptions& options, VoterList& voters, std::set<std::string>& keys,
    EntriesFile& entries, Messages& messages)
{
    std::string error;
    if (!options.keys.empty() && !ReadKeys(options.keys, keys, error)) {
        messages.Error(options.keys, error);
        return false;
    }
    if (!options.voters.empty()) {
        std::vector<int> linesWithout;
        if (!ReadVoterList(options.voters, voters, linesWithout, error)) {
            messages.Error(options.voters, error);
            return false;
        }
        for (int line : linesWithout)
            messages.Warning(options.voters + ":" + std::to_string(line),
                "holds no address: no voter taken from it");
    }
    return options.entries.empty() || ReadEntriesFile(options.entries, entries, messages);
}

// Every output must be writable, and no two the same file, before anything is read or written.
// Looking up one voter writes nothing.
bool CheckOutputs(const TallyOptions& options, std::vector<OutputFile>& outputs, Messages& messages)
{
    if (!options.voter.empty()) return true;
    std::string error;
    if (!options.confirmations.empty() && !CanWriteConfirmations(options.confirmations, error)) {
        messages.Error(options.confirmations, error);
        return false;
    }
    for (size_t o = 0; o < outputCount; ++o) {
        Output what = static_cast<Output>(o);
        if (!options.Path(what).empty())
            outputs.push_back({what, OptionName(what), options.Path(what), ""});
    }
    std::map<std::string, const OutputFile*> outputFiles;
    for (const OutputFile& output : outputs) {
        if (output.path == "-") continue;  // given for one output at most (TallyMain.cpp)
        if (IsDanglingLink(output.path)) {
            messages.Error(output.path,
                "a symbolic link to nothing: not written (the link would be replaced)");
            return false;
        }
        if (!CanReplaceFile(output.path, error)) {
            messages.Error(output.path, "cannot be written: " + error);
            return false;
        }
        // Written through, a link would overwrite whatever it leads to.
        if (struct stat link; lstat(output.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            messages.Error(
                output.path, "is a symbolic link: not written through it (name the file itself)");
            return false;
        }
        auto [it, fresh] = outputFiles.emplace(FileIdentity(output.path), &output);
        if (!fresh) {
            messages.Error(output.path,
                "given for both " + it->second->option + " and " + output.option
                    + ": each output needs its own file");
            return false;
        }
    }
    return true;
}

// The master is read once, so that it may come from a pipe.
bool ReadMaster(
    const std::string& masterPath, Tally& tally, std::string& masterBytes, Messages& messages)
{
    std::string error;
    if (!ReadWholeFile(masterPath, masterBytes, error, true, largestBallot)) {
        messages.Error(masterPath, "cannot read: " + error);
        return false;
    }
    auto master = VoteSheet::FromBytes(masterPath.c_str(), masterBytes);
    if (!tally.SetMaster(*master, error)) {
        messages.Error(masterPath, error);
        return false;
    }
    int masterVotes = 0;
    for (int c = 0; c < master->GetCategoryCount(); ++c)
        for (int e = 0; e < master->GetEntryCount(c); ++e)
            masterVotes += master->GetScore(c, e) > 0;
    if (masterVotes > 0)
        messages.Warning(masterPath, "holds votes: is it the ballot that was sent out?");
    return true;
}

// The folder the master lies in, with its '/', for what lies beside it; "" for the current one.
std::string MasterFolder(const std::string& masterPath)
{
    size_t slash = masterPath.rfind('/');
    return slash == std::string::npos ? "" : masterPath.substr(0, slash + 1);
}

// The ballot files, with every input that is no ballot left out; no output may be an input:
// the master, the voter list or a ballot.
bool FindSources(const TallyOptions& options, bool confirm, const std::string& masterPath,
    const std::vector<std::string>& ballots, const std::vector<OutputFile>& outputs,
    BallotSources& sources, Messages& messages)
{
    FileId masterId, outputId, inputId, votersId, keysId, levelsId, shuffleId;
    bool haveMasterId = IdOf(masterPath, masterId);
    bool haveVotersId = !options.voters.empty() && IdOf(options.voters, votersId);
    bool haveKeysId = !options.keys.empty() && IdOf(options.keys, keysId);
    // The voting folder's levels.txt, when the ballots are searched for in that folder.
    bool haveLevelsId = IdOf(JoinPath(MasterFolder(masterPath), levelsFileName), levelsId);
    bool haveShuffleId = IdOf(JoinPath(MasterFolder(masterPath), shuffleFileName), shuffleId);
    std::map<FileId, const OutputFile*> outputIds;
    for (const OutputFile& output : outputs)
        if (output.path != "-" && IdOf(output.path, outputId)) outputIds[outputId] = &output;
    for (const auto& [input, what] : {std::pair{masterPath, "the ballot sent out"},
             {options.voters, "the voter list"}, {options.keys, "the list of vote keys"}}) {
        auto output
            = input.empty() || !IdOf(input, inputId) ? outputIds.end() : outputIds.find(inputId);
        if (output == outputIds.end()) continue;
        messages.Error(output->second->path,
            "given for " + output->second->option + ", is " + what + ", " + input
                + ": not written over");
        return false;
    }
    auto skip = [&](const SourceFile& file) -> std::string {
        if (haveMasterId && file.id == masterId) return "is the ballot sent out: left out";
        if (haveVotersId && file.id == votersId) return "is the voter list: left out";
        if (haveKeysId && file.id == keysId) return "is the list of vote keys: left out";
        if (haveLevelsId && file.id == levelsId) return "is the voting folder's levels: left out";
        if (haveShuffleId && file.id == shuffleId) return "is the voting folder's order: left out";
        auto output = outputIds.find(file.id);
        std::string bytes, ignored;
        if (confirm && IsConfirmationFile(file.path, options.confirmations))
            return "is a confirmation of an earlier count (--confirmations): skipped";
        if (output != outputIds.end() && ReadWholeFile(file.path, bytes, ignored)
            && IsOwnOutput(bytes))
            return "is this run's output (" + output->second->option + "): skipped";
        return "";
    };
    if (!FindBallots(ballots, skip, sources, messages)) return false;
    for (const SourceFile& file : sources.files) {
        auto output = outputIds.find(file.id);
        if (output == outputIds.end()) continue;
        messages.Error(output->second->path,
            "given for " + output->second->option + ", is the ballot " + file.path
                + ": not written over");
        return false;
    }
    return true;
}

// Every output made and written; then the summary, on standard output unless an output went
// there.
int WriteOutputs(const TallyOptions& options, bool confirm, const std::string& masterPath,
    std::vector<OutputFile>& outputs, const Tally& tally, const std::vector<BallotRow>& rows,
    const EntriesFile& entries, const TallySummary& summary, Messages& messages)
{
    // Entries are named by their modules beside the master, when it is a file in its folder.
    ReleaseInfo release;
    std::string moduleFolder;
    if (KindOf(masterPath) == PathKind::File) {
        moduleFolder = MasterFolder(masterPath);
        if (moduleFolder.empty()) moduleFolder = ".";
    }
    release.labels
        = EntryLabels(tally.GetResults(), entries, options.entries, moduleFolder, messages);
    release.competition = options.competition;
    release.deadline = options.deadlineText;
    release.voters = summary.counted;
    release.rule = options.rule;
    release.crlf = options.crlf;

    // A confirmation is never written over a file that is none, so all are checked first.
    std::vector<Confirmation> confirmations;
    if (confirm) {
        confirmations = Confirmations(rows, tally.GetResults(),
            {options.competition, options.from, static_cast<long long>(std::time(nullptr))});
        if (!MayWriteConfirmations(options.confirmations, confirmations, messages))
            return exitFailed;
    }

    std::string error;
    for (OutputFile& output : outputs) {
        switch (output.what) {
        case Output::Results:
            output.text = ReleaseText(tally.GetResults(), release, summary);
            break;
        case Output::Csv: output.text = ResultsCsv(tally.GetResults(), options.rule); break;
        case Output::Report:
            output.text = ReportCsv(rows, tally.GetResults(), !options.keys.empty());
            break;
        case Output::OrderEffect:
            output.text = OrderEffectCsv(MeasureOrderEffect(
                rows, tally.GetResults(), MasterFolderOrder(masterPath, messages), messages));
            break;
        case Output::Page: output.text = ReleasePage(tally.GetResults(), release); break;
        }
        if (output.path == "-") {
            std::fwrite(output.text.data(), 1, output.text.size(), stdout);
            continue;
        }
        if (!ReplaceFile(output.path, output.text, error)) {
            messages.Error(output.path, "cannot write: " + error);
            return exitFailed;
        }
    }
    // Standard output holds an output alone when one goes there.
    const std::string& results = options.Path(Output::Results);
    bool oneOnStandardOutput = false;
    for (const OutputFile& output : outputs) oneOnStandardOutput |= output.path == "-";
    FILE* said = oneOnStandardOutput ? stderr : stdout;
    if (confirm && !WriteConfirmations(options.confirmations, confirmations, messages))
        return exitFailed;
    if (results != "-")
        std::fprintf(said, "%s: %s", Printable(results).c_str(), SummaryLine(summary).c_str());
    if (confirm) {
        size_t counted = 0;
        for (const Confirmation& confirmation : confirmations) counted += confirmation.counted;
        std::fprintf(said, "%s: %zu %s (%zu counted, %zu not counted)\n",
            Printable(options.confirmations).c_str(), confirmations.size(),
            confirmations.size() == 1 ? "confirmation" : "confirmations", counted,
            confirmations.size() - counted);
    }
    if (options.deadline)
        std::fprintf(said, "deadline: %s%s\n",
            DeadlineText(*options.deadline, options.deadlineZone).c_str(),
            options.authservId.empty() ? "" : ", judged on each mail's arrival");
    if (options.authservId.empty()
        && std::any_of(rows.begin(), rows.end(), [](const BallotRow& row) { return row.isMail; }))
        std::fprintf(said,
            "senders not authenticated: each mail's From and Date are as its sender wrote "
            "them%s (--authserv-id reads what your server found)\n",
            options.deadline ? ", and the deadline was judged on the Date" : "");
    return summary.rejected > 0 || summary.countedInPart > 0 ? exitProblems : exitOk;
}

}  // namespace

int RunTally(const TallyOptions& options, const std::string& masterPath,
    const std::vector<std::string>& ballots)
{
    Messages messages;
    VoterList voters;
    std::set<std::string> keys;
    EntriesFile entries;
    std::vector<OutputFile> outputs;
    Tally tally;
    std::string masterBytes;
    BallotSources sources;
    // Confirmations go to the senders; looking up one voter writes none.
    const bool confirm = !options.confirmations.empty() && options.voter.empty();
    if (!ReadLists(options, voters, keys, entries, messages)
        || !CheckOutputs(options, outputs, messages)
        || !ReadMaster(masterPath, tally, masterBytes, messages)
        || !FindSources(options, confirm, masterPath, ballots, outputs, sources, messages))
        return exitFailed;

    MailLibrary mailLibrary;
    MailReading reading;
    // Larger than the master in UTF-16 with every mark "[10]": no ballot of this competition.
    reading.largest = 8 * masterBytes.size() + 65536;
    reading.authservId = options.authservId;
    reading.findKeys = !options.keys.empty();
    MailRules rules{options.authservId, options.keys.empty() ? nullptr : &keys};
    std::vector<BallotRow> rows = ReadBallots(sources, tally, reading, rules, messages);
    CheckBallots(rows, tally, options.partialCounts, messages);
    ChooseBallots(rows, voters, options.voters, options.deadline ? &*options.deadline : nullptr,
        options.earliestCounts);
    ReportSharedKeys(rows, messages);
    ReportBlankReplacements(rows, messages);
    // The order effect is measured from the scores each ballot was counted with.
    bool receipts = !options.Path(Output::Report).empty()
        || !options.Path(Output::OrderEffect).empty() || !options.voter.empty() || confirm;
    TallySummary summary = CountBallots(rows, tally, options.verbose, receipts, messages);
    if (receipts) ExplainCounted(rows, options.earliestCounts);

    if (!options.voter.empty()) {
        std::string receipt;
        if (!VoterReceipt(rows, tally.GetResults(), options.voter, receipt)) {
            messages.Error(options.voter, "no ballot from this voter among those given");
            return exitProblems;
        }
        std::fputs(receipt.c_str(), stdout);
        return exitOk;
    }
    return WriteOutputs(
        options, confirm, masterPath, outputs, tally, rows, entries, summary, messages);
}
