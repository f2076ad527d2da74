// vexomir-tally: counts the returned ballots against the ballot sent out. Start at main(); then
// BallotSources.cpp, MailBallots.cpp, Voters.cpp (who counts), Tally.cpp and Results.cpp.
#include "AtomicFile.h"
#include "BallotSources.h"
#include "Folders.h"
#include "MailBallots.h"
#include "Messages.h"
#include "Organiser.h"
#include "Tally.h"
#include "Version.h"
#include "Voters.h"

#include <cstdint>
#include <cstdio>
#include <getopt.h>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

const char usageText[]
    = "usage: vexomir-tally [OPTION]... MASTER BALLOT...\n"
      "MASTER is the vote.txt that was sent out. A BALLOT is a returned vote.txt, a mail message,\n"
      "an mbox file, or a folder (a Maildir, say) whose files and subfolders' files are all "
      "these.\n"
      "  -o, --output FILE  results in the demoparty tradition (default results.txt; - for "
      "stdout)\n"
      "  --csv FILE         also the results as CSV (category, rank, entry, points, votes, "
      "average)\n"
      "  --report FILE      a CSV row for every ballot: source, voter, date, status, reason\n"
      "  --partial          count the matching entries of a ballot with problems, not none\n"
      "  --first            count a voter's earliest ballot, not the latest\n"
      "  --voters FILE      count only mail from these addresses (one a line, # comments)\n"
      "  --deadline TIME    leave out mail sent after \"YYYY-MM-DD HH:MM[:SS] [+ZONE]\"\n"
      "  --version          print the version and stop\n";
constexpr size_t shownProblems = 10;

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "vexomir-tally: %s\n%s", problem.c_str(), usageText);
    return exitFailed;
}

struct Options {
    std::string output = "results.txt", csv, report, voters, deadline;
    bool inPart = false, first = false;
};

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
    if (bytes.rfind("category,rank,entry,", 0) == 0 || bytes.rfind("source,voter,date,", 0) == 0)
        return true;
    size_t lastLine = bytes.rfind('\n', bytes.size() >= 2 ? bytes.size() - 2 : 0);
    std::string last = bytes.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    size_t digits = last.find_first_not_of("0123456789");
    return digits > 0 && digits != std::string::npos
        && (last.compare(digits, 16, " ballots counted") == 0
            || last.compare(digits, 15, " ballot counted") == 0);
}

// Same votes whatever the line ends: a mail program may have turned CR LF into LF.
std::string VotesKey(std::string_view bytes)
{
    std::string key;
    key.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) key += bytes[i];
    return key;
}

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

std::string ReportCsv(const std::vector<BallotRow>& rows)
{
    std::string csv = "source,voter,date,status,reason,entries counted\r\n";
    for (const BallotRow& row : rows)
        csv += CsvField(row.source) + "," + CsvField(row.voter) + "," + CsvField(row.dateText) + ","
            + StatusName(row.status) + "," + CsvField(row.reason) + ","
            + std::to_string(row.entries) + "\r\n";
    return csv;
}

std::string OptionName(int value, const option* longOptions)
{
    if (value == 'o') return "-o";
    for (const option* o = longOptions; o->name; ++o)
        if (o->val == value) return std::string("--") + o->name;
    return "an option";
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
        bool read = ReadFileHead(file.path, bytes, error);
        if (read) kind = MailKindOf(bytes);
        if (read && kind == MailKind::None) {
            rows.push_back(PlainRow(file.path));
            continue;
        }
        if (!read || !ReadWholeFile(file.path, bytes, error)) {
            messages.Error(file.path, "cannot read: " + error + ": left out of the count");
            rows.push_back(FailedRow(file.path, "cannot read: " + error));
            continue;
        }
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
        std::string{}.swap(row.bytes);
        std::string where = row.isMail ? row.source + " (" + row.shownVoter + ")" : row.source;
        for (size_t p = 0; p < problems.size() && p < shownProblems; ++p) {
            if (problems[p].line > 0)
                messages.Error(where, problems[p].line, problems[p].text);
            else
                messages.Error(where, problems[p].text);
        }
        if (problems.size() > shownProblems)
            messages.Error(
                where, std::to_string(problems.size() - shownProblems) + " more problems");
        if (!problems.empty()) row.reason = problems[0].text;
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
    return summary;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    enum {
        CsvOption = 256,
        ReportOption,
        PartialOption,
        FirstOption,
        VotersOption,
        DeadlineOption,
        VersionOption
    };
    const option longOptions[] = {{"output", required_argument, nullptr, 'o'},
        {"csv", required_argument, nullptr, CsvOption},
        {"report", required_argument, nullptr, ReportOption},
        {"partial", no_argument, nullptr, PartialOption},
        {"first", no_argument, nullptr, FirstOption},
        {"voters", required_argument, nullptr, VotersOption},
        {"deadline", required_argument, nullptr, DeadlineOption},
        {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, VersionOption},
        {nullptr, 0, nullptr, 0}};
    opterr = 0;
    for (int option; (option = getopt_long(argc, argv, ":o:h", longOptions, nullptr)) != -1;) {
        if (optarg && !*optarg)
            return Usage(OptionName(option, longOptions) + " needs a value, not an empty one");
        switch (option) {
        case 'o': options.output = optarg; break;
        case CsvOption: options.csv = optarg; break;
        case ReportOption: options.report = optarg; break;
        case PartialOption: options.inPart = true; break;
        case FirstOption: options.first = true; break;
        case VotersOption: options.voters = optarg; break;
        case DeadlineOption: options.deadline = optarg; break;
        case 'h': std::fputs(usageText, stdout); return exitOk;
        case VersionOption: std::puts("vexomir-tally " VEXOMIR_VERSION); return exitOk;
        case ':': return Usage(OptionName(optopt, longOptions) + " needs a value");
        default: return Usage("unknown option " + std::string(argv[optind - 1]));
        }
    }
    std::vector<std::string> operands(argv + optind, argv + argc);
    if (operands.size() < 2)
        return Usage(operands.empty() ? "no master ballot given" : "no returned ballot given");

    std::vector<Output> outputs = {{"-o", options.output, ""}};
    if (!options.csv.empty()) outputs.push_back({"--csv", options.csv, ""});
    if (!options.report.empty()) outputs.push_back({"--report", options.report, ""});

    Messages messages;
    long long deadline = 0;
    if (!options.deadline.empty() && !ParseDeadline(options.deadline, deadline))
        return Usage("--deadline \"" + options.deadline
            + "\" is not like \"2027-03-01 23:59\" or \"2027-03-01 23:59:59 +0100\"");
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
        if (output.path == "-") {
            if (!outputFiles.emplace("-", output.option).second)
                return Usage(std::string("standard output given for both ") + outputFiles["-"]
                    + " and " + output.option);
            continue;
        }
        std::string error;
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
    const std::string& masterPath = operands[0];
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
        int masterVotes = 0;
        for (int c = 0; c < master->GetCategoryCount(); ++c)
            for (int e = 0; e < master->GetEntryCount(c); ++e)
                masterVotes += master->GetScore(c, e) > 0;
        if (masterVotes > 0)
            messages.Warning(masterPath, "holds votes: is it the ballot that was sent out?");
    }

    FileId masterId, outputId;
    bool haveMasterId = IdOf(masterPath, masterId);
    std::map<FileId, const Output*> outputIds;
    for (const Output& output : outputs)
        if (output.path != "-" && IdOf(output.path, outputId)) outputIds[outputId] = &output;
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
    std::vector<std::string> ballotOperands(operands.begin() + 1, operands.end());
    if (!FindBallots(ballotOperands, skip, sources, messages)) return exitFailed;
    for (const SourceFile& file : sources.files) {
        auto output = outputIds.find(file.id);
        if (output != outputIds.end()) {
            messages.Error(output->second->path, "is one of the ballots given: not written over");
            return exitFailed;
        }
    }

    MailLibrary mailLibrary;
    std::vector<BallotRow> rows = ReadBallots(sources, tally, messages);
    ChooseBallots(rows, voters, options.voters, options.deadline.empty() ? nullptr : &deadline,
        options.first);

    TallySummary summary = CountBallots(rows, tally, options.inPart, messages);

    outputs[0].text = ResultsText(tally.GetResults(), summary);
    for (Output& output : outputs) {
        if (output.option == std::string("--csv"))
            output.text = ResultsCsv(tally.GetResults());
        else if (output.option == std::string("--report"))
            output.text = ReportCsv(rows);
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
    return summary.rejected > 0 || summary.inPart > 0 ? exitProblems : exitOk;
}
