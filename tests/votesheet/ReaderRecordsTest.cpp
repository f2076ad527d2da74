// What the reader records for the organiser's tools (each name's line and each entry's mark as
// it stands), sheets read from memory or built from names, and a byte-order mark at the start.
#include "BallotFiles.h"

namespace {

const std::string ballot
    = "- Category Tracked music -\r\n\r\n--------------------------\r\n"
      "stardust.xm:                    [7]\r\nneon.s3m:                       [ 7]\r\n"
      "--------------------------\r\n\r\n\r\n\r\n"
      "- Category Chip -\r\n\r\n-----------------\r\n"
      "a.mod:                          [10]\r\n"
      "-----------------\r\n\r\n\r\n\r\n";

struct Where {
    int line;
    std::string mark;
    bool operator==(const Where&) const = default;
};

std::vector<std::vector<Where>> EntryRecords(const VoteSheet& sheet)
{
    std::vector<std::vector<Where>> records(sheet.GetCategoryCount());
    for (int c = 0; c < sheet.GetCategoryCount(); c++)
        for (int e = 0; e < sheet.GetEntryCount(c); e++)
            records[c].push_back({sheet.GetEntryLine(c, e), sheet.GetEntryMark(c, e)});
    return records;
}

std::vector<int> HeaderLines(const VoteSheet& sheet)
{
    std::vector<int> lines;
    for (int c = 0; c < sheet.GetCategoryCount(); c++) lines.push_back(sheet.GetCategoryLine(c));
    return lines;
}

TEST(ReaderRecords, LinesAndMarksOfAWrittenBallot)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", ballot);
    VoteSheet sheet((folder / "vote.txt").c_str());
    EXPECT_EQ(HeaderLines(sheet), (std::vector<int>{1, 10}));
    EXPECT_EQ(EntryRecords(sheet),
        (std::vector<std::vector<Where>>{{{4, "[7]"}, {5, "[ 7]"}}, {{13, "[10]"}}}));
    EXPECT_FALSE(sheet.HadByteOrderMark());
}

// The lines the reader really took, on files that lose or skip lines.
TEST(ReaderRecords, LinesOfOddFiles)
{
    struct Case {
        std::string text;
        std::vector<int> headers;
        std::vector<std::vector<Where>> entries;
    } cases[] = {
        {"- Category A -\n\n-------\na.mod:  [5]\nb.mod: [7]\n-------\n", {1},
            {{{4, "[5]"}, {5, "[7]"}}}},
        // a header among the two lines after another: read as a skipped line
        {"- Category A -\r\n- Category B -\r\n----\r\na.mod: [1]\r\n", {1, 2}, {{{4, "[1]"}}, {}}},
        // a line without '[' is no entry, but still a line
        {"- Category A -\r\n\r\n---\r\nno mark here\r\na.mod: [2]\r\n", {1}, {{{5, "[2]"}}}},
        // no closing rule, the next header right after the entries
        {"- Category A -\r\n\r\n---\r\na.mod: [3]\r\n- Category B -\r\n\r\n---\r\nb.mod: [4]",
            {1, 5}, {{{4, "[3]"}}, {{8, "[4]"}}}},
        // the mark ends at a NUL byte, as the line's text does
        {std::string("- Category A -\r\n\r\n---\r\na.mod: [5\0]\r\n", 34), {1}, {{{4, "[5"}}}},
        {"", {}, {}},
    };
    for (const Case& test : cases) {
        auto sheet = VoteSheet::FromBytes("vote.txt", test.text);
        EXPECT_EQ(HeaderLines(*sheet), test.headers) << test.text;
        EXPECT_EQ(EntryRecords(*sheet), test.entries) << test.text;
    }
}

// Read from memory exactly as from the file, and saved to the file it is named after.
TEST(ReaderRecords, SheetFromBytesReadsAsTheFileDoes)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", ballot);
    VoteSheet fromFile((folder / "vote.txt").c_str());
    auto fromBytes = VoteSheet::FromBytes((folder / "copy.txt").c_str(), ballot);
    EXPECT_EQ(SheetOf(*fromBytes), SheetOf(fromFile));
    ASSERT_TRUE(fromBytes->Save()) << fromBytes->GetSaveError();
    EXPECT_EQ(ReadFile(folder / "copy.txt"), fromFile.GetText());
}

TEST(ReaderRecords, SheetFromNamesIsWrittenByTheOneWriter)
{
    TestFolder folder;
    auto sheet = VoteSheet::FromCategories(
        (folder / "vote.txt").c_str(), {{"Blues", {"a.mod", "bb.xm"}}, {"Empty", {}}});
    ASSERT_TRUE(sheet->Save()) << sheet->GetSaveError();
    EXPECT_EQ(ReadFile(folder / "vote.txt"),
        BallotText({{"Blues", {{"a.mod", 0}, {"bb.xm", 0}}}, {"Empty", {}}}));
}

// A Windows editor's byte-order mark: the first category and its votes survive the next save,
// which writes no mark.
TEST(ReaderRecords, ByteOrderMarkAtTheStartIsSkipped)
{
    TestFolder folder;
    const Sheet voted = {{"Blues", {{"a.mod", 4}, {"bb.xm", 7}}}, {"Chip", {{"c.mod", 9}}}};
    WriteFile(folder / "vote.txt", "\xEF\xBB\xBF" + BallotText(voted));
    VoteSheet sheet((folder / "vote.txt").c_str());
    EXPECT_TRUE(sheet.HadByteOrderMark());
    EXPECT_EQ(SheetOf(sheet), voted);
    EXPECT_EQ(HeaderLines(sheet), (std::vector<int>{1, 10}));
    ASSERT_TRUE(sheet.Save()) << sheet.GetSaveError();
    EXPECT_EQ(ReadFile(folder / "vote.txt"), BallotText(voted));

    // Only at the very start: elsewhere it is text.
    auto later = VoteSheet::FromBytes("vote.txt", "\n\xEF\xBB\xBF- Category A -\n");
    EXPECT_EQ(later->GetCategoryCount(), 0);
}

}  // namespace
