// Options read with getopt_long from a table of rows.
#include "CommandLine.h"

#include <algorithm>
#include <getopt.h>

namespace {

// getopt_long's value for a row: its letter, else a number above every character.
int ValueOf(const OptionRow& row, size_t index)
{
    // The cast keeps a letter within 0 to 255 even where plain char is signed, so it can't meet a
    // row number: row 3 without a letter gives 259.
    return row.letter ? static_cast<unsigned char>(row.letter) : 256 + static_cast<int>(index);
}

std::string NameOf(const OptionRow& row)
{
    return row.letter ? std::string("-") + row.letter : std::string("--") + row.name;
}

std::string Left(const OptionRow& row)
{
    std::string left = row.letter ? std::string("-") + row.letter + ", " : "";
    left += std::string("--") + row.name;
    if (row.value) left += std::string(" ") + row.value;
    return left;
}

}  // namespace

// Builds getopt_long's two tables from the rows, then maps each value it returns back to its row
// with `rowOf`. Each `take` runs as soon as its option is read, so when this returns false the
// options before the bad one have already been taken; `operands` is then left as it was.
bool ReadOptions(int count, char** args, const std::vector<OptionRow>& rows,
    std::vector<std::string>& operands, std::string& problem)
{
    std::vector<option> longOptions;
    std::string shortOptions = ":";  // a missing value is told apart from an unknown option
    for (size_t i = 0; i < rows.size(); ++i) {
        const OptionRow& row = rows[i];
        longOptions.push_back(
            {row.name, row.value ? required_argument : no_argument, nullptr, ValueOf(row, i)});
        if (row.letter) shortOptions += std::string(1, row.letter) + (row.value ? ":" : "");
    }
    // getopt_long finds the end of the table by this all-zero entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});
    auto rowOf = [&](int value) -> const OptionRow* {
        for (size_t i = 0; i < rows.size(); ++i)
            if (ValueOf(rows[i], i) == value) return &rows[i];
        return nullptr;
    };

    // Keeps getopt from printing its own messages; the caller gets them in `problem`.
    opterr = 0;
    optind = 0;  // from the start, and with getopt's own state reset
    for (int value;
         (value = getopt_long(count, args, shortOptions.c_str(), longOptions.data(), nullptr))
         != -1;) {
        if (value == ':') {
            const OptionRow* row = rowOf(optopt);
            problem = (row ? NameOf(*row) : std::string(args[optind - 1])) + " needs a value";
            return false;
        }
        const OptionRow* row = value == '?' ? nullptr : rowOf(value);
        // A long switch given a value, as in "--name=x", comes back as '?' with its row's number
        // in `optopt`.
        if (value == '?' && optopt >= 256 && rowOf(optopt)) {
            problem = NameOf(*rowOf(optopt)) + " takes no value";
            return false;
        }
        // An unknown long option leaves `optopt` at 0, so the argument getopt has just passed is
        // named instead.
        if (!row) {
            problem = "unknown option "
                + (optopt && optopt < 256 ? std::string("-") + static_cast<char>(optopt)
                                          : std::string(args[optind - 1]));
            return false;
        }
        // Catches "--name=" and a quoted empty argument, so that `take` can rely on a non-empty
        // value.
        if (optarg && !*optarg) {
            problem = NameOf(*row) + " needs a value, not an empty one";
            return false;
        }
        row->take(row->value ? optarg : nullptr);
    }
    // getopt_long has moved the operands behind the options by now, reordering `args` itself.
    operands.assign(args + optind, args + count);
    return true;
}

std::string OptionsHelp(const std::vector<OptionRow>& rows, const std::string& indent)
{
    size_t column = 0;
    for (const OptionRow& row : rows) column = std::max(column, Left(row).size());
    std::string help;
    for (const OptionRow& row : rows) {
        std::string left = Left(row);
        std::string_view text = row.help;
        bool first = true;
        while (true) {
            size_t end = text.find('\n');
            help += indent + (first ? left : "")
                + std::string(column + 2 - (first ? left.size() : 0), ' ')
                + std::string(text.substr(0, end)) + "\n";
            first = false;
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    }
    return help;
}
