// Reading the entries file and naming each entry for the results.
#include "EntryNames.h"

#include "Folders.h"
#include "ModuleTexts.h"
#include "Windows1252.h"

#include <set>

namespace {

// Empty fields are kept, so n tabs always give n + 1 fields: "A<TAB>B<TAB><TAB>C" gives four, the
// third empty. ReadEntriesFile relies on this when it counts fields and looks for empty ones.
std::vector<std::string> SplitTabs(std::string_view line)
{
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        size_t tab = line.find('\t', start);
        fields.emplace_back(line.substr(start, tab == line.npos ? line.npos : tab - start));
        if (tab == line.npos) return fields;
        start = tab + 1;
    }
}

// Picks the length by range, then puts six bits in each trailing byte: U+00E9 becomes 0xC0 | 3 and
// 0x80 | 0x29, the bytes C3 A9. The value is not checked, so it must be a valid code point.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string ShownText(std::string_view text)
{
    bool utf8 = true;
    // The whole text is tried first, so that one bad sequence makes all of it Windows-1252 and the
    // two encodings are never mixed in one name.
    for (size_t at = 0; at < text.size() && utf8;) utf8 = DecodeUtf8(text, at) != notUtf8;
    std::string shown;
    bool space = false;
    for (size_t at = 0; at < text.size();) {
        char32_t c = utf8 ? DecodeUtf8(text, at)
                          : Windows1252ToCodePoint(static_cast<unsigned char>(text[at++]));
        if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0) || c == 0) c = ' ';
        if (c == ' ') {
            // A space is only remembered here and written before the next visible character.
            // Leading and trailing ones thus vanish and runs shrink to one: "  A <TAB> B " becomes
            // "A B".
            space = !shown.empty();
            continue;
        }
        if (space) shown += ' ';
        space = false;
        AppendUtf8(shown, c);
    }
    return shown;
}

// An author without a title is not used: the file name stands alone then.
std::string LabelText(const EntryLabel& label, const std::string& fileName)
{
    std::string title = ShownText(label.title), author = ShownText(label.author);
    if (title.empty()) return ShownText(fileName);
    return author.empty() ? title : title + " by " + author;
}

// Reading goes on after a bad line, so one run reports them all; the lines that fit are in
// `entries` even when the result is false.
bool ReadEntriesFile(const std::string& path, EntriesFile& entries, Messages& messages)
{
    std::string bytes, error;
    if (!ReadWholeFile(path, bytes, error)) {
        messages.Error(path, "cannot read: " + error);
        return false;
    }
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);  // a Windows editor's mark
    int bad = 0, number = 0;
    for (size_t start = 0; start < bytes.size(); ++number) {
        size_t end = bytes.find('\n', start);
        std::string_view line(
            bytes.data() + start, (end == bytes.npos ? bytes.size() : end) - start);
        // Moved on before the checks below, as a skipped line leaves the loop body early.
        start = end == bytes.npos ? bytes.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == line.npos || line[0] == '#') continue;
        std::vector<std::string> fields = SplitTabs(line);
        std::string problem;
        // The order matters: the fields are indexed only once there are at least three, and
        // emplace comes last, so that only a line without other problems is stored. Of two lines
        // for one entry the first stays.
        if (fields.size() < 3 || fields.size() > 4)
            problem = std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields")
                + ", not CATEGORY, FILE, TITLE and AUTHOR separated by tabs";
        else if (fields[0].empty() || fields[1].empty())
            problem = "no category or no file name";
        else if (ShownText(fields[2]).empty())
            problem = "no title";
        else if (!entries
                      .emplace(std::pair(fields[0], fields[1]),
                          EntryLabel{fields[2], fields.size() > 3 ? fields[3] : ""})
                      .second)
            problem = "entry " + Quoted(fields[1]) + " of category " + Quoted(fields[0])
                + " is named twice";
        if (!problem.empty()) {
            messages.Error(path, number + 1, problem);
            ++bad;
        }
    }
    return bad == 0;
}

// The result has the shape of `results`: labels[c][e] names entry e of category c.
std::vector<std::vector<std::string>> EntryLabels(const std::vector<CategoryResult>& results,
    const EntriesFile& entries, const std::string& entriesPath, const std::string& moduleFolder,
    Messages& messages)
{
    std::vector<std::vector<std::string>> labels;
    std::set<std::pair<std::string, std::string>> onBallot;
    for (const CategoryResult& category : results) {
        labels.emplace_back();
        for (const EntryResult& entry : category.entries) {
            // The raw names are compared byte for byte; ShownText is applied only to the label.
            auto key = std::pair(category.name, entry.name);
            onBallot.insert(key);
            EntryLabel label;
            if (auto given = entries.find(key); given != entries.end()) {
                label = given->second;
            } else if (!moduleFolder.empty()) {
                ModuleTexts texts;
                std::string problem;
                std::string path = JoinPath(JoinPath(moduleFolder, category.name), entry.name);
                // A module that cannot be read is not reported: the label stays empty and
                // LabelText falls back to the file name.
                if (ReadModuleTexts(path, texts, problem)) label = {texts.title, texts.artist};
            }
            labels.back().push_back(LabelText(label, entry.name));
        }
    }
    // Runs after all categories, when onBallot is complete.
    for (const auto& [key, label] : entries)
        if (!onBallot.count(key))
            messages.Warning(entriesPath,
                "entry " + Quoted(key.second) + " of category " + Quoted(key.first)
                    + " is not on the ballot");
    return labels;
}
