// The tally names the line of each entry by reading ballots with its own rules: those must find
// exactly the categories and entries that the program's reader finds, on odd files too.
#include "tools/organiser/BallotFile.h"
#include "votesheet/VoteSheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// Writes ballot bytes to a file in a new temporary folder, has VoteSheet read that file and
// FindBallotLines read the same bytes, and compares what they found. Disagreement does this and
// returns an empty string when both agree, so a failing test prints where they part. One test also
// checks exact line numbers and marks on a well-formed ballot; the others use odd files written by
// hand and randomly damaged copies.
class BallotLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        // mkdtemp replaces the X's in place, so folder holds the real name only after the call,
        // and path must be built after it.
        folder = base + "/ballot-lines-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        path = folder + "/vote.txt";
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so the file goes first.
        unlink(path.c_str());
        rmdir(folder.c_str());
    }

    // Both readers on the same bytes; returns a description of the first disagreement.
    std::string Disagreement(const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before VoteSheet opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        VoteSheet sheet(path.c_str());
        std::vector<CategoryLines> lines = FindBallotLines(bytes);
        // Equal counts come first because the loops index lines by the sheet's numbers; the entry
        // count below does the same for entries[e].
        if (static_cast<int>(lines.size()) != sheet.GetCategoryCount())
            return "categories: " + std::to_string(lines.size()) + " here, " +
                   std::to_string(sheet.GetCategoryCount()) + " in the sheet";
        for (int c = 0; c < sheet.GetCategoryCount(); ++c) {
            if (static_cast<int>(lines[c].entries.size()) != sheet.GetEntryCount(c))
                return "entries of category " + std::to_string(c);
            for (int e = 0; e < sheet.GetEntryCount(c); ++e) {
                std::string_view mark = lines[c].entries[e].mark;
                // Other marks are not compared by score. "[x]" must read as 0; for "[10]",
                // substr(1) leaves "10]" and atoi stops at the bracket, giving 10.
                if (IsWrittenMark(mark)) {
                    int score = mark == "[x]" ? 0 : std::atoi(std::string(mark.substr(1)).c_str());
                    if (score != sheet.GetScore(c, e))
                        return "score of entry " + std::to_string(e) + " of category " +
                               std::to_string(c);
                }
            }
        }
        return "";
    }

    std::string folder, path;
};

const std::string kBallot =
    "- Category Tracked music -\r\n\r\n--------------------------\r\n"
    "stardust.xm:                    [7]\r\nneon.s3m:                       [x]\r\n"
    "--------------------------\r\n\r\n\r\n\r\n"
    "- Category Chip -\r\n\r\n-----------------\r\n"
    "a.mod:                          [10]\r\n"
    "-----------------\r\n\r\n\r\n\r\n";

TEST_F(BallotLinesTest, FindsTheEntryLinesOfAWrittenBallot)
{
    std::vector<CategoryLines> lines = FindBallotLines(kBallot);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].headerLine, 1);
    ASSERT_EQ(lines[0].entries.size(), 2u);
    EXPECT_EQ(lines[0].entries[0].line, 4);
    EXPECT_EQ(lines[0].entries[0].mark, "[7]");
    EXPECT_EQ(lines[0].entries[1].line, 5);
    EXPECT_EQ(lines[1].headerLine, 10);
    ASSERT_EQ(lines[1].entries.size(), 1u);
    EXPECT_EQ(lines[1].entries[0].line, 13);
    EXPECT_EQ(lines[1].entries[0].mark, "[10]");
    EXPECT_EQ(Disagreement(kBallot), "");
}

TEST_F(BallotLinesTest, AgreesWithTheReaderOnOddFiles)
{
    const char* const cases[] = {
        "",
        "no header at all\r\n",
        // LF line ends only
        "- Category A -\n\n-------\na.mod:  [5]\nb.mod: [7]\n-------\n",
        // a header among the two lines after another
        "- Category A -\r\n- Category B -\r\n----\r\na.mod: [1]\r\n",
        // an entry line without '['
        "- Category A -\r\n\r\n---\r\nno mark here\r\na.mod: [2]\r\n",
        // no closing rule, no last line end
        "- Category A -\r\n\r\n---\r\na.mod: [3]",
        "- Category A -\r\n\r\n---\r\na.mod: [3]\r\n- Category B -\r\n\r\n---\r\nb.mod: [4]\r\n",
        "- Category A -\r\n\r\n",
        "- Category A -\r\n\r\n---\r\n[4]\r\n:[x]\r\n\r\n   [9]\r\n---\r\n",
        "--- Category ---\r\n\r\n\r\nCategory: [2]\r\n-Category\r\n\r\n\r\nx: [3]\r\n",
        // a UTF-8 byte-order mark before the first header, and one elsewhere
        "\xEF\xBB\xBF- Category A -\r\n\r\n---\r\na.mod: [3]\r\n---\r\n",
        "- Category A -\r\n\r\n---\r\na.mod: [3]\r\n\xEF\xBB\xBF- Category B -\r\n\r\n---\r\nb: [4]\r\n",
    };
    for (const char* text : cases)
        EXPECT_EQ(Disagreement(text), "") << "for the file:\n" << text;
    // The length is given because a plain C string would end at the NUL; 48 is the whole text up
    // to the last line end.
    std::string withNul("- Category A -\r\n\r\n---\r\na.mod: \0[5]\r\nb.mod: [6]\r\n", 48);
    EXPECT_EQ(Disagreement(withNul), "");
}

// Ballots cut, spliced and with lines dropped or doubled at random, as mail and editors do.
TEST_F(BallotLinesTest, AgreesWithTheReaderOnDamagedBallots)
{
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        // Each round damages a new copy once, so the text is not empty when its size is used as a
        // divisor.
        std::string bytes = kBallot + kBallot;
        switch (random() % 4) {
        case 0:
            bytes.resize(random() % bytes.size());
            break;
        case 1:
            bytes.erase(random() % bytes.size(), 1 + random() % 40);
            break;
        case 2: {
            size_t at = random() % bytes.size();
            bytes.insert(at, bytes.substr(random() % bytes.size(), 1 + random() % 60));
            break;
        }
        default:
            // The literal has ten characters with its written \0, so the index 0 to 9 can also put
            // a NUL into the ballot.
            for (int i = 0; i < 3; ++i)
                bytes[random() % bytes.size()] = "-[]\r\nx7 C\0"[random() % 10];
        }
        std::string problem = Disagreement(bytes);
        ASSERT_EQ(problem, "") << "round " << round << ", for the file:\n" << bytes;
    }
}

}  // namespace
