// The release's rules as plain functions: ranking by points or average with a minimum of votes,
// and names as shown.
#include "Release.h"

#include "EntryNames.h"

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
        {Category({{"x", 0, 0}, {"y", 0, 0}}), {}, "1x 1y"},  // all equal: one rank, name order
    };
    for (const auto& test : cases)
        EXPECT_EQ(RankList(test.category, test.rule), test.ranks)
            << "average " << test.rule.byAverage << ", at least " << test.rule.minVotes;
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
