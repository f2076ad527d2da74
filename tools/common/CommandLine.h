// The tools' command lines as tables: each option one row, read with getopt_long and listed
// in the help from the same row, so that a new option is one more row.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct OptionRow {
    const char* name;   // the long name, without "--"
    char letter;        // the short name, or 0
    const char* value;  // what the value is, as the help shows it ("FILE"); null for a switch
    std::string help;   // one line or more, split at '\n'
    // Keeps the value (null for a switch). Values are never empty: that is refused before.
    std::function<void(const char* value)> take;
};

// Reads the options of args[1..] (args[0] names the tool or command): options may stand
// before, between and after the operands, and "--" ends them. The operands are what is left.
// False with the problem ("unknown option --x", "--csv needs a value") for bad usage.
bool ReadOptions(int count, char** args, const std::vector<OptionRow>& rows,
    std::vector<std::string>& operands, std::string& problem);

// The rows as help lines ("  -o, --output FILE  what it does"), `indent` before each.
std::string OptionsHelp(const std::vector<OptionRow>& rows, const std::string& indent = "  ");
