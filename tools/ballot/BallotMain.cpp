// vexomir-ballot: makes, checks and packs a voting folder. Start at main(); the commands are in
// Make.cpp, Check.cpp, Pack.cpp and Keys.cpp, each a row of the command table below.
#include "Anonymity.h"
#include "BallotCommands.h"
#include "CommandLine.h"
#include "Programs.h"
#include "Version.h"
#include "VoteFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

namespace {

// One row of the table in main(). main() picks a row by its name, gives its options to
// ReadOptions, whose actions store what they read in main()'s variables, and then calls run, which
// reads those variables. The first option must be the --help row, because UsageLine and
// CommandHelp leave it out by position. The operands text also decides the call: exactly "DIR"
// means one folder is required, anything else means none is taken.
struct Command {
    const char* name;
    const char* operands;  // as the usage shows them
    std::string help;      // what it does, split at '\n'
    std::vector<OptionRow> options;
    std::function<int(const std::string& dir)> run;  // with the one folder given, if any
};

// What every command takes besides its own options.
OptionRow HelpRow(bool& help)
{
    // The action keeps a reference to the caller's flag, so the row must not outlive it. The
    // nullptr marks an option without a value.
    return {"help", 'h', nullptr, "show this help", [&help](const char*) { help = true; }};
}

std::string UsageLine(const Command& command, bool first)
{
    // Both prefixes are seven characters wide, so the commands line up under the first one. The
    // --help row is in every list, hence more than one option is needed before "[OPTION]..." is
    // shown.
    return std::string(first ? "usage: " : "       ") + "vexomir-ballot " + command.name
        + (command.options.size() > 1 ? " [OPTION]..." : "") + " " + command.operands + "\n";
}

std::string CommandHelp(const Command& command)
{
    // The help text is cut at '\n' and each piece printed in a column that starts at the eighth
    // character: "make" gets three spaces after it, "levels" one, and a continuation line seven. A
    // command name must stay shorter than seven characters to keep a gap, and one longer than
    // seven would wrap the unsigned subtraction round to a huge count.
    std::string help;
    std::string_view text = command.help;
    for (bool first = true;; first = false) {
        size_t end = text.find('\n');
        help += std::string(first ? command.name : "")
            + std::string(first ? 7 - std::string_view(command.name).size() : 7, ' ')
            + std::string(text.substr(0, end)) + "\n";
        // Without a further '\n', substr(0, npos) above has already taken the rest, so the loop
        // ends here, before npos + 1 could be used as a length.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    // Skips the --help row, so an empty option list would break this.
    std::vector<OptionRow> own(command.options.begin() + 1, command.options.end());
    return help + OptionsHelp(own, "       ");
}

std::string UsageText(const std::vector<Command>& commands)
{
    std::string text;
    for (size_t i = 0; i < commands.size(); ++i) text += UsageLine(commands[i], i == 0);
    text += "       vexomir-ballot --version\n";
    for (const Command& command : commands) text += CommandHelp(command);
    return text;
}

// Takes the first list by value because it is the one extended; the second keeps its order behind
// it, which leaves --help in front.
std::vector<OptionRow> Joined(std::vector<OptionRow> rows, const std::vector<OptionRow>& more)
{
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// "5:00" or a number of seconds.
bool ReadMaxLength(const char* text, double& seconds)
{
    unsigned minutes = 0, secs = 0;
    char end = 0;
    // The trailing %c catches leftovers: a result of 2 means that nothing follows the seconds.
    // "5:00" gives 5 * 60 + 0 = 300, while "5:00x" gives 3 and is refused.
    if (std::sscanf(text, "%u:%u%c", &minutes, &secs, &end) == 2 && secs < 60) {
        seconds = minutes * 60.0 + secs;
        return seconds > 0;
    }
    // Plain seconds, so "90" gives 90. A text such as "5:75" also gets here, but %c then takes the
    // ':' and the result is 2, so it is refused. Zero is refused in both forms, as the caller's 0
    // means no limit.
    if (std::sscanf(text, "%u%c", &secs, &end) == 1) {
        seconds = secs;
        return seconds > 0;
    }
    return false;
}

// Prints the problem and the whole usage on stderr and returns the status, so that a caller can
// report and leave in one statement.
int Usage(const std::string& problem, const std::string& usage)
{
    std::fprintf(stderr, "vexomir-ballot: %s\n%s", problem.c_str(), usage.c_str());
    return exitFailed;
}

}  // namespace

int main(int argc, char** argv)
{
    // The option rows and run functions below hold references to these variables, so they must
    // live as long as the table does.
    MakeOptions make;
    std::string zipOutput, entrants, allow, keysOutput, keyCount, returnedBallot;
    double maxLength = 0;
    std::string valueProblem;  // a value an option could not take, reported after reading
    // The playback settings and the target, for make and levels alike.
    auto levelsRows = [&](LevelsOptions& levels) {
        auto setting = [&](const char* key) {
            // The key is captured by copy because it is a parameter of the outer lambda, which has
            // returned by the time the option is read; a reference to it would dangle.
            return [&, key](const char* value) {
                std::string error;
                // An action returns nothing and so cannot stop the reading. It leaves its message
                // in valueProblem, and the first one is kept when several values are wrong.
                if (!AddLevelsSetting(key, value, levels, error) && valueProblem.empty())
                    valueProblem = "--" + std::string(key) + " " + value + ": " + error;
            };
        };
        return std::vector<OptionRow>{
            {"target", 0, "LUFS", "the loudness every entry is levelled to (default -18)",
                [&](const char* value) {
                    std::string error;
                    if (!SetLevelsTarget(value, levels, error) && valueProblem.empty())
                        valueProblem = error;
                }},
            {"separation", 0, "[NAME=]PERCENT",
                "stereo separation, 0 to 200, for every category or the category or\n"
                "CATEGORY/ENTRY named (default: 60 for MOD, 100 for the rest)",
                setting("separation")},
            {"interpolation", 0, "[NAME=]FILTER",
                "none, linear, cubic or sinc (the default), likewise", setting("interpolation")},
            {"amiga", 0, "[NAME=]on|off",
                "the Amiga resampler for MOD in place of the filter (default off)",
                setting("amiga")},
        };
    };
    std::vector<OptionRow> makeLevelsRows = levelsRows(make.levels);
    makeLevelsRows.push_back({"no-levels", 0, nullptr, "write no levels.txt (nothing is measured)",
        [&](const char*) { make.level = false; }});
    // The levels command fills options of its own, apart from make.levels, though both sets of
    // rows come from the same lambda.
    LevelsOptions levelsOnly;
    std::vector<OptionRow> levelsCommandRows = levelsRows(levelsOnly);
    bool help = false;
    std::string usage;  // made from the commands below
    const std::string vote = voteFileName;
    // The commands and their options; each command's first row is --help.
    const std::vector<Command> commands = {
        {"make", "DIR",
            "writes DIR/" + vote
                + ": each folder of DIR a category, each module in it an entry\n"
                  "(byte order, or the order of DIR/order.txt)",
            Joined({HelpRow(help),
                       {"force", 0, nullptr,
                           "replace a " + vote + " that holds votes, or another README.txt",
                           [&](const char*) { make.force = true; }},
                       {"copy-program", 0, nullptr,
                           "also put the programs (vexomir, and vexomir.exe when built) and\n"
                           "a voter's README.txt into DIR",
                           [&](const char*) { make.copyProgram = true; }},
                       {"program", 0, "FILE",
                           "a program to copy, Linux or Windows (implies --copy-program)",
                           [&](const char* file) {
                               (IsWindowsProgram(file) ? make.windowsProgram : make.program) = file;
                               // The file itself decides which of the two strings it goes to, so a
                               // Linux and a Windows program can be given side by side; a string
                               // left empty means that program is looked for.
                               make.copyProgram = true;
                           }},
                       {"order", 0, "shuffled|ballot",
                           "shuffled: every voter hears each category's entries in an order of\n"
                           "their own (DIR/shuffle.txt); ballot: all in the ballot's order",
                           [&](const char* value) {
                               // A wrong word leaves make.order unset, but the command does not
                               // run then, since main() stops at valueProblem first.
                               if (std::string_view(value) == "shuffled")
                                   make.order = FolderOrder::Shuffled;
                               else if (std::string_view(value) == "ballot")
                                   make.order = FolderOrder::Ballot;
                               else if (valueProblem.empty())
                                   valueProblem
                                       = std::string("--order takes shuffled or ballot, not ")
                                       + value;
                           }},
                       {"allow-8bit", 0, nullptr,
                           "only warn about names with bytes outside printable ASCII",
                           [&](const char*) { make.allow8bit = true; }},
                       {"keys", 0, nullptr,
                           "the voter's README.txt says to put the vote key in the mail",
                           [&](const char*) { make.keys = true; }}},
                makeLevelsRows),
            [&](const std::string& dir) {
                // The folder is known only after the options have been read, so it joins them
                // here.
                make.dir = dir;
                return RunMake(make);
            }},
        {"levels", "DIR",
            "measures each entry of DIR/" + vote
                + " as the program plays it and writes the gains\n"
                  "that level them to DIR/levels.txt, keeping its settings",
            Joined({HelpRow(help)}, levelsCommandRows),
            [&](const std::string& dir) { return RunLevels(dir, levelsOnly); }},
        {"check", "DIR", "reads DIR/" + vote + " as the program does and shows each entry's module",
            {HelpRow(help),
                {"max-length", 0, "M:SS", "warn about entries longer than this",
                    [&](const char* value) {
                        if (!ReadMaxLength(value, maxLength) && valueProblem.empty())
                            valueProblem = "--max-length takes minutes:seconds, such as 5:00";
                    }},
                {"entrants", 0, "FILE",
                    "also look for these entrants (one a line: handles, names, addresses,\n"
                    "comma-separated), e-mail addresses and URLs in every entry's texts",
                    [&](const char* file) { entrants = file; }},
                {"allow", 0, "FILE",
                    "with --entrants: hits the organiser has cleared, lines CATEGORY/FILE: NAME\n"
                    "(NAME an entrant's name, or \"e-mail address\" or \"URL\")",
                    [&](const char* file) { allow = file; }},
                {"ballot", 0, "FILE",
                    "check FILE (a voter's returned ballot) against DIR's folders in place of\n"
                    "DIR/"
                        + vote + ": every entry it lacks, every one DIR does not have",
                    [&](const char* file) { returnedBallot = file; }}},
            [&](const std::string& dir) {
                // Tested when the command runs and not while reading options, so that --allow may
                // come before --entrants. Nothing has been checked or printed at this point.
                if (!allow.empty() && entrants.empty()) {
                    std::fprintf(stderr, "vexomir-ballot check: --allow needs --entrants\n");
                    return exitFailed;
                }
                // The names are looked for even when the ballot check has found problems, and the
                // larger of the two statuses becomes the exit status.
                int status = RunCheck(dir, maxLength, returnedBallot);
                return entrants.empty() ? status
                                        : std::max(status, RunAnonymityCheck(dir, entrants, allow));
            }},
        {"pack", "DIR", "checks DIR, then zips what a voter needs under one folder named after DIR",
            {HelpRow(help),
                {"output", 'o', "FILE.zip", "the zip to write (default: DIR.zip beside DIR)",
                    [&](const char* file) { zipOutput = file; }}},
            [&](const std::string& dir) { return RunPack(dir, zipOutput); }},
        {"keys", "--count N -o FILE",
            "writes N new vote keys, one a line, to FILE: hand each voter one",
            {HelpRow(help),
                {"count", 0, "N", "how many keys (1 to 1000000)",
                    [&](const char* value) { keyCount = value; }},
                {"output", 'o', "FILE", "the file to write; it must not exist yet",
                    [&](const char* file) { keysOutput = file; }}},
            [&](const std::string&) {
                // Taken as text and converted here, so a missing --count and a bad one get the
                // same message. "12x" leaves end at the 'x', "-5" falls below 1, and a number too
                // large for long long comes back as the largest one and fails the upper limit.
                char* end = nullptr;
                long long count = std::strtoll(keyCount.c_str(), &end, 10);
                if (keyCount.empty() || *end || keyCount[0] == '+' || count < 1 || count > 1000000)
                    return Usage("keys --count takes a whole number from 1 to 1000000", usage);
                if (keysOutput.empty()) return Usage("keys needs -o FILE", usage);
                return RunKeys(count, keysOutput);
            }},
    };
    // The table had to exist before its usage could be made. The keys command holds a reference to
    // this string, so it sees the finished text when it runs.
    usage = UsageText(commands);

    if (argc < 2) return Usage("no command given", usage);
    std::string_view name = argv[1];
    // These two words are recognised here only in the command's place; after a command's name they
    // go through that command's own --help row.
    if (name == "--help" || name == "-h") {
        std::fputs(usage.c_str(), stdout);
        return exitOk;
    }
    if (name == "--version") {
        std::puts("vexomir-ballot " VEXOMIR_VERSION);
        return exitOk;
    }
    // Points into the table, which is const and so never moves its rows.
    const Command* command = nullptr;
    for (const Command& row : commands)
        if (name == row.name) command = &row;
    if (!command) return Usage("unknown command " + std::string(name), usage);

    std::vector<std::string> operands;
    std::string problem;
    // Shifted by one, so that the command's name stands where a program's name normally would and
    // the options begin after it.
    if (!ReadOptions(argc - 1, argv + 1, command->options, operands, problem))
        return Usage(problem + " for " + command->name, usage);
    // Comes before the test for help, so a bad value is reported even when --help was given too.
    if (!valueProblem.empty()) return Usage(valueProblem, usage);
    // Comes before the operands are counted, so that "make --help" needs no folder.
    if (help) {
        std::fputs((UsageLine(*command, true) + CommandHelp(*command)).c_str(), stdout);
        return exitOk;
    }
    // Compares the text shown in the usage, so rewording a row's operands changes how its command
    // is called.
    bool takesFolder = std::string_view(command->operands) == "DIR";
    if (!takesFolder) {
        if (!operands.empty()) return Usage(std::string(command->name) + " takes no folder", usage);
        return command->run("");
    }
    if (operands.size() != 1) return Usage("give exactly one folder", usage);
    return command->run(operands[0]);
}
