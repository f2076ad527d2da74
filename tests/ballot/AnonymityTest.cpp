// The anonymity check's search of texts: entrants' names folded, whole words for short ones,
// across neighbouring pieces, addresses and URLs, one line per name and field; and the texts
// decoded again from the bytes a tracker wrote.
#include "Anonymity.h"

#include "SearchText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

TextField One(const char* kind, const std::string& text) { return {{{kind, 0, text}}}; }

TextField Pieces(const char* kind, const List& texts)
{
    TextField field;
    for (size_t i = 0; i < texts.size(); ++i)
        field.pieces.push_back({kind, static_cast<int>(i + 1), texts[i]});
    return field;
}

List Lines(const TextField& field, const std::vector<Entrant>& entrants)
{
    List found;
    for (const HitLine& line : HitLines(field, FindHits(field, entrants)))
        found.push_back(line.text);
    return found;
}

TEST(Anonymity, FindsNamesAndAddresses)
{
    std::vector<Entrant> entrants = {EntrantOf(2, {"Dj-Blip", "Bob Smith", "bob@example.org"}),
        EntrantOf(5, {"Jo"}), EntrantOf(6, {"Mat", "Art", "Ace", "Tim"}), EntrantOf(7, {"DJ X"}),
        EntrantOf(8, {"Müller"}), EntrantOf(9, {"Bjorn"})};
    const std::string blip = "entrant 'Dj-Blip' (line 2)";
    TextField crossing = Pieces("sample", {"kick", "greets dj"});
    crossing.pieces.push_back({"instrument", 1, "blip"});
    crossing.pieces.push_back({"instrument", 2, "lead"});
    struct {
        TextField field;
        List lines;
    } cases[] = {
        {One("title", "by djblip"), {"title: " + blip + ": 'by djblip'"}},
        {One("title", "D.J. B.L.I.P."), {"title: " + blip + ": 'D.J. B.L.I.P.'"}},
        {One("artist", "BOBSMITH"), {"artist: " + blip + " as 'Bob Smith': 'BOBSMITH'"}},
        // spread over neighbouring pieces, also from the samples into the instruments
        {Pieces("sample", {"greets: dj", "blip!", "x"}),
            {"samples 1-2: " + blip + ": 'greets: dj | blip!'"}},
        {crossing, {"sample 2 to instrument 1: " + blip + ": 'greets dj | blip'"}},
        // short names only as whole words
        {One("title", "Jolly Joker"), {}},
        {One("title", "hi jo!"), {"title: entrant 'Jo' (line 5): 'hi jo!'"}},
        {Pieces("sample", {"Original format", "the funny part", "in space", "such a long time!"}),
            {}},
        {One("title", "Mat's tune"), {"title: entrant 'Mat' (line 6): 'Mat's tune'"}},
        {One("title", "by dj-x"), {"title: entrant 'DJ X' (line 7): 'by dj-x'"}},
        {One("title", "by djx"), {"title: entrant 'DJ X' (line 7): 'by djx'"}},
        {One("title", "djxy"), {}},
        // folded: case, accents, separators
        {One("title", "MULLER"), {"title: entrant 'Müller' (line 8): 'MULLER'"}},
        {One("title", "Mu\xcc\x88ller"), {"title: entrant 'Müller' (line 8): 'Mu\xcc\x88ller'"}},
        {One("title", "by Bj\xc3\xb6rn"), {"title: entrant 'Bjorn' (line 9): 'by Bj\xc3\xb6rn'"}},
        // one line per name and field, with the places and the count
        {Pieces("sample",
             {"music by reg jo 01", "music by reg jo 02", "x", "music by reg jo 04",
                 "music by reg jo 05"}),
            {"samples 1-2, 4-5: entrant 'Jo' (line 5) x4: 'music by reg jo 01'"}},
        // addresses and URLs whoever they are
        {One("message line", "mail me: x.y@host.example.net"),
            {"message line: an e-mail address: 'mail me: x.y@host.example.net'"}},
        {One("title", "see WWW.example.org/me"), {"title: a URL: 'see WWW.example.org/me'"}},
        {One("title", "https://x.example"), {"title: a URL: 'https://x.example'"}},
        {One("title", "soundcloud.com/someone"), {"title: a URL: 'soundcloud.com/someone'"}},
        {One("title", "bob@example.org"),
            {"title: " + blip + " as 'bob@example.org': 'bob@example.org'",
                "title: an e-mail address: 'bob@example.org'"}},
        // what is no address or URL
        {One("title", "me@home, @ the party, x@y..org"), {}},
        {One("title", "http:// and awww.example and ftp:/"), {}},
        {Pieces("sample",
             {"mt.lead-2494-7e", "MixSynth3.bas", "roz/fit^rno^vdo", "see x.org/", "1.5/2"}),
            {}},
        {One("file name", "djblip-song.mod"), {"file name: " + blip + ": 'djblip-song.mod'"}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Lines(test.field, entrants), test.lines) << test.field.pieces[0].text;
}

// What libopenmpt gives (decoded with the code page it takes the format for) against what the
// tracker's user wrote.
TEST(Anonymity, DecodesModuleTexts)
{
    struct {
        const char* given;
        const char* meant;
    } cases[] = {
        {"Bj\xc3\xb7rn", "Bj\xc3\xb6rn"},                    // Windows-1252 "ö" read as CP437 "÷"
        {"M\xe2\x94\x9c\xe2\x95\x9dller", "M\xc3\xbcller"},  // UTF-8 read as CP437
        {"M\xc3\x83\xc2\xbcller", "M\xc3\xbcller"},          // UTF-8 read as Windows-1252
        {"M\xc3\xbcller", "M\xc3\xbcller"},                  // right as it is
        {"\xe2\x95\x90\xe2\x95\x90\xe2\x95\xa1 demo \xe2\x95\x9e",
            "\xe2\x95\x90\xe2\x95\x90\xe2\x95\xa1 demo \xe2\x95\x9e"},  // box drawing
        {"plain", "plain"},
    };
    for (const auto& test : cases) EXPECT_EQ(ModuleText(test.given), test.meant) << test.given;
    EXPECT_EQ(FoldedWords("D\xc3\xa9j\xc3\xa0-Vu STRA\xc3\x9f"
                          "E 2"),
        (std::vector<std::u32string>{U"deja", U"vu", U"strasse", U"2"}));
    EXPECT_EQ(TextFileLine("M\xfcller"), "M\xc3\xbcller");  // a Windows editor's file
}

}  // namespace
