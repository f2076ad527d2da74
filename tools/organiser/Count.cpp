// The count: every output checked, the master read, the ballots found, read, chosen and
// counted, then the outputs written. Start at RunTally.
#include "Count.h"

#include "AtomicFile.h"
#include "BallotSources.h"
#include "Folders.h"
#include "MailBallots.h"
#include "Messages.h"
#include "Organiser.h"
#include "Tally.h"
#include "Voters.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

// Caps the problem lines printed for one ballot: with 13 problems, 10 are printed and then "3 more
// problems".
constexpr size_t shownProblems = 10;

// One output file: checked, every one of them, before any is written.
struct Output {
    // Doubles as the key by which RunTally picks the text to build, so it has to match the strings
    // compared there.
    const char* option;
    std::string path;
    std::string text;
};

// Results, CSV and report files that an earlier run wrote: these may be written over even
// when they lie among the ballots, and are never read as ballots.
bool IsOwnOutput(const std::string& bytes)
{
    if (bytes.rfind("category,rank,entry,", 0) == 0 || bytes.rfind("source,voter,date,", 0) == 0)
        return true;
    // Starts the search before the last byte, so that a closing line end is not taken for the one
    // before the last line. For "...\n12 ballots counted\n" the last line found is "12 ballots
    // counted\n".
    size_t lastLine = bytes.rfind('\n', bytes.size() >= 2 ? bytes.size() - 2 : 0);
    std::string last = bytes.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    size_t digits = last.find_first_not_of("0123456789");
    // The line must be a number followed by the fixed words: for "12 ballots counted" digits is 2
    // and the comparison starts at the space. A line of digits alone gives npos, which has to be
    // ruled out before compare(), as that throws for a position past the end.
    return digits > 0 && digits != std::string::npos
        && (last.compare(digits, 16, " ballots counted") == 0
            || last.compare(digits, 15, " ballot counted") == 0);
}

// Same votes whatever the line ends: a mail program may have turned CR LF into LF.
std::string VotesKey(std::string_view bytes)
{
    // Drops a CR only where an LF follows: "a\r\nb\r" becomes "a\nb\r". VotesHash must skip
    // exactly the same bytes, or equal ballots would get different hashes and never be compared.
    std::string key;
    key.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) key += bytes[i];
    return key;
}

// Hashes what VotesKey would return without building the copy.
std::uint64_t VotesHash(std::string_view bytes)
{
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
    // Returns the path of the earlier ballot, or null after remembering this one. A repeat is not
    // stored, so a third copy is again reported against the first. The pointer leads into a vector
    // that a later call may grow, so it must be used before the next call.
    const std::string* Earlier(const std::string& path, const std::string& bytes)
    {
        std::vector<std::string>& same = seen_[VotesHash(bytes)];
        std::string key, earlier, error;
        for (const std::string& other : same) {
            if (key.empty()) key = VotesKey(bytes);
            // An earlier file that can no longer be read counts as no match, and the new ballot is
            // then remembered in its own right.
            if (ReadWholeFile(other, earlier, error) && VotesKey(earlier) == key) return &other;
        }
        same.push_back(path);
        return nullptr;
    }

private:
    std::unordered_map<std::uint64_t, std::vector<std::string>> seen_;
};

// One line for each row, in the order the files were found, with CR LF line ends. Source, voter,
// date and reason go through CsvField, as they come from files and mail; the status and the number
// are written as they are.
std::string ReportCsv(const std::vector<BallotRow>& rows)
{
    std::string csv = "source,voter,date,status,reason,entries counted\r\n";
    for (const BallotRow& row : rows)
        csv += CsvField(row.source) + "," + CsvField(row.voter) + "," + CsvField(row.dateText) + ","
            + StatusName(row.status) + "," + CsvField(row.reason) + ","
            + std::to_string(row.entries) + "\r\n";
    return csv;
}

// Every file found as rows: each plain ballot, each mail message with the ballot it carries
// (all mail is read first, so that each voter's ballots can be weighed), and what failed.
std::vector<BallotRow> ReadBallots(
    const BallotSources& sources, const Tally& tally, Messages& messages)
{
    std::vector<BallotRow> rows;
    for (const SourceFailure& failure : sources.failures)
        rows.push_back(FailedRow(failure.path, failure.reason));
    std::vector<MailMessage> mail;
    std::string bytes, error;
    for (const SourceFile& file : sources.files) {
        MailKind kind = MailKind::None;
        // The head is enough to tell mail from a plain ballot. A plain ballot gives a row with its
        // path alone, and CountBallots reads it when its turn comes, so plain ballots are not all
        // held in memory at once.
        bool read = ReadFileHead(file.path, bytes, error);
        if (read) kind = MailKindOf(bytes);
        if (read && kind == MailKind::None) {
            rows.push_back(PlainRow(file.path));
            continue;
        }
        // Reached by mail and by files whose head could not be read. The order of the test
        // matters: after a failed head read, error still holds that reason and the second read is
        // not tried.
        if (!read || !ReadWholeFile(file.path, bytes, error)) {
            messages.Error(file.path, "cannot read: " + error + ": left out of the count");
            rows.push_back(FailedRow(file.path, "cannot read: " + error));
            continue;
        }
        // ReadMail appends, so the messages of the file before must go first, or they would become
        // rows twice.
        mail.clear();
        ReadMail(file.path, bytes, kind, mail);
        if (mail.empty()) {
            messages.Error(file.path, "holds no mail message: left out");
            rows.push_back(FailedRow(file.path, "holds no mail message"));
        }
        for (MailMessage& message : mail) rows.push_back(MailRow(message, tally));
    }
    return rows;
}

// In the order found, every ballot that counts is checked and counted, and every other one is
// reported; each row gets its final status.
TallySummary CountBallots(
    std::vector<BallotRow>& rows, Tally& tally, bool inPart, Messages& messages)
{
    TallySummary summary;
    SameVotes sameVotes;
    std::vector<BallotProblem> problems;
    std::string error;
    for (BallotRow& row : rows) {
        // Rows already decided, by a failed read or by ChooseBallots, are only reported and
        // tallied by reason here. A status without a case of its own counts as rejected.
        if (row.status != BallotRow::Pending) {
            ReportLeftOut(row, messages);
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
            // Compares plain files only, which name no voter; mail rows do not take part. A match
            // gives a warning and the ballot is still counted.
            if (const std::string* earlier = sameVotes.Earlier(row.source, row.bytes))
                messages.Warning(row.source,
                    "the same votes as " + *earlier
                        + ": both counted, as identical votes are normal");
        }
        auto sheet = VoteSheet::FromBytes(row.source.c_str(), row.bytes);
        if (sheet->HadByteOrderMark())
            messages.Warning(row.source,
                "starts with a UTF-8 byte-order mark (a Windows editor "
                "adds one): read without it");
        Tally::Outcome outcome = tally.Add(row.bytes, *sheet, inPart, problems, row.entries);
        // The votes are not needed after Add. Swapping with an empty string gives the memory back
        // at once, where clear() could keep it for as long as the row lives.
        std::string{}.swap(row.bytes);
        std::string where = row.isMail ? row.source + " (" + row.shownVoter + ")" : row.source;
        for (size_t p = 0; p < problems.size() && p < shownProblems; ++p) {
            // A line number of 0 or less marks a problem that belongs to no single line, and is
            // printed without one.
            if (problems[p].line > 0)
                messages.Error(where, problems[p].line, problems[p].text);
            else
                messages.Error(where, problems[p].text);
        }
        if (problems.size() > shownProblems)
            messages.Error(
                where, std::to_string(problems.size() - shownProblems) + " more problems");
        // The report has room for one reason, the first problem. It is set for ballots counted in
        // part too, not just for rejected ones.
        if (!problems.empty()) row.reason = problems[0].text;
        if (outcome == Tally::Outcome::Rejected) {
            messages.Error(where, "left out of the count");
            row.status = BallotRow::Rejected;
            ++summary.rejected;
            continue;
        }
        // A ballot counted in part adds to both counted and inPart, so inPart is a share of
        // counted and not a separate group.
        ++summary.counted;
        row.status = BallotRow::Counted;
        if (outcome == Tally::Outcome::CountedInPart) {
            messages.Error(where, "counted in part: only its matching entries");
            row.status = BallotRow::CountedInPart;
            ++summary.inPart;
        }
    }
    return summary;
}

}  // namespace

int RunTally(const TallyOptions& options, const std::string& masterPath,
    const std::vector<std::string>& ballots)
{
    // The results file comes first, and its text is later set through outputs[0]. The list must
    // not grow once outputIds below holds pointers to its elements.
    std::vector<Output> outputs = {{"-o", options.output, ""}};
    if (!options.csv.empty()) outputs.push_back({"--csv", options.csv, ""});
    if (!options.report.empty()) outputs.push_back({"--report", options.report, ""});

    Messages messages;
    VoterList voters;
    if (!options.voters.empty()) {
        std::string error;
        if (!ReadVoterList(options.voters, voters, error)) {
            messages.Error(options.voters, error);
            return exitFailed;
        }
    }

    // Every output must be writable, and no two the same file, before anything is read or written.
    std::map<std::string, const char*> outputFiles;
    for (const Output& output : outputs) {
        if (output.path == "-") continue;  // given for one output at most (TallyMain.cpp)
        std::string error;
        if (!CanReplaceFile(output.path, error)) {
            messages.Error(output.path, "cannot be written: " + error);
            return exitFailed;
        }
        // Compares files, not spellings: "out.csv" and "./out.csv" give the same identity.
        // emplace() leaves the first entry in place, so it->second still names the option that
        // claimed the file first.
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
    if (!ReadWholeFile(masterPath, masterBytes, error, true)) {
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
        // Any score above 0 in the master is only warned about; the count goes on with it.
        int masterVotes = 0;
        for (int c = 0; c < master->GetCategoryCount(); ++c)
            for (int e = 0; e < master->GetEntryCount(c); ++e)
                masterVotes += master->GetScore(c, e) > 0;
        if (masterVotes > 0)
            messages.Warning(masterPath, "holds votes: is it the ballot that was sent out?");
    }

    FileId masterId, outputId;
    bool haveMasterId = IdOf(masterPath, masterId);
    // Holds only outputs that exist already, as a file not yet written cannot be among the
    // ballots. Going by device and inode also finds an output reached through a link or another
    // path.
    std::map<FileId, const Output*> outputIds;
    for (const Output& output : outputs)
        if (output.path != "-" && IdOf(output.path, outputId)) outputIds[outputId] = &output;
    // Gives the reason to leave a file out, or an empty string to keep it. An output path is
    // skipped only if its content looks like an earlier run's output; any other file there is
    // kept, and the loop after FindBallots then stops the run before it can be overwritten.
    auto skip = [&](const SourceFile& file) -> std::string {
        if (haveMasterId && file.id == masterId) return "is the ballot sent out: left out";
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
            messages.Error(output->second->path, "is one of the ballots given: not written over");
            return exitFailed;
        }
    }

    // Must exist before ReadBallots parses any mail, and lives until RunTally returns.
    MailLibrary mailLibrary;
    std::vector<BallotRow> rows = ReadBallots(sources, tally, messages);
    // Needs the complete list of rows, since a voter's ballots may lie in different files, and
    // must come before CountBallots, which counts what is still pending.
    ChooseBallots(rows, voters, options.voters, options.deadline ? &*options.deadline : nullptr,
        options.first);

    TallySummary summary = CountBallots(rows, tally, options.inPart, messages);

    outputs[0].text = ResultsText(tally.GetResults(), summary);
    for (Output& output : outputs) {
        // option is a plain char pointer, so one side is made a std::string to compare the text
        // and not the addresses.
        if (output.option == std::string("--csv"))
            output.text = ResultsCsv(tally.GetResults());
        else if (output.option == std::string("--report"))
            output.text = ReportCsv(rows);
        if (output.path == "-") {
            std::fwrite(output.text.data(), 1, output.text.size(), stdout);
            continue;
        }
        // Outputs are replaced one after another, so a failure here leaves those before it already
        // written.
        if (!ReplaceFile(output.path, output.text, error)) {
            messages.Error(output.path, "cannot write: " + error);
            return exitFailed;
        }
    }
    // Skipped when the results themselves went to standard output.
    if (options.output != "-")
        std::printf("%s: %s", Printable(options.output).c_str(), SummaryLine(summary).c_str());
    // Replaced, late and unknown voters' ballots do not change the exit status; rejected ones and
    // those counted in part do.
    return summary.rejected > 0 || summary.inPart > 0 ? exitProblems : exitOk;
}
