// The tools' command lines from their tables: options anywhere among the operands, "--" ending
// them, and each kind of bad usage said in words; the help's columns.
#include "CommandLine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs hand-written argument lists through ReadOptions and compares the outcome with a table, then
// checks the layout that OptionsHelp gives its rows. Parse turns one case's words into an argv and
// gathers the return value, the operands and the problem text in a Parsed. The rows' handlers add
// to the same object while ReadOptions runs, so a case also pins the order in which options take
// effect.
struct Parsed {
    bool read = false;
    std::string taken;  // each row run, "name=value" or "name", in order
    std::vector<std::string> operands;
    std::string problem;
};

Parsed Parse(std::vector<std::string> words)
{
    Parsed parsed;
    // The handler copies name, as it runs after this lambda has returned; parsed is held by
    // reference and outlives the rows. A null value leaves the bare name, so --force and then -o
    // x.txt give "force output=x.txt".
    auto row = [&](const char* name, char letter, const char* value) {
        return OptionRow{name, letter, value, "what it does", [&parsed, name](const char* v) {
                             parsed.taken += std::string(parsed.taken.empty() ? "" : " ") + name
                                 + (v ? std::string("=") + v : "");
                         }};
    };
    const std::vector<OptionRow> rows
        = {row("output", 'o', "FILE"), row("force", 0, nullptr), row("csv", 0, "FILE")};
    // Goes in before the pointers are taken: inserting later could move the strings that args
    // points into.
    words.insert(words.begin(), "tool");
    std::vector<char*> args;
    for (std::string& word : words) args.push_back(word.data());
    parsed.read = ReadOptions(
        static_cast<int>(args.size()), args.data(), rows, parsed.operands, parsed.problem);
    return parsed;
}

TEST(ReadOptions, OptionsAnywhereAndEachBadUsageSaid)
{
    const struct {
        std::vector<std::string> words;
        bool read;
        std::string taken;
        std::vector<std::string> operands;
        std::string problem;
    } cases[] = {
        {{"a", "--force", "b", "-o", "x.txt"}, true, "force output=x.txt", {"a", "b"}, ""},
        {{"--csv=r.csv", "-oy", "a"}, true, "csv=r.csv output=y", {"a"}, ""},
        {{"a", "--", "--force", "-o"}, true, "", {"a", "--force", "-o"}, ""},
        {{"--nope", "a"}, false, "", {}, "unknown option --nope"},
        {{"-z"}, false, "", {}, "unknown option -z"},
        {{"a", "--csv"}, false, "", {}, "--csv needs a value"},
        {{"a", "-o"}, false, "", {}, "-o needs a value"},
        {{"--force=yes"}, false, "", {}, "--force takes no value"},
        {{"--csv="}, false, "", {}, "--csv needs a value, not an empty one"},
        {{"-o", ""}, false, "", {}, "-o needs a value, not an empty one"},
    };
    for (int round = 0; round < 2; ++round)  // a second reading starts afresh
        for (const auto& c : cases) {
            std::string shown;
            for (const std::string& word : c.words) shown += " [" + word + "]";
            SCOPED_TRACE(shown);
            Parsed parsed = Parse(c.words);
            EXPECT_EQ(parsed.read, c.read);
            EXPECT_EQ(parsed.problem, c.problem);
            // After a refused reading only the result and the message count; taken and operands
            // are left unchecked.
            if (!c.read) continue;
            EXPECT_EQ(parsed.taken, c.taken);
            EXPECT_EQ(parsed.operands, c.operands);
        }
}

// One column for every row's text, a row's later lines under its first.
TEST(OptionsHelp, TextsInOneColumn)
{
    const std::vector<OptionRow> rows = {
        {"output", 'o', "FILE", "where it goes", nullptr},
        {"force", 0, nullptr, "replace it\nwhatever it holds", nullptr},
    };
    // The longest left part, "-o, --output FILE", is 17 characters; with the indent of 2 and a gap
    // of 2, texts start after 21.
    EXPECT_EQ(OptionsHelp(rows, "  "),
        "  -o, --output FILE  where it goes\n"
        "  --force            replace it\n"
        "                     whatever it holds\n");
}

}  // namespace
