// The release's rules as plain functions: ranking by points or average with a minimum of votes,
// and names as shown.
#include "Release.h"

#include "EntryNames.h"
#include "Messages.h"
#include "Text.h"

#include <gtest/gtest.h>

namespace {

CategoryResult Category(std::initializer_list<EntryResult> entries) { return {"Chip", entries}; }

std::string RankList(const CategoryResult& category, const RankRule& rule)
{
    std::string list;
    for (const RankedEntry& ranked : Rank(category, rule))
        list += (list.empty() ? "" : " ") + std::to_string(ranked.rank) + ranked.entry->name;
    return list;
}

TEST(Release, RankRules)
{
    // name, points, votes
    CategoryResult category
        = Category({{"a", 18, 3}, {"b", 14, 3}, {"c", 14, 2}, {"d", 10, 1}, {"e", 0, 0}});
    CategoryResult averages = Category({{"p", 14, 2}, {"q", 21, 3}, {"r", 8, 1}, {"s", 6, 2}});
    struct {
        const CategoryResult& category;
        RankRule rule;
        const char* ranks;
    } cases[] = {
        {category, {}, "1a 2b 2c 4d 5e"},          // equal points: more votes first
        {category, {false, 2}, "1a 2b 2c 0d 0e"},  // fewer votes: after, unranked
        {category, {true, 0}, "1d 2c 3a 4b 0e"},   // no votes: no average
        {category, {true, 2}, "1c 2a 3b 0d 0e"},   //
        {averages, {true, 0}, "1r 2q 2p 4s"},      // 7.00 and 7.00 share; more votes first
        {averages, {true, 3}, "1q 0r 0p 0s"},      // the unranked keep the average order
        {Category({}), {true, 5}, ""},             //
        {Category({{"x", 0, 0}, {"y", 0, 0}}), {}, "0x 0y"},  // nobody voted: nobody ranked
        {Category({{"x", 0, 0}, {"y", 0, 0}}), {false, 1}, "0x 0y"},
        // 6.67 and 6.67 as shown (20/3 and 2001/300): one rank, more votes first; 6.68 above.
        {Category({{"u", 20, 3}, {"v", 2001, 300}, {"w", 2003, 300}}), {true, 0}, "1w 2v 2u"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(RankList(test.category, test.rule), test.ranks)
            << "average " << test.rule.byAverage << ", at least " << test.rule.minVotes;
}

TEST(Release, DisplayColumns)
{
    struct {
        const char* text;
        size_t columns;
    } cases[] = {
        {"Neon", 4}, {"M\xc3\xbcller", 6},  // precomposed u with diaeresis
        {"Mu\xcc\x88ller", 6},              // u and a combining diaeresis
        {"\xe6\x9d\xb1\xe6\x96\xb9", 4},    // two CJK ideographs
        {"\xef\xbc\xa1", 2},                // fullwidth A
        {"\xed\x95\x9c", 2},                // a Hangul syllable
        {"\xf0\x9f\x8e\xb5", 2},            // an emoji (musical note)
        {"a\xe2\x80\x8b"
         "b",
            2},  // a zero-width space
        {"\xfc"
         "ber",
            4},  // no UTF-8: its bytes
    };
    for (const auto& test : cases) EXPECT_EQ(DisplayWidth(test.text), test.columns) << test.text;
    // A cut never leaves a combining mark behind nor halves a wide letter.
    EXPECT_EQ(FittingBytes("Mu\xcc\x88ller", 2), 4u);
    EXPECT_EQ(FittingBytes("\xe6\x9d\xb1\xe6\x96\xb9", 3), 3u);
}

// Every line of results.txt within 79 columns and the names in one column, whatever letters
// the titles use; a category nobody voted in ranks nobody.
TEST(Release, TextColumns)
{
    std::string cjk;
    for (int i = 0; i < 40; ++i) cjk += "\xe6\x9d\xb1";  // 40 wide letters, 80 columns
    std::vector<CategoryResult> results
        = {Category({{"a.mod", 9, 1}, {"b.mod", 8, 1}, {"c.mod", 7, 1}}),
            {"Silent", {{"s.mod", 0, 0}, {"t.mod", 0, 0}}}};
    ReleaseInfo info;
    info.competition = "Party";
    info.labels = {{cjk, "Mu\xcc\x88ller \xe6\x9d\xb1\xe6\x96\xb9 by \xef\xbc\xa1", "plain"},
        {"s.mod", "t.mod"}};
    std::string text = ReleaseText(results, info, {});
    size_t nameColumn = 0;
    for (std::string_view line : Lines(text)) {
        EXPECT_LE(DisplayWidth(line), 79u) << line;
        size_t at = line.find("plain");
        if (at != line.npos) nameColumn = at;
    }
    ASSERT_GT(nameColumn, 0u);
    for (const char* name : {"\xe6\x9d\xb1", "Mu\xcc\x88ller", "plain"}) {
        size_t at = text.find(name);
        size_t lineStart = text.rfind('\n', at) + 1;
        EXPECT_EQ(DisplayWidth(text.substr(lineStart, at - lineStart)), nameColumn) << name;
    }
    std::string silent = text.substr(text.find("Silent\n"));
    EXPECT_NE(silent.find("No votes in this category: nobody is ranked."), silent.npos);
    EXPECT_NE(silent.find("    -       0      0        -  s.mod"), silent.npos) << silent;
    EXPECT_EQ(silent.find("    1 "), silent.npos) << silent;
    std::string page = ReleasePage(results, info);
    EXPECT_NE(page.find("No votes: nobody ranked"), page.npos);
    EXPECT_EQ(page.find("data-rank=\"1\"><span class=\"rank\">1</span><span class=\"name\"><span "
                        "class=\"title\">s.mod"),
        page.npos);
}

TEST(Release, ShownNames)
{
    struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"  Neon\tPulse \r\n", "Neon Pulse"},  // control characters and runs of spaces
        {"\xfc"
         "ber",
            "\xc3\xbc"
            "ber"},  // Windows-1252 to UTF-8
        {"\xc3\xbc"
         "ber",
            "\xc3\xbc"
            "ber"},  // UTF-8 kept
        {"\x93quoted\x94", "\xe2\x80\x9cquoted\xe2\x80\x9d"},
        {"", ""},
    };
    for (const auto& test : cases) EXPECT_EQ(ShownText(test.given), test.shown) << test.given;
    EXPECT_EQ(LabelText({"Fridge", "Reg"}, "x.mod"), "Fridge by Reg");
    EXPECT_EQ(LabelText({"Fridge", " "}, "x.mod"), "Fridge");
    EXPECT_EQ(LabelText({"   ", "Reg"}, "x.mod"), "x.mod");  // no title: the file name
}

TEST(Release, PageIsItsOwn)
{
    ReleaseInfo info;
    info.competition = "<Party>";
    std::vector<CategoryResult> results = {Category({{"a.mod", 7, 1}})};
    results[0].entries[0].scoreVotes[7] = 1;
    info.labels = {{"a <b> & c"}};
    std::string page = ReleasePage(results, info);
    EXPECT_TRUE(IsReleasePage(page));
    EXPECT_FALSE(IsReleasePage("<!DOCTYPE html>\n<html><body>vote</body></html>"));
    EXPECT_NE(page.find("a &lt;b&gt; &amp; c"), std::string::npos);
    EXPECT_NE(page.find("&lt;Party&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<Party>"), std::string::npos);
    for (const char* outside : {"http:", "https:", "src=", "@import", "url(http"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

}  // namespace
