// The anonymity check: each entrant's names in the search form, looked for in each field of
// each entry, also across the pieces of a field (greetings spread over sample names).
#include "Anonymity.h"

#include "ExitStatus.h"
#include "Folders.h"
#include "Messages.h"
#include "ModuleTexts.h"
#include "Text.h"
#include "VoteFile.h"
#include "VoteSheet.h"

#include <cstring>

namespace {

// Shorter names are only taken as whole words: "Jo" would be found inside too many texts.
constexpr size_t shortestInside = 3;

bool IsWordByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

std::string Trimmed(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// The words of a text in the search form.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words(1);
    for (unsigned char c : text) {
        if (IsWordByte(c))
            words.back() += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        else if (!words.back().empty())
            words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

std::string Shown(const std::string& text) { return Quoted(Printable(text)); }

bool IsAsciiWordByte(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x80 && IsWordByte(byte);
}

// name@host.domain: a local part of word bytes and ._%+-, a host of labels joined by dots.
bool HoldsAddress(const std::string& text)
{
    for (size_t at = text.find('@'); at != text.npos; at = text.find('@', at + 1)) {
        size_t local = at;
        while (local > 0
            && (IsAsciiWordByte(text[local - 1]) || std::strchr("._%+-", text[local - 1])))
            --local;
        size_t end = at + 1;
        while (end < text.size()
            && (IsAsciiWordByte(text[end]) || text[end] == '-' || text[end] == '.'))
            ++end;
        std::string host = text.substr(at + 1, end - at - 1);
        while (!host.empty() && host.back() == '.') host.pop_back();  // a sentence's full stop
        size_t dot = host.find('.');
        if (local < at && dot != host.npos && dot > 0 && host.find("..") == host.npos) return true;
    }
    return false;
}

// http://, https:// or ftp:// followed by something, or www. at the start of a word.
bool HoldsUrl(const std::string& text)
{
    std::string lower = Lower(text);
    for (const char* start : {"http://", "https://", "ftp://", "www."}) {
        size_t length = std::strlen(start);
        for (size_t at = lower.find(start); at != lower.npos; at = lower.find(start, at + 1)) {
            bool wordStart = at == 0 || !IsAsciiWordByte(lower[at - 1]);
            bool followed = at + length < lower.size() && lower[at + length] != ' ';
            if (wordStart && followed) return true;
        }
    }
    return false;
}

}  // namespace

std::string SearchForm(const std::string& text)
{
    std::string form;
    for (const std::string& word : Words(text)) form += word;
    return form;
}

bool ReadEntrants(const std::string& path, std::vector<Entrant>& entrants, std::string& error)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    int number = 0;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        std::string line = Trimmed(bytes.substr(start, end == bytes.npos ? end : end - start));
        start = end == bytes.npos ? bytes.size() : end + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        Entrant entrant;
        entrant.line = number;
        for (size_t from = 0; from <= line.size();) {
            size_t comma = line.find(',', from);
            std::string name
                = Trimmed(line.substr(from, comma == line.npos ? comma : comma - from));
            from = comma == line.npos ? line.size() + 1 : comma + 1;
            if (!SearchForm(name).empty()) entrant.names.push_back(name);
        }
        if (!entrant.names.empty()) entrants.push_back(entrant);
    }
    if (entrants.empty()) {
        error = "names no entrant (one a line: handles, names and addresses, separated by commas)";
        return false;
    }
    return true;
}

std::vector<TextHit> FindHits(const TextField& field, const std::vector<Entrant>& entrants)
{
    std::vector<TextHit> hits;
    // The pieces one after another in the search form, with where each piece starts.
    std::string joined;
    std::vector<size_t> starts;
    std::vector<std::vector<std::string>> words;
    for (const std::string& piece : field.pieces) {
        starts.push_back(joined.size());
        joined += SearchForm(piece);
        words.push_back(Words(piece));
    }
    auto pieceAt = [&](size_t at) {
        size_t p = 0;
        while (p + 1 < starts.size() && starts[p + 1] <= at) ++p;
        return p;
    };
    auto span = [&](size_t first, size_t last, const std::string& what) {
        TextHit hit;
        hit.field = field.labels[first];
        if (last > first) hit.field += " to " + field.labels[last];
        for (size_t p = first; p <= last; ++p)
            hit.text += (p > first ? " | " : "") + field.pieces[p];
        hit.what = what;
        hits.push_back(hit);
    };
    for (const Entrant& entrant : entrants) {
        for (const std::string& name : entrant.names) {
            std::string form = SearchForm(name);
            std::string what = "entrant " + Shown(entrant.names[0]) + " (line "
                + std::to_string(entrant.line) + ")";
            if (name != entrant.names[0]) what += " as " + Shown(name);
            if (form.size() < shortestInside) {
                for (size_t p = 0; p < words.size(); ++p)
                    for (const std::string& word : words[p])
                        if (word == form) {
                            span(p, p, what);
                            break;
                        }
                continue;
            }
            size_t lastEnd = 0;
            for (size_t at = joined.find(form); at != joined.npos; at = joined.find(form, at + 1)) {
                if (at < lastEnd) continue;  // one hit per stretch of pieces
                size_t first = pieceAt(at), last = pieceAt(at + form.size() - 1);
                span(first, last, what);
                lastEnd = starts.size() > last + 1 ? starts[last + 1] : joined.size();
                at = lastEnd - 1;
            }
        }
    }
    for (size_t p = 0; p < field.pieces.size(); ++p) {
        if (HoldsAddress(field.pieces[p])) span(p, p, "an e-mail address");
        if (HoldsUrl(field.pieces[p])) span(p, p, "a URL");
    }
    return hits;
}

namespace {

std::vector<TextField> EntryFields(const std::string& name, const ModuleTexts* texts)
{
    std::vector<TextField> fields = {{{"file name"}, {name}}};
    if (!texts) return fields;
    fields.push_back({{"title"}, {texts->title}});
    fields.push_back({{"artist"}, {texts->artist}});
    TextField message, samples, instruments;
    std::string line;
    for (size_t at = 0, number = 1; at <= texts->message.size(); ++at) {
        char c = at < texts->message.size() ? texts->message[at] : '\n';
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        if (c == '\r' && at + 1 < texts->message.size() && texts->message[at + 1] == '\n') ++at;
        message.labels.push_back("message line " + std::to_string(number++));
        message.pieces.push_back(line);
        line.clear();
    }
    for (size_t i = 0; i < texts->samples.size(); ++i) {
        samples.labels.push_back("sample " + std::to_string(i + 1));
        samples.pieces.push_back(texts->samples[i]);
    }
    for (size_t i = 0; i < texts->instruments.size(); ++i) {
        instruments.labels.push_back("instrument " + std::to_string(i + 1));
        instruments.pieces.push_back(texts->instruments[i]);
    }
    for (TextField* field : {&message, &samples, &instruments})
        if (!field->pieces.empty()) fields.push_back(*field);
    return fields;
}

}  // namespace

int RunAnonymityCheck(const std::string& dir, const std::string& entrantsFile)
{
    Messages messages;
    std::vector<Entrant> entrants;
    std::string error, bytes;
    if (!ReadEntrants(entrantsFile, entrants, error)) {
        messages.Error(entrantsFile, error);
        return exitFailed;
    }
    std::string votePath = JoinPath(dir, voteFileName);
    if (!ReadWholeFile(votePath, bytes, error)) {
        messages.Error(votePath, "cannot read: " + error);
        return exitFailed;
    }
    auto sheet = VoteSheet::FromBytes(votePath.c_str(), bytes);
    int entries = 0, hits = 0, named = 0;
    for (int c = 0; c < sheet->GetCategoryCount(); ++c) {
        std::string folder = JoinPath(dir, sheet->GetCategoryName(c));
        for (int e = 0; e < sheet->GetEntryCount(c); ++e) {
            std::string name = sheet->GetEntryName(c, e);
            std::string path = JoinPath(folder, name);
            ModuleTexts texts;
            bool read = ReadModuleTexts(path, texts, error);
            if (!read) messages.Warning(path, "texts not checked: " + error);
            ++entries;
            int before = hits;
            for (const TextField& field : EntryFields(name, read ? &texts : nullptr))
                for (const TextHit& hit : FindHits(field, entrants)) {
                    messages.Error(path, hit.field + " " + Shown(hit.text) + ": " + hit.what);
                    ++hits;
                }
            named += hits > before;
        }
    }
    std::printf("anonymity: %d %s in %d of %d %s\n", hits, hits == 1 ? "hit" : "hits", named,
        entries, entries == 1 ? "entry" : "entries");
    return hits > 0 ? exitProblems : exitOk;
}
