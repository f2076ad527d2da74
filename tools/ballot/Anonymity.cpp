// The anonymity check: each entrant's names folded, looked for in each field of each entry,
// also across neighbouring pieces of a field (greetings spread over sample names); the hits of
// one name in one field make one line; the organiser's cleared pairs are left out. Start at
// RunAnonymityCheck.
#include "Anonymity.h"

#include "ExitStatus.h"
#include "Folders.h"
#include "Messages.h"
#include "ModuleTexts.h"
#include "SearchText.h"
#include "Text.h"
#include "VoteFile.h"
#include "VoteSheet.h"

#include <cstring>
#include <map>
#include <set>

namespace {

// Names of this many letters or fewer are taken only as whole words: "Mat" would be found in
// "format", "Ace" in "space".
constexpr size_t longestWholeWord = 3;

// Gives FindHits one unbroken form of a name: the words "dj" and "mat" become "djmat", which is
// then found however the field splits those letters into words or pieces.
std::u32string Joined(const std::vector<std::u32string>& words)
{
    std::u32string joined;
    for (const std::u32string& word : words) joined += word;
    return joined;
}

std::string Shown(const std::string& text) { return Quoted(Printable(text)); }

bool IsAsciiWordByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// name@host.domain: a local part of word bytes and ._%+-, a host of labels joined by dots.
bool HoldsAddress(const std::string& text)
{
    // Each '@' is tried in turn, since one used as decoration may come before a real address.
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

// A bare domain with a path: labels joined by dots, the last of two letters or more, then '/'
// and something: "soundcloud.com/dj". A name like "mt.lead-2494" has no path.
bool HoldsBareUrl(const std::string& lower)
{
    for (size_t slash = lower.find('/'); slash != lower.npos; slash = lower.find('/', slash + 1)) {
        // The first slash of "//" is skipped here. The second one has a slash before it, which
        // gives an empty host, and the test for a dot drops it.
        if (slash + 1 >= lower.size() || lower[slash + 1] == ' ' || lower[slash + 1] == '/')
            continue;
        size_t start = slash;
        while (start > 0
            && (IsAsciiWordByte(lower[start - 1]) || lower[start - 1] == '-'
                || lower[start - 1] == '.'))
            --start;
        std::string host = lower.substr(start, slash - start);
        size_t dot = host.rfind('.');
        if (dot == host.npos || dot == 0 || host.find("..") != host.npos || host[0] == '.')
            continue;
        // With "soundcloud.com/dj" the last dot is at 10 and the top label is "com". In "1.5/2" it
        // is "5", neither long enough nor a letter, so fractions and version numbers don't count.
        // The range a to z needs the text lower-cased by the caller.
        std::string top = host.substr(dot + 1);
        bool letters = top.size() >= 2;
        for (char c : top) letters = letters && c >= 'a' && c <= 'z';
        if (letters && (start == 0 || lower[start - 1] != '@')) return true;
    }
    return false;
}

// http://, https:// or ftp:// followed by something, www. at the start of a word, or a bare
// domain with a path.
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
    return HoldsBareUrl(lower);
}

std::string Label(const TextField::Piece& piece)
{
    // Number 0 marks a piece that is the only one of its kind, such as the title; numbered pieces
    // count from 1.
    return piece.number == 0 ? piece.kind : piece.kind + " " + std::to_string(piece.number);
}

// "sample 3", "samples 1-31", "samples 1, 16-17, instrument 2", "sample 31 to instrument 1".
std::string Places(const TextField& field, const std::vector<const TextHit*>& hits)
{
    // A stretch of neighbouring numbers of one kind, both ends included.
    struct Run {
        std::string kind;
        int from, to;
    };
    std::vector<Run> runs;
    std::vector<std::string> across;
    for (const TextHit* hit : hits) {
        const TextField::Piece &first = field.pieces[hit->first], &last = field.pieces[hit->last];
        // A hit that begins in one kind and ends in another has no single number range, so it is
        // kept apart and written after all the runs.
        if (first.kind != last.kind) {
            across.push_back(Label(first) + " to " + Label(last));
            continue;
        }
        // A hit that touches or overlaps the last run extends it. Hits in samples 1, 16 and 17
        // give the runs 1-1 and 16-17, written as "samples 1, 16-17". This relies on the hits
        // coming in field order, as FindHits makes them for a name.
        if (!runs.empty() && runs.back().kind == first.kind && first.number <= runs.back().to + 1) {
            runs.back().to = std::max(runs.back().to, last.number);
            continue;
        }
        runs.push_back({first.kind, first.number, last.number});
    }
    // The map sorts by kind, so this list keeps the order in which the kinds were first met. The
    // map's pointers into runs stay valid because runs no longer grows.
    std::vector<std::string> kinds;
    std::map<std::string, std::vector<const Run*>> ofKind;
    for (const Run& run : runs) {
        if (ofKind[run.kind].empty()) kinds.push_back(run.kind);
        ofKind[run.kind].push_back(&run);
    }
    std::string places;
    for (const std::string& kind : kinds) {
        const std::vector<const Run*>& own = ofKind[kind];
        if (!places.empty()) places += ", ";
        if (own.size() == 1 && own[0]->from == 0) {
            places += kind;
            continue;
        }
        bool one = own.size() == 1 && own[0]->from == own[0]->to;
        places += kind + (one ? " " : "s ");
        for (size_t r = 0; r < own.size(); ++r)
            places += (r ? ", " : "") + std::to_string(own[r]->from)
                + (own[r]->to > own[r]->from ? "-" + std::to_string(own[r]->to) : "");
    }
    for (const std::string& span : across) places += (places.empty() ? "" : ", ") + span;
    return places;
}

}  // namespace

// Keeps names and words in step: words[n] is the folded form of names[n]. A name that folds to no
// words is left out of both, and FindHits depends on that, as it takes the piece of a name's last
// word at size() - 1. The result may hold no names at all, which the caller has to check.
Entrant EntrantOf(int line, const std::vector<std::string>& names)
{
    Entrant entrant;
    entrant.line = line;
    for (const std::string& name : names) {
        std::vector<std::u32string> words = FoldedWords(name);
        if (words.empty()) continue;
        entrant.names.push_back(name);
        entrant.words.push_back(words);
    }
    return entrant;
}

bool ReadEntrants(const std::string& path, std::vector<Entrant>& entrants, std::string& error)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    SkipByteOrderMark(bytes);
    for (const auto [number, listed] : ListLines(bytes)) {
        const std::string line = TextFileLine(listed);
        std::vector<std::string> names;
        // The limit is <= so that an empty part after a last comma is still read; EntrantOf then
        // drops it. For "a,b" from goes 0, 2 and then 4, one past the size, which ends the loop.
        for (size_t from = 0; from <= line.size();) {
            size_t comma = line.find(',', from);
            names.push_back(std::string(Trimmed(
                std::string_view(line).substr(from, comma == line.npos ? comma : comma - from))));
            from = comma == line.npos ? line.size() + 1 : comma + 1;
        }
        Entrant entrant = EntrantOf(number, names);
        if (!entrant.names.empty()) entrants.push_back(entrant);
    }
    // An empty list is an error, because a check against no names would report success without
    // having looked for anybody.
    if (entrants.empty()) {
        error = "names no entrant (one a line: handles, names and addresses, separated by commas)";
        return false;
    }
    return true;
}

// Looks for names in the folded text of the whole field, but for addresses and URLs in each piece
// as written. A hit's first and last are indexes into field.pieces; its entrant is an index into
// entrants, or -1 for an address or URL.
std::vector<TextHit> FindHits(const TextField& field, const std::vector<Entrant>& entrants)
{
    std::vector<TextHit> hits;
    // Every word of the pieces one after another, and their letters joined, each with its piece.
    std::vector<std::u32string> words;
    // wordPiece runs parallel to words and letterPiece to joined. The pieces "ma" and "trix" give
    // joined "matrix" and letterPiece 0, 0, 1, 1, 1, 1, so a position in joined leads back to its
    // piece.
    std::vector<size_t> wordPiece, letterPiece;
    std::u32string joined;
    for (size_t p = 0; p < field.pieces.size(); ++p)
        for (std::u32string& word : FoldedWords(field.pieces[p].text)) {
            joined += word;
            letterPiece.insert(letterPiece.end(), word.size(), p);
            words.push_back(std::move(word));
            wordPiece.push_back(p);
        }
    for (size_t e = 0; e < entrants.size(); ++e) {
        const Entrant& entrant = entrants[e];
        for (size_t n = 0; n < entrant.names.size(); ++n) {
            // This text is also the key by which HitLines groups hits. The line number in it keeps
            // two entrants with the same first name apart.
            std::string what = "entrant " + Shown(entrant.names[0]) + " (line "
                + std::to_string(entrant.line) + ")";
            if (n > 0) what += " as " + Shown(entrant.names[n]);
            const std::vector<std::u32string>& name = entrant.words[n];
            std::u32string form = Joined(name);
            // One hit at most for each piece a hit starts in.
            size_t nextPiece = 0;
            // Hits must come from left to right. After one over pieces 2 to 3, nextPiece is 4 and
            // further hits of the same name starting in 2 or 3 are dropped.
            auto hit = [&](size_t first, size_t last) {
                if (first < nextPiece) return;
                hits.push_back({first, last, static_cast<int>(e), what});
                nextPiece = last + 1;
            };
            // The length is that of all the words together: "D J" has two letters and is matched
            // by words. It is found as "d" followed by "j", even in neighbouring pieces, or as the
            // single word "dj".
            if (form.size() <= longestWholeWord) {
                for (size_t w = 0; w < words.size(); ++w) {
                    bool same = w + name.size() <= words.size();
                    for (size_t k = 0; k < name.size() && same; ++k) same = words[w + k] == name[k];
                    if (same)
                        hit(wordPiece[w], wordPiece[w + name.size() - 1]);
                    else if (name.size() > 1 && words[w] == form)
                        hit(wordPiece[w], wordPiece[w]);
                }
                continue;
            }
            // Word and piece borders are ignored here. In the pieces "hello ma" and "trix" the
            // form "matrix" starts at letter 5 and ends at letter 10, which makes a hit from piece
            // 0 to piece 1.
            for (size_t at = joined.find(form); at != joined.npos; at = joined.find(form, at + 1))
                hit(letterPiece[at], letterPiece[at + form.size() - 1]);
        }
    }
    for (size_t p = 0; p < field.pieces.size(); ++p) {
        if (HoldsAddress(field.pieces[p].text)) hits.push_back({p, p, -1, "an e-mail address"});
        if (HoldsUrl(field.pieces[p].text)) hits.push_back({p, p, -1, "a URL"});
    }
    return hits;
}

// Groups the hits by their what text, in order of first appearance. The pointers refer to the
// caller's hits, but the returned lines hold copies only, so a temporary vector may be passed.
std::vector<HitLine> HitLines(const TextField& field, const std::vector<TextHit>& hits)
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<const TextHit*>> ofWhat;
    for (const TextHit& hit : hits) {
        if (ofWhat[hit.what].empty()) order.push_back(hit.what);
        ofWhat[hit.what].push_back(&hit);
    }
    std::vector<HitLine> lines;
    for (const std::string& what : order) {
        const std::vector<const TextHit*>& own = ofWhat[what];
        std::string text;
        // Only the first hit's text is quoted, its pieces parted by " | "; the others show in the
        // places and in the "x" count.
        for (size_t p = own[0]->first; p <= own[0]->last; ++p)
            text += (p > own[0]->first ? " | " : "") + field.pieces[p].text;
        HitLine line;
        line.entrant = own[0]->entrant;
        // These strings must match those FindHits sets and the kinds ReadAllowed stores, or a
        // cleared address or URL would be reported again. For a name the kind stays empty.
        line.kind = what == "an e-mail address" ? "e-mail address" : what == "a URL" ? "URL" : "";
        line.text = Places(field, own) + ": " + what
            + (own.size() > 1 ? " x" + std::to_string(own.size()) : "") + ": " + Shown(text);
        lines.push_back(line);
    }
    return lines;
}

namespace {

// Decides what a name may spread over, since FindHits joins only the pieces of one field. Title
// and artist are searched separately, while samples and instruments share a field, so a name may
// run from the last sample into the first instrument. Without texts only the file name is checked.
std::vector<TextField> EntryFields(const std::string& name, const ModuleTexts* texts)
{
    std::vector<TextField> fields = {{{{"file name", 0, name}}}};
    if (!texts) return fields;
    fields.push_back({{{"title", 0, ModuleText(texts->title)}}});
    fields.push_back({{{"artist", 0, ModuleText(texts->artist)}}});
    TextField message, names;
    int number = 1;
    const std::string messageText = ModuleText(texts->message);
    for (std::string_view line : Lines(messageText))
        for (size_t start = 0;;) {  // a lone CR ends a line too (trackers write it)
            // "a\rb" gives the two lines "a" and "b". When no CR is left, npos - start is more
            // than what remains and substr stops at the end of the line.
            size_t cr = line.find('\r', start);
            message.pieces.push_back(
                {"message line", number++, std::string(line.substr(start, cr - start))});
            if (cr == line.npos) break;
            start = cr + 1;
        }
    // Samples with empty names stay in as pieces, so the number shown is the sample's own place in
    // the module.
    for (size_t i = 0; i < texts->samples.size(); ++i)
        names.pieces.push_back({"sample", static_cast<int>(i + 1), ModuleText(texts->samples[i])});
    for (size_t i = 0; i < texts->instruments.size(); ++i)
        names.pieces.push_back(
            {"instrument", static_cast<int>(i + 1), ModuleText(texts->instruments[i])});
    for (TextField* field : {&message, &names})
        if (!field->pieces.empty()) fields.push_back(*field);
    return fields;
}

// The organiser's cleared pairs: "CATEGORY/FILE: NAME", NAME one of an entrant's names, or
// "e-mail address" or "URL" for those found in that entry.
struct Cleared {
    int line;
    std::string entry;  // lower-cased
    // Index into the entrants list, or -1 when kind is set instead. A pair that ReadAllowed
    // accepts has just one of the two.
    int entrant = -1;
    std::string kind;
    bool used = false;
};

// Stops at the first bad line and, unlike ReadEntrants, reports the error itself, so the caller
// only has to give up.
bool ReadAllowed(const std::string& path, const std::vector<Entrant>& entrants,
    std::vector<Cleared>& cleared, Messages& messages)
{
    std::string bytes, error;
    if (!ReadWholeFile(path, bytes, error)) {
        messages.Error(path, "cannot read: " + error);
        return false;
    }
    SkipByteOrderMark(bytes);
    for (const auto [number, listed] : ListLines(bytes)) {
        const std::string line = TextFileLine(listed);
        // The first colon parts entry from name, so the name may hold further colons but the entry
        // may not.
        size_t colon = line.find(':');
        std::string where = path + ":" + std::to_string(number);
        if (colon == line.npos) {
            messages.Error(where, "not CATEGORY/FILE: NAME");
            return false;
        }
        Cleared pair;
        pair.line = number;
        pair.entry = Lower(Trimmed(std::string_view(line).substr(0, colon)));
        std::string name(Trimmed(std::string_view(line).substr(colon + 1)));
        std::vector<std::u32string> words = FoldedWords(name);
        if (Lower(name) == "e-mail address" || Lower(name) == "url")
            pair.kind = Lower(name) == "url" ? "URL" : "e-mail address";
        // The folded words are compared, and the first entrant with an equal name is taken. As
        // only the entrant's index is stored, the pair clears hits of all that entrant's names in
        // the entry. "URL" and "e-mail address" were settled before and are not looked up here.
        for (size_t e = 0; e < entrants.size() && pair.kind.empty() && pair.entrant < 0; ++e)
            for (const auto& entrantWords : entrants[e].words)
                if (entrantWords == words) pair.entrant = static_cast<int>(e);
        if (pair.entrant < 0 && pair.kind.empty()) {
            messages.Error(
                where, Shown(name) + " is no entrant's name, nor \"e-mail address\" or \"URL\"");
            return false;
        }
        cleared.push_back(pair);
    }
    return true;
}

}  // namespace

int RunAnonymityCheck(
    const std::string& dir, const std::string& entrantsFile, const std::string& allowFile)
{
    Messages messages;
    std::vector<Entrant> entrants;
    std::string error, bytes;
    if (!ReadEntrants(entrantsFile, entrants, error)) {
        messages.Error(entrantsFile, error);
        return exitFailed;
    }
    std::vector<Cleared> cleared;
    // Must come after ReadEntrants, because the cleared names are resolved to indexes into
    // entrants.
    if (!allowFile.empty() && !ReadAllowed(allowFile, entrants, cleared, messages))
        return exitFailed;
    std::string votePath = JoinPath(dir, voteFileName);
    if (!ReadWholeFile(votePath, bytes, error)) {
        messages.Error(votePath, "cannot read: " + error);
        return exitFailed;
    }
    auto sheet = VoteSheet::FromBytes(votePath.c_str(), bytes);
    int entries = 0, hits = 0, named = 0, allowed = 0;
    std::set<std::string> onBallot;
    for (int c = 0; c < sheet->GetCategoryCount(); ++c) {
        for (int e = 0; e < sheet->GetEntryCount(c); ++e) {
            std::string name = sheet->GetEntryName(c, e);
            std::string path = ModulePath(dir, sheet->GetCategoryName(c), name);
            // Built with an empty folder and lower-cased to compare equal to Cleared::entry.
            std::string entry = Lower(ModulePath("", sheet->GetCategoryName(c), name));
            onBallot.insert(entry);
            ModuleTexts texts;
            bool read = ReadModuleTexts(path, texts, error);
            // An unreadable module only warns: its file name is still checked, and the warning
            // doesn't change the exit status.
            if (!read) messages.Warning(path, "texts not checked: " + error);
            ++entries;
            int before = hits;
            for (const TextField& field : EntryFields(name, read ? &texts : nullptr))
                for (const HitLine& line : HitLines(field, FindHits(field, entrants))) {
                    bool clear = false;
                    // No break at the first match: a pair listed twice is marked used both times,
                    // and neither draws the warning that it clears nothing.
                    for (Cleared& pair : cleared)
                        if (pair.entry == entry
                            && (line.entrant >= 0 ? pair.entrant == line.entrant
                                                  : pair.kind == line.kind)) {
                            pair.used = clear = true;
                        }
                    if (clear) {
                        ++allowed;
                        continue;
                    }
                    messages.Error(path, line.text);
                    ++hits;
                }
            // Adds 1 for an entry with at least one uncleared line, however many it has.
            named += hits > before;
        }
    }
    // Runs only after the whole ballot, when onBallot and the used marks are complete.
    for (const Cleared& pair : cleared) {
        std::string where = allowFile + ":" + std::to_string(pair.line);
        if (!onBallot.count(pair.entry))
            messages.Warning(where, Shown(pair.entry) + " is no entry of the ballot");
        else if (!pair.used)
            messages.Warning(where, "clears nothing: nothing of it is found in that entry");
    }
    std::printf("anonymity: %d %s in %d of %d %s", hits, hits == 1 ? "hit" : "hits", named, entries,
        entries == 1 ? "entry" : "entries");
    if (!allowFile.empty())
        std::printf(", %d cleared by %s", allowed, Printable(allowFile).c_str());
    std::printf("\n");
    // Cleared lines and warnings leave the status at exitOk; only hits that were not cleared make
    // it exitProblems.
    return hits > 0 ? exitProblems : exitOk;
}
