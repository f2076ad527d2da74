// What the results call each entry: "Title by Author" from the entries file, else from the
// module's own title and artist, else the entry's file name. Start at EntryLabels.
#pragma once

#include "Messages.h"
#include "Tally.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct EntryLabel {
    std::string title;
    std::string author;
};

// category and file name to the entry's title and author
using EntriesFile = std::map<std::pair<std::string, std::string>, EntryLabel>;

// Lines "CATEGORY<TAB>FILE<TAB>TITLE[<TAB>AUTHOR]"; empty lines and lines starting with '#'
// are skipped. False when the file cannot be read or a line does not fit, each such line
// reported with its number.
bool ReadEntriesFile(const std::string& path, EntriesFile& entries, Messages& messages);

// "Title by Author", the title alone, or the file name when there is no title.
std::string LabelText(const EntryLabel& label, const std::string& fileName);

// A name as it is shown: UTF-8 (other bytes read as Windows-1252, the code page of the ballot's
// names), control characters as spaces, runs of spaces as one, none at either end.
std::string ShownText(std::string_view text);

// Each entry's label, by category and entry in the ballot's order: from `entries`, else from the
// module in moduleFolder/CATEGORY/FILE (no module is read when moduleFolder is empty). Entries
// of the entries file (entriesPath) that are not on the ballot are warnings.
std::vector<std::vector<std::string>> EntryLabels(const std::vector<CategoryResult>& results,
    const EntriesFile& entries, const std::string& entriesPath, const std::string& moduleFolder,
    Messages& messages);
