// Random sheets written in the vote file's layout come back unchanged through load and save.
#include "BallotFiles.h"

#include <random>

namespace {

// Any byte but the line end and NUL; some ranges weighted so that spaces, dashes, colons
// and brackets turn up often.
char RandomNameByte(std::mt19937& random)
{
    static const char tricky[] = " -:[]x\r\x1a";
    // Subtracting 1 from the size leaves out the literal's closing NUL, a byte no name may hold.
    if (random() % 3 == 0) return tricky[random() % (sizeof tricky - 1)];
    char byte;
    do byte = static_cast<char>(random() % 256);
    while (byte == '\n' || byte == '\0');
    return byte;
}

std::string RandomName(std::mt19937& random, size_t minLength, size_t maxLength)
{
    // Both bounds are included: 0 and 31 give 32 possible lengths.
    std::string name(minLength + random() % (maxLength - minLength + 1), ' ');
    for (char& byte : name) byte = RandomNameByte(random);
    return name;
}

Sheet RandomSheet(std::mt19937& random)
{
    Sheet sheet(random() % 6);
    for (Category& category : sheet) {
        // A name ending in a space or dash would run into the " -" that closes the header: "A -"
        // would be written as "- Category A - -". The minimum length of 1 keeps back() valid.
        do category.name = RandomName(random, 1, 40);
        while (category.name.back() == ' ' || category.name.back() == '-');
        category.entries.resize(random() % 12);
        for (Entry& entry : category.entries) {
            // With its colon, a name of 31 bytes exactly fills the 32-column field. Rules and
            // headers start with a dash, so an entry's line must not; an empty name is allowed and
            // its line starts with the colon.
            do entry.name = RandomName(random, 0, 31);
            while (!entry.name.empty() && entry.name[0] == '-');
            entry.score = static_cast<int>(random() % 11);
        }
    }
    return sheet;
}

TEST(VoteFileRoundTrip, RandomSheetsComeBackUnchanged)
{
    TestFolder folder;
    std::filesystem::path file = folder / "vote.txt";
    // The fixed seed gives the same sheets on every run, so a reported round number can be
    // reproduced.
    std::mt19937 random(20261221);
    for (int round = 0; round < 300; round++) {
        Sheet expected = RandomSheet(random);
        std::string text = BallotText(expected);
        WriteFile(file, text);
        {
            VoteSheet sheet(file.string().c_str());
            ASSERT_EQ(SheetOf(sheet), expected) << "round " << round;
            ASSERT_TRUE(sheet.Save()) << sheet.GetSaveError();
            ASSERT_EQ(ReadFile(file), text) << "round " << round;
        }
        // This load reads what Save wrote, where the first one read the text from BallotText.
        VoteSheet again(file.string().c_str());
        ASSERT_EQ(SheetOf(again), expected) << "round " << round;
        ASSERT_TRUE(again.Save());
        ASSERT_EQ(ReadFile(file), text) << "round " << round;
    }
}

// Scores set through the sheet are what the next load reads.
TEST(VoteFileRoundTrip, ChangedScoresAreSaved)
{
    TestFolder folder;
    std::filesystem::path file = folder / "vote.txt";
    WriteFile(file, BallotText({{"A", {{"a", 0}, {"b", 0}}}, {"B", {}}, {"C", {{"c", 3}}}}));
    {
        VoteSheet sheet(file.string().c_str());
        sheet.SetScore(0, 1, 10);
        sheet.SetScore(2, 0, 0);
        ASSERT_TRUE(sheet.Save());
        // The second save from the same sheet must also keep the 10 set before the first.
        sheet.SetScore(0, 0, 1);
        ASSERT_TRUE(sheet.Save());
    }
    VoteSheet sheet(file.string().c_str());
    EXPECT_EQ(SheetOf(sheet), (Sheet{{"A", {{"a", 1}, {"b", 10}}}, {"B", {}}, {"C", {{"c", 0}}}}));
}

}  // namespace
