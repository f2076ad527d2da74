// Vote keys: made distinct and well formed, a typing slip caught by the check character,
// and found as whole words in a mail's text.
#include "VoteKeys.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(VoteKeys, MadeDistinctAndChecking)
{
    std::vector<std::string> keys;
    std::string error;
    ASSERT_TRUE(MakeKeys(2000, keys, error)) << error;
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 2000u);
    for (const std::string& key : keys) {
        ASSERT_EQ(key.size(), keyLength) << key;
        EXPECT_TRUE(KeyChecks(key)) << key;
        EXPECT_EQ(KeyShapedWords("key: " + key + "."), std::vector<std::string>{key});
    }
}

// Every key of a few hundred, each character changed to every other one, and each two
// neighbours swapped: the check character catches them all.
TEST(VoteKeys, TypingSlipsCaught)
{
    std::vector<std::string> keys;
    std::string error;
    ASSERT_TRUE(MakeKeys(300, keys, error)) << error;
    for (const std::string& key : keys) {
        std::vector<size_t> places;
        for (size_t i = 0; i < key.size(); ++i)
            if (key[i] != '-') places.push_back(i);
        for (size_t i : places) {
            for (char c : keyCharacters) {
                if (c == key[i]) continue;
                std::string slip = key;
                slip[i] = c;
                EXPECT_FALSE(KeyChecks(slip)) << key << " as " << slip;
            }
        }
        for (size_t p = 0; p + 1 < places.size(); ++p) {
            std::string slip = key;
            std::swap(slip[places[p]], slip[places[p + 1]]);
            if (slip != key) {
                EXPECT_FALSE(KeyChecks(slip)) << key << " as " << slip;
            }
        }
    }
}

TEST(VoteKeys, WholeWordsAnyCase)
{
    struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"Votes for Party 2027 7kqm-x3pa-rt9w", {"7KQM-X3PA-RT9W"}},
        {"(7KQM-X3PA-RT9W)\r\nand ZZZZ-ZZZZ-ZZZZ", {"7KQM-X3PA-RT9W", "ZZZZ-ZZZZ-ZZZZ"}},
        {"X7KQM-X3PA-RT9W 7KQM-X3PA-RT9WX 7KQM-X3PA-RT9W-2222", {}},
        {"7KQMX3PART9W 7KQM X3PA RT9W", {}},
        {"7KQM-X3PA-RT0W 7KQM-X3PA-RT1W", {}},  // 0 and 1 are no key characters
    };
    for (const auto& test : cases) EXPECT_EQ(KeyShapedWords(test.text), test.words) << test.text;
}

}  // namespace
