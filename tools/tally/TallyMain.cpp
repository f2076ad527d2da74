// vexomir-tally: counts the returned ballots against the ballot sent out. Start at main(), which
// reads the options; the count is in Count.cpp, which takes each ballot through
// BallotSources.cpp, MailBallots.cpp and BallotRow.cpp, Tally.cpp, Voters.cpp (who counts) and
// Results.cpp.
#include "CommandLine.h"
#include "Competition.h"
#include "Count.h"
#include "ExitStatus.h"
#include "Text.h"
#include "Version.h"
#include "VoteFile.h"
#include "Voters.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Turns the command line into a TallyOptions and hands it to RunTally, whose result becomes the
// exit status. One table of rows both drives the parsing and gives the help text. Values that need
// checking are first kept as plain strings and judged one after another once parsing is done, so
// nothing is counted until they have all passed. A wrong command line ends in Usage, which puts
// the problem and the whole help on standard error and returns exitFailed.
int Usage(const std::string& problem, const std::string& usage)
{
    std::fprintf(stderr, "vexomir-tally: %s\n%s", problem.c_str(), usage.c_str());
    return exitFailed;
}

}  // namespace

int main(int argc, char** argv)
{
    TallyOptions options;
    // The defaults go in before the options are read, so that --competition and --from can
    // overwrite them.
    options.competition = VEXOMIR_COMPETITION_NAME;
    options.from = VEXOMIR_ORGANISER_EMAIL;
    // Held as typed until the checks below. Empty stands for "not given", so an option with an
    // empty argument keeps its default.
    std::string deadline, rank, minVotes, from;
    bool help = false, version = false;
    // One row an option, in the order the help lists them: the outputs first.
    std::vector<OptionRow> rows;
    // `o` is captured by value because the callback runs after this loop has ended; a reference to
    // it would dangle. The same index ties outputOptions[o] to options.outputs[o], so the two must
    // keep one order.
    for (size_t o = 0; o < outputCount; ++o)
        rows.push_back({outputOptions[o].name, outputOptions[o].letter, "FILE",
            outputOptions[o].help, [&options, o](const char* file) { options.outputs[o] = file; }});
    // These callbacks hold references to main's locals, so the rows must not outlive them. A row
    // whose argument name is nullptr is a plain switch, and its callback ignores what it is
    // passed.
    rows.insert(rows.end(),
        {
            {"entries", 0, "FILE",
                "entries' titles and authors, lines CATEGORY<TAB>FILE<TAB>TITLE<TAB>AUTHOR\n"
                "(else the modules' own, else the file names)",
                [&](const char* file) { options.entries = file; }},
            {"competition", 0, "NAME",
                "the results' heading (default \"" VEXOMIR_COMPETITION_NAME "\")",
                [&](const char* name) { options.competition = name; }},
            {"rank", 0, "HOW", "points (the sum, the default) or average",
                [&](const char* how) { rank = how; }},
            {"min-votes", 0, "N", "rank only entries with at least N votes, the others after them",
                [&](const char* count) { minVotes = count; }},
            {"crlf", 0, nullptr, "results.txt with CR LF line ends",
                [&](const char*) { options.crlf = true; }},
            {"confirmations", 0, "DIR",
                "a mail to every voter whose mail was read, counted or not, one file each\n"
                "(ADDRESS.eml, ready for sendmail -t)",
                [&](const char* dir) { options.confirmations = dir; }},
            {"from", 0, "ADDRESS",
                "the confirmations' sender (default " VEXOMIR_ORGANISER_EMAIL ")",
                [&](const char* address) { from = address; }},
            {"voter", 0, "ADDRESS",
                "show this voter's (or vote key's) ballots and the scores as counted;\n"
                "write nothing",
                [&](const char* address) { options.voter = address; }},
            {"partial", 0, nullptr,
                "count the matching entries of a ballot with problems, not none",
                [&](const char*) { options.partialCounts = true; }},
            {"first", 0, nullptr, "count a voter's earliest ballot, not the latest",
                [&](const char*) { options.earliestCounts = true; }},
            {"voters", 0, "FILE", "count only mail from these addresses (one a line, # comments)",
                [&](const char* file) { options.voters = file; }},
            {"authserv-id", 0, "NAME",
                "count only mail whose sender your server NAME authenticated (its\n"
                "Authentication-Results), judged on its arrival (its Received stamp)",
                [&](const char* name) { options.authservId = name; }},
            {"keys", 0, "FILE",
                "count only mail with a vote key of FILE (vexomir-ballot keys), one ballot a key",
                [&](const char* file) { options.keys = file; }},
            {"deadline", 0, "TIME", "leave out mail sent after \"YYYY-MM-DD HH:MM[:SS] [+ZONE]\"",
                [&](const char* time) { deadline = time; }},
            {"verbose", 'v', nullptr,
                "name each replaced ballot on its own line, not only their count",
                [&](const char*) { options.verbose = true; }},
            {"help", 'h', nullptr, "show this help", [&](const char*) { help = true; }},
            {"version", 0, nullptr, "print the version", [&](const char*) { version = true; }},
        });
    // Built after the last row is added, or the help would lack options, and before ReadOptions,
    // whose failure already needs it.
    const std::string usage = std::string("usage: vexomir-tally [OPTION]... MASTER BALLOT...\n")
        + "MASTER is the " + voteFileName + " that was sent out. A BALLOT is a returned "
        + voteFileName + ", a mail message,\n"
        + "an mbox file, or a folder (a Maildir, say) whose files and subfolders' files are all "
          "these.\n"
        + OptionsHelp(rows);

    std::vector<std::string> operands;
    std::string problem;
    if (!ReadOptions(argc, argv, rows, operands, problem)) return Usage(problem, usage);
    // Help and version are answered before the operands are counted, so they work without a
    // MASTER. Unlike a usage error they go to standard output and succeed.
    if (help) {
        std::fputs(usage.c_str(), stdout);
        return exitOk;
    }
    if (version) {
        std::puts("vexomir-tally " VEXOMIR_VERSION);
        return exitOk;
    }
    // RunTally's arguments below take operands[0] and everything from begin() + 1, which relies on
    // there being at least two here.
    if (operands.size() < 2)
        return Usage(
            operands.empty() ? "no master ballot given" : "no returned ballot given", usage);
    if (!deadline.empty()) {
        long long when = 0;
        long zone = 0;
        // Parsed into locals, so the options receive a deadline only when the whole text was
        // understood.
        if (!ParseDeadline(deadline, when, zone))
            return Usage("--deadline \"" + deadline
                    + "\" is not a time like \"2027-03-01 23:59\" or \"2027-03-01 23:59:59 +0100\"",
                usage);
        options.deadline = when;
        options.deadlineZone = zone;
        options.deadlineText = deadline;
    }
    if (!rank.empty() && rank != "points" && rank != "average")
        return Usage("--rank takes points or average, not \"" + rank + "\"", usage);
    // With no --rank the string is empty, which compares unequal and leaves ranking by points.
    options.rule.byAverage = rank == "average";
    if (!minVotes.empty()) {
        char* end = nullptr;
        long long count = std::strtoll(minVotes.c_str(), &end, 10);
        // *end catches trailing text such as "12x", the lower bound catches 0 and negatives, and
        // the upper bound also catches overflow, where strtoll returns its largest value.
        if (*end || count < 1 || count > 1000000000 || minVotes[0] == '+')
            return Usage(
                "--min-votes takes a whole number from 1, not \"" + minVotes + "\"", usage);
        options.rule.minVotes = count;
    }
    if (!from.empty()) {
        std::vector<std::string> addresses = AddressesIn(from);
        if (addresses.size() != 1 || addresses[0] != Lower(from))
            return Usage(
                "--from takes one mail address, like votes@example.org, not \"" + from + "\"",
                usage);
        options.from = from;
    }
    std::string onStandardOutput;
    // Only one output may be "-", since two on the same stream would run into each other. The
    // first one found is remembered so that the message can name both.
    for (size_t o = 0; o < outputCount; ++o) {
        if (options.outputs[o] != "-") continue;
        std::string option = OptionName(static_cast<Output>(o));
        if (!onStandardOutput.empty())
            return Usage(
                "standard output given for both " + onStandardOutput + " and " + option, usage);
        onStandardOutput = option;
    }
    return RunTally(options, operands[0], {operands.begin() + 1, operands.end()});
}
