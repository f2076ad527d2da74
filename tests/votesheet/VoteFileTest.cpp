// Vote files as bytes against the sheet read from them and the bytes a save writes back.
#include "BallotFiles.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One row of the table: the bytes put in the file, the sheet they must read as, and the bytes a
// save of that unchanged sheet must leave. Input and saved bytes are kept apart because a save
// writes one fixed layout, whatever the input looked like. The description also becomes the test's
// name.
struct FileCase {
    const char* what;
    std::string input;
    Sheet sheet;
    std::string saved;
};

// The layout a save writes, in full. The rule is as long as its header, 18 characters here; name
// and colon are padded to 32 columns before the mark; score 0 is written as [x]; three empty lines
// end the block.
const std::string bluesBlock = Crlf(R"(- Category Blues -

------------------
a.mod:                          [x]
bb.xm:                          [7]
------------------



)");

std::string Repeat(char ch, size_t count) { return std::string(count, ch); }

// An array, not a pointer, so that sizeof counts past the NUL bytes; the user takes one off for
// the literal's own terminator. Line one is cut to "ab", has no mark left and gives no entry; line
// two is cut after [4], so the later [9] does not count.
const char nulLines[] = "ab\0cd: [3]\r\nef: [4]\0[9]\r\n-\r\n";

// Most rows let BallotText build the expected bytes. Where the layout itself is the point, as with
// an empty category or names too long for the padding, the bytes are spelled out, so that a
// mistake in the helper cannot hide one in the save.
std::vector<FileCase> FileCases()
{
    const std::string longName = Repeat('n', 5000);
    // With its colon, a name of 31 characters takes exactly the 32 columns before the mark; one of
    // 32 runs past them, and its mark follows the colon directly.
    const std::string name31 = Repeat('e', 31);
    const std::string name32 = Repeat('f', 32);
    std::string manyHeaders;
    Sheet manyCategories;
    // The headers follow each other without empty or rule lines, so the two lines skipped after a
    // header are headers themselves. They must still count as categories, which makes 300 in all,
    // each without entries.
    for (int c = 0; c < 300; c++) {
        std::string name = "Category number " + std::to_string(c) + " with a long name";
        manyHeaders += "- Category " + name + " -\r\n";
        manyCategories.push_back({name, {}});
    }
    // Odd input has a fixed reading here, not an error. A header's last character goes as its
    // closing dash even when it is a letter, so "- Category Blues" gives "Blue"; likewise "a.mod
    // [5]" loses its "d" for the colon. Marks are brought into 0 to 10: [12] reads as 10, [-3] and
    // [abc] as 0, [7abc] as 7.
    return {
        {"the written form reads back unchanged", bluesBlock,
            {{"Blues", {{"a.mod", 0}, {"bb.xm", 7}}}}, bluesBlock},
        {"LF line ends read like CR LF ones",
            "- Category Blues -\n\n------------------\na.mod:    [x]\nbb.xm:    "
            "[7]\n------------------\n",
            {{"Blues", {{"a.mod", 0}, {"bb.xm", 7}}}}, bluesBlock},
        {"no categories at all: an empty file", "", {}, ""},
        {"text outside blocks is dropped",
            Crlf("Vote for your favourites!\n- Category Blues -\n\n---\na.mod: [x]\nbb.xm: "
                 "[7]\n---\n"
                 "between the blocks [3]\n"),
            {{"Blues", {{"a.mod", 0}, {"bb.xm", 7}}}}, bluesBlock},
        {"score marks: [0], too big, negative, blank, sign, trailing text, no digits, upper X",
            Crlf("- Category S -\n\n-\na:[0]\nb:[12]\nc:[-3]\nd:[ 7]\ne:[+5]\nf:[7abc]\ng:[abc]\n"
                 "h:[X]\ni:[99999999999999999999]\nj:[-99999999999999999999]\nk:[\nl:[10]\n-\n"),
            {{"S",
                {{"a", 0}, {"b", 10}, {"c", 0}, {"d", 7}, {"e", 5}, {"f", 7}, {"g", 0}, {"h", 0},
                    {"i", 10}, {"j", 0}, {"k", 0}, {"l", 10}}}},
            BallotText({{"S",
                {{"a", 0}, {"b", 10}, {"c", 0}, {"d", 7}, {"e", 5}, {"f", 7}, {"g", 0}, {"h", 0},
                    {"i", 10}, {"j", 0}, {"k", 0}, {"l", 10}}}})},
        {"the last '[' is the mark; a name may hold brackets",
            Crlf("- Category B -\n\n-\nx[1].mod:    [4]\n-\n"), {{"B", {{"x[1].mod", 4}}}},
            BallotText({{"B", {{"x[1].mod", 4}}}})},
        {"header names: trailing dashes, no closing dash, a single space, double word",
            Crlf("- Category Blues ---\n\n-\n-\n- Category Blues\n\n-\n-\n- Category -\n\n-\n-\n"
                 "- Category Category X -\n\n-\n-\n"),
            {{"Blues", {}}, {"Blue", {}}, {"", {}}, {"Category X", {}}},
            BallotText({{"Blues", {}}, {"Blue", {}}, {"", {}}, {"Category X", {}}})},
        {"LF line ends: a header without its closing dash loses a character as with CR LF",
            "- Category Blues\n\n-\na: [1]\n-\n", {{"Blue", {{"a", 1}}}},
            BallotText({{"Blue", {{"a", 1}}}})},
        {"a header as the last line without line end loses its last two characters",
            "- Category Blues -", {{"Blue", {}}}, BallotText({{"Blue", {}}})},
        {"header scan start before the name start: empty names",
            Crlf("-Category\n\n-\n-\n- Category\n\n-\n-\n"), {{"", {}}, {"", {}}},
            BallotText({{"", {}}, {"", {}}})},
        {"entry lines: no colon, '[' second or first, no '[' at all",
            Crlf("- Category E -\n\n-\na.mod   [5]\nq[3]\n[8]\nno mark here\n\nb.mod: [1]\n-\n"),
            {{"E", {{"a.mo", 5}, {"", 3}, {"", 8}, {"b.mod", 1}}}},
            BallotText({{"E", {{"a.mo", 5}, {"", 3}, {"", 8}, {"b.mod", 1}}}})},
        {"entries end at the next header when the rule line is missing",
            Crlf("- Category A -\n\n-\na.mod: [1]\n- Category B -\n\n-\nb.mod: [2]\n-\n"),
            {{"A", {{"a.mod", 1}}}, {"B", {{"b.mod", 2}}}},
            BallotText({{"A", {{"a.mod", 1}}}, {"B", {{"b.mod", 2}}}})},
        {"missing empty and rule lines lose the first entries",
            Crlf("- Category Two -\na: [1]\nb: [2]\nc: [3]\n-\n- Category One -\n-\nd: [4]\ne: "
                 "[5]\n-\n"),
            {{"Two", {{"c", 3}}}, {"One", {{"e", 5}}}},
            BallotText({{"Two", {{"c", 3}}}, {"One", {{"e", 5}}}})},
        {"a header among the two skipped lines keeps 0 entries",
            Crlf("- Category A -\n- Category B -\n-\na: [1]\n-\n"), {{"A", {{"a", 1}}}, {"B", {}}},
            BallotText({{"A", {{"a", 1}}}, {"B", {}}})},
        {"categories after a skipped header keep their own entries",
            Crlf("- Category A -\n- Category B -\n-\na: [1]\n-\n- Category C -\n\n-\nc: [3]\n-\n"),
            {{"A", {{"a", 1}}}, {"B", {}}, {"C", {{"c", 3}}}},
            BallotText({{"A", {{"a", 1}}}, {"B", {}}, {"C", {{"c", 3}}}})},
        {"a category without entries",
            Crlf("- Category Empty -\n\n------------------\n------------------\n\n\n\n"),
            {{"Empty", {}}},
            Crlf("- Category Empty -\n\n------------------\n------------------\n\n\n\n")},
        {"entries run to the end of the file without a closing rule or line end",
            Crlf("- Category A -\n\n-\na: [1]\n") + "b: [2]", {{"A", {{"a", 1}, {"b", 2}}}},
            BallotText({{"A", {{"a", 1}, {"b", 2}}}})},
        {"a closing rule as the last line without line end",
            Crlf("- Category A -\n\n-\na: [1]\n") + "-", {{"A", {{"a", 1}}}},
            BallotText({{"A", {{"a", 1}}}})},
        {"the file ends inside the two lines after a header", Crlf("- Category A -\n\n"),
            {{"A", {}}}, BallotText({{"A", {}}})},
        {"byte 26, a lone CR and high bytes are ordinary text",
            Crlf("- Category \x1a\xe9t\xe9 -\n\n-\na\x1a\rb.mod: [6]\n-\nc.mod: [7]\n"),
            {{"\x1a\xe9t\xe9", {{"a\x1a\rb.mod", 6}}}},
            BallotText({{"\x1a\xe9t\xe9", {{"a\x1a\rb.mod", 6}}}})},
        {"a NUL byte ends the line's text",
            Crlf("- Category A -\n\n-\n") + std::string(nulLines, sizeof nulLines - 1),
            {{"A", {{"ef", 4}}}}, BallotText({{"A", {{"ef", 4}}}})},
        {"a 31-character name fills the field; longer names are written whole",
            Crlf("- Category L -\n\n-\n" + name31 + ":[2]\n" + name32 + ":  [3]\n" + longName
                + ": [4]\n-\n"),
            {{"L", {{name31, 2}, {name32, 3}, {longName, 4}}}},
            Crlf("- Category L -\n\n--------------\n" + name31 + ":[2]\n" + name32 + ":[3]\n"
                + longName + ":[4]\n--------------\n\n\n\n")},
        {"category names without a length limit", manyHeaders, manyCategories,
            BallotText(manyCategories)},
        {"a UTF-8 byte-order mark before the first header is skipped and not written back",
            "\xEF\xBB\xBF" + bluesBlock, {{"Blues", {{"a.mod", 0}, {"bb.xm", 7}}}}, bluesBlock},
        {"a byte-order mark anywhere else is text",
            Crlf("- Category A -\n\n-\n\xEF\xBB\xBF"
                 "a: [1]\n-\n"),
            {{"A",
                {{"\xEF\xBB\xBF"
                  "a",
                    1}}}},
            BallotText({{"A",
                {{"\xEF\xBB\xBF"
                  "a",
                    1}}}})},
    };
}

// GoogleTest finds this by argument lookup, so it must stay in FileCase's namespace; without it a
// failure would dump the struct's raw bytes.
void PrintTo(const FileCase& testCase, std::ostream* out) { *out << testCase.what; }

class VoteFile : public testing::TestWithParam<FileCase> { };

TEST_P(VoteFile, ReadsTheSheetAndSavesItsBytes)
{
    const FileCase& testCase = GetParam();
    TestFolder folder;
    WriteFile(folder / "vote.txt", testCase.input);
    VoteSheet sheet((folder / "vote.txt").string().c_str());
    // Holds for the empty file too: no categories is a valid sheet, not a failed load.
    EXPECT_TRUE(sheet.IsLoaded());
    // Compared before the save, so a reading error shows apart from a writing error.
    EXPECT_EQ(SheetOf(sheet), testCase.sheet);
    // Stops here on failure, since the bytes compared below would then not come from a save.
    ASSERT_TRUE(sheet.Save()) << sheet.GetSaveError();
    EXPECT_STREQ(sheet.GetSaveError(), "");
    EXPECT_EQ(ReadFile(folder / "vote.txt"), testCase.saved);
    EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, VoteFile, testing::ValuesIn(FileCases()),
    [](const testing::TestParamInfo<FileCase>& testCase) {
        std::string name;
        // GoogleTest takes only letters, digits and underscores in a test name. The cast is needed
        // because isalnum is undefined for a negative char.
        for (const char* p = testCase.param.what; *p; p++)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        // The index keeps names unique even if two descriptions agree in their first 40
        // characters. The first row becomes "0_the_written_form_reads_back_unchanged".
        return std::to_string(testCase.index) + "_" + name.substr(0, 40);
    });

TEST(VoteSheetScores, StoresOnlyScoresFrom0To10)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", bluesBlock);
    VoteSheet sheet((folder / "vote.txt").string().c_str());
    // The order matters, as each step starts from the score the one before left. 11 after 10 and
    // -1 after 0 would pass with clamping as well; only 1000 after 5, which must leave 5, shows
    // that a score out of range is ignored. Marks read from a file are clamped instead.
    struct {
        int given, kept;
    } steps[] = {{10, 10}, {11, 10}, {0, 0}, {-1, 0}, {5, 5}, {1000, 5}};
    for (auto step : steps) {
        sheet.SetScore(0, 1, step.given);
        EXPECT_EQ(sheet.GetScore(0, 1), step.kept) << "after SetScore " << step.given;
    }
    // The entry beside the changed one keeps the 0 it was read with.
    EXPECT_EQ(sheet.GetScore(0, 0), 0);
}

// An empty name does not survive a round trip: it is written between two spaces, and that header
// reads back as a name of one space. From then on the file must no longer change.
TEST(VoteSheetScores, EmptyCategoryNameSettlesOnOneSpace)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", Crlf("- Category -\n\n-\na: [1]\n-\n"));
    std::string saves[3];
    for (std::string& saved : saves) {
        // A new sheet each round, so that it reads what the previous round saved.
        VoteSheet sheet((folder / "vote.txt").string().c_str());
        ASSERT_TRUE(sheet.Save());
        saved = ReadFile(folder / "vote.txt");
    }
    EXPECT_EQ(saves[0], BallotText({{"", {{"a", 1}}}}));
    EXPECT_EQ(saves[1], BallotText({{" ", {{"a", 1}}}}));
    // Without this, a name growing by a space at each save would go unnoticed.
    EXPECT_EQ(saves[2], saves[1]);
}

}  // namespace
