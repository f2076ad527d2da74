// vexomir-tally: counts the returned ballots against the ballot sent out. Start at main(), which
// reads the options; the count is in Count.cpp, then BallotSources.cpp, MailBallots.cpp,
// Voters.cpp (who counts), Tally.cpp and Results.cpp.
#include "CommandLine.h"
#include "Count.h"
#include "Organiser.h"
#include "VoteFile.h"
#include "Voters.h"

#include <cstdio>
#include <utility>

namespace {

// Prints the problem and then the usage to standard error, and returns the exit status so that
// callers can write `return Usage(...)`.
int Usage(const std::string& problem, const std::string& usage)
{
    std::fprintf(stderr, "vexomir-tally: %s\n%s", problem.c_str(), usage.c_str());
    return exitFailed;
}

}  // namespace

int main(int argc, char** argv)
{
    TallyOptions options;
    // Held as text because an option's callback returns nothing and so cannot refuse a bad time;
    // it is parsed once all options are read.
    std::string deadline;
    bool help = false;
    // One row an option, in the order the help lists them.
    const std::vector<OptionRow> rows = {
        {"output", 'o', "FILE",
            "results in the demoparty tradition (default results.txt; - for stdout)",
            [&](const char* file) { options.output = file; }},
        {"csv", 0, "FILE",
            "also the results as CSV (category, rank, entry, points, votes, average)",
            [&](const char* file) { options.csv = file; }},
        {"report", 0, "FILE", "a CSV row for every ballot: source, voter, date, status, reason",
            [&](const char* file) { options.report = file; }},
        {"partial", 0, nullptr, "count the matching entries of a ballot with problems, not none",
            [&](const char*) { options.inPart = true; }},
        {"first", 0, nullptr, "count a voter's earliest ballot, not the latest",
            [&](const char*) { options.first = true; }},
        {"voters", 0, "FILE", "count only mail from these addresses (one a line, # comments)",
            [&](const char* file) { options.voters = file; }},
        {"deadline", 0, "TIME", "leave out mail sent after \"YYYY-MM-DD HH:MM[:SS] [+ZONE]\"",
            [&](const char* time) { deadline = time; }},
        {"help", 'h', nullptr, "show this help", [&](const char*) { help = true; }},
    };
    // The help is made from the same rows that ReadOptions works on, so an option added there
    // appears in both.
    const std::string usage = std::string("usage: vexomir-tally [OPTION]... MASTER BALLOT...\n")
        + "MASTER is the " + voteFileName + " that was sent out. A BALLOT is a returned "
        + voteFileName + ", a mail message,\n"
        + "an mbox file, or a folder (a Maildir, say) whose files and subfolders' files are all "
          "these.\n"
        + OptionsHelp(rows);

    std::vector<std::string> operands;
    std::string problem;
    if (!ReadOptions(argc, argv, rows, operands, problem)) return Usage(problem, usage);
    // Answered before the operands are counted, so that --help works without any ballots. Here the
    // usage is what was asked for and goes to standard output.
    if (help) {
        std::fputs(usage.c_str(), stdout);
        return exitOk;
    }
    // One master and at least one ballot are needed; RunTally below is given operands[0] and the
    // rest on that condition.
    if (operands.size() < 2)
        return Usage(
            operands.empty() ? "no master ballot given" : "no returned ballot given", usage);
    // An empty text counts as no deadline given, and `options.deadline` keeps its initial state.
    if (!deadline.empty()) {
        long long when = 0;
        if (!ParseDeadline(deadline, when))
            return Usage("--deadline \"" + deadline
                    + "\" is not like \"2027-03-01 23:59\" or \"2027-03-01 23:59:59 +0100\"",
                usage);
        options.deadline = when;
    }
    // Name of the option that has already claimed standard output, or null. Two outputs written
    // there would run into each other, so "-o - --csv -" is refused with both options named.
    const char* onStandardOutput = nullptr;
    for (auto [option, path] :
        {std::pair{"-o", options.output}, {"--csv", options.csv}, {"--report", options.report}}) {
        // Only "-" means standard output; any other path, or none, takes no part in this check.
        if (path != "-") continue;
        if (onStandardOutput)
            return Usage(std::string("standard output given for both ") + onStandardOutput + " and "
                    + option,
                usage);
        onStandardOutput = option;
    }
    // The first operand is the master; all that follow are ballots, in the order given.
    return RunTally(options, operands[0], {operands.begin() + 1, operands.end()});
}
