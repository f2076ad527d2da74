// levels.txt as the program and vexomir-ballot read it: hand edits in every usual form, broken
// lines left out with their line number, the entry's settings over its category's.
#include "LevelsFile.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One line of levels.txt and the settings it must give. An empty `entry` asks for the category's
// own line.
struct ReadCase {
    const char* text;
    const char* category;
    const char* entry;
    // In the order gain, separation, interpolation, amiga. An empty {} is a setting the line does
    // not give, which differs from a given 0 or false.
    LevelsSound sound;  // what the named line sets
};

// Loudness, peak and length are accepted on a line but are no part of its sound, so that case
// expects the gain alone. Its literal is split after \xBF because the C of "Chip" is a hex digit
// and would be read as part of the escape.
const ReadCase readCases[] = {
    {"Chip/a.mod: gain -4.20 dB", "Chip", "a.mod", {-4.2, {}, {}, {}}},
    {"  Chip/a.mod :gain +3.5", "Chip", "a.mod", {3.5, {}, {}, {}}},
    {"Chip/a.mod: GAIN -4.2DB", "Chip", "a.mod", {-4.2, {}, {}, {}}},
    {"Chip/a.mod:\tgain\t-1\r", "Chip", "a.mod", {-1.0, {}, {}, {}}},
    {"\xEF\xBB\xBF"
     "Chip/a.mod: gain 2 db, loudness -20 LUFS, peak -3 dBFS, length 3:12",
        "Chip", "a.mod", {2.0, {}, {}, {}}},
    {"Long Name Category / entry with spaces.xm : gain 1", "Long Name Category",
        "entry with spaces.xm", {1.0, {}, {}, {}}},
    {"Chip: separation 80%, interpolation Cubic, amiga on", "Chip", "",
        {{}, 80, Interpolation::Cubic, true}},
    {"Chip: separation 0 percent, interpolation none, amiga no", "Chip", "",
        {{}, 0, Interpolation::None, false}},
    {"Chip/a.mod: separation 200, interpolation linear, amiga OFF, gain 0", "Chip", "a.mod",
        {0.0, 200, Interpolation::Linear, false}},
    {"# a comment\n\n   \nChip/a.mod: gain 1\n", "Chip", "a.mod", {1.0, {}, {}, {}}},
};

TEST(LevelsFile, ReadsHandEditedLines)
{
    for (const ReadCase& c : readCases) {
        Levels levels = ReadLevels(c.text);
        // The message is built only when the check fails, so problems[0] is not touched while the
        // list is empty.
        EXPECT_TRUE(levels.problems.empty()) << c.text << ": " << levels.problems[0].text;
        const LevelsLine* line = levels.Find(c.category, c.entry);
        ASSERT_NE(line, nullptr) << c.text;
        EXPECT_EQ(line->sound, c.sound) << c.text;
    }
}

// A text with exactly one fault, and how much of it must survive.
struct BrokenCase {
    const char* text;
    int line;          // of the problem
    const char* says;  // part of the problem's text
    // True when the fault lies in another setting: "gain -4, separation 300" loses the separation
    // and keeps the gain. False when the gain itself or the whole line is unusable.
    bool gainKept;     // the line's other settings still read
};

const BrokenCase brokenCases[] = {
    {"Chip/a.mod gain -4", 1, "no ':'", false},
    {"\n\nChip/a.mod: gian -4", 3, "unknown setting 'gian'", false},
    {"Chip/a.mod: gain loud", 1, "number of decibels", false},
    {"Chip/a.mod: gain -4 dB extra", 1, "number of decibels", false},
    {"Chip/a.mod: gain 0x10", 1, "number of decibels", false},
    {"Chip/a.mod: gain inf", 1, "number of decibels", false},
    {"Chip/a.mod: gain 99", 1, "outside -60..40", false},
    {"Chip/a.mod: gain -4, separation 300", 1, "0 to 200", true},
    {"Chip/a.mod: gain -4, separation 55.5", 1, "whole percentage", true},
    {"Chip/a.mod: gain -4, interpolation smooth", 1, "none, linear, cubic or sinc", true},
    {"Chip/a.mod: gain -4, amiga maybe", 1, "on or off", true},
    {"Chip/a.mod: gain -4, length 3:75", 1, "minutes:seconds", true},
    {"Chip/a.mod: gain -4,, peak -1", 1, "an empty setting", true},
    {"Chip: gain -4", 1, "belongs on an entry's line", false},
    {": gain -4", 1, "no category or entry", false},
    {"Chip/: gain -4", 1, "no category or entry", false},
    {"Chip/a.mod: gain -4\nChip/a.mod: gain 6", 2, "listed again", true},
};

TEST(LevelsFile, LeavesOutWhatItCannotReadAndSaysWhere)
{
    for (const BrokenCase& c : brokenCases) {
        Levels levels = ReadLevels(c.text);
        // One fault must give one problem, with no further ones following from it; the checks
        // below also index problems[0].
        ASSERT_EQ(levels.problems.size(), 1u) << c.text;
        EXPECT_EQ(levels.problems[0].line, c.line) << c.text;
        EXPECT_NE(levels.problems[0].text.find(c.says), std::string::npos)
            << c.text << ": " << levels.problems[0].text;
        // Asked for Chip/a.mod even where the text names something else: the gain in "Chip: gain
        // -4" must not reach the category's entries.
        LevelsSound sound = levels.SoundFor("Chip", "a.mod");
        EXPECT_EQ(sound.gainDb.has_value(), c.gainKept) << c.text;
        if (c.gainKept) {
            // For the entry listed twice this shows that the first line wins: -4 stays and the
            // later 6 is dropped.
            EXPECT_EQ(*sound.gainDb, -4.0) << c.text;
        }
    }
}

// The merge goes setting by setting: a.mod has its own separation of 30 in place of 80, yet still
// takes cubic from its category.
TEST(LevelsFile, EntrySettingsOverItsCategorys)
{
    Levels levels = ReadLevels("Chip: separation 80, interpolation cubic\n"
                               "Chip/a.mod: gain -2, separation 30\n"
                               "Chip/b.mod: gain 1\n"
                               "Other/c.mod: amiga on\n");
    EXPECT_TRUE(levels.problems.empty());
    EXPECT_EQ(levels.SoundFor("Chip", "a.mod"), (LevelsSound{-2.0, 30, Interpolation::Cubic, {}}));
    EXPECT_EQ(levels.SoundFor("Chip", "b.mod"), (LevelsSound{1.0, 80, Interpolation::Cubic, {}}));
    // An entry without a line still gets its category's settings.
    EXPECT_EQ(
        levels.SoundFor("Chip", "unlisted.mod"), (LevelsSound{{}, 80, Interpolation::Cubic, {}}));
    // A category needs no line of its own for its entries to be found.
    EXPECT_EQ(levels.SoundFor("Other", "c.mod"), (LevelsSound{{}, {}, {}, true}));
    // An entry is looked up together with its category, so c.mod under Other does not answer here.
    EXPECT_EQ(levels.SoundFor("Nowhere", "c.mod"), LevelsSound{});
    // Names are the ballot's bytes: case counts.
    EXPECT_EQ(levels.SoundFor("chip", "a.mod"), LevelsSound{});
}

TEST(LevelsFile, WritesWhatReadsBackTheSame)
{
    // Each line is filled before the next is added: Add may move the lines already there.
    Levels levels;
    const LevelsSound categorySound{{}, 75, Interpolation::Linear, true};
    // Gain 0.0 and amiga false are settings like the rest: the writer must not drop them as if
    // they were unset.
    const LevelsSound otherSound{0.0, 100, Interpolation::Sinc, false};
    levels.Add("Chip", "").sound = categorySound;
    LevelsLine& entry = levels.Add("Chip", "a.mod");
    entry.sound = {-3.456, {}, {}, {}};
    // These are finer than the file's form, which keeps two decimals and whole seconds: -14.544
    // comes back as -14.54, and 192.4 s as 192.
    entry.measured = {-14.544, -1.25, 192.4};
    levels.Add("Tracked music", "b b.xm").sound = otherSound;
    std::string text = FormatLevels(levels, -18);
    Levels back = ReadLevels(text);
    EXPECT_TRUE(back.problems.empty()) << back.problems[0].text << "\n" << text;
    // The lookups below are dereferenced unchecked, so a missing line has to end the test here.
    ASSERT_EQ(back.lines.size(), 3u) << text;
    EXPECT_EQ(back.Find("Chip", "")->sound, categorySound);
    EXPECT_EQ(back.Find("Chip", "a.mod")->sound, (LevelsSound{-3.46, {}, {}, {}})) << text;
    EXPECT_DOUBLE_EQ(*back.Find("Chip", "a.mod")->measured.loudnessLufs, -14.54);
    EXPECT_DOUBLE_EQ(*back.Find("Chip", "a.mod")->measured.seconds, 192);
    EXPECT_EQ(back.Find("Tracked music", "b b.xm")->sound, otherSound);
    // No line holds -18, so this text can only come from the number given to FormatLevels.
    EXPECT_NE(text.find("-18.00 LUFS"), std::string::npos) << text;
}

// A name is refused when it would not read back as itself: a colon ends the name, a line break
// ends the line, and leading spaces are trimmed. An empty entry is allowed, as it stands for the
// category's line, but an empty category is not.
TEST(LevelsFile, NamesItCanHold)
{
    EXPECT_TRUE(LevelsCanName("Chip", "a.mod"));
    EXPECT_TRUE(LevelsCanName("Chip", ""));
    EXPECT_FALSE(LevelsCanName("Ch:ip", "a.mod"));
    EXPECT_FALSE(LevelsCanName("Chip", "a:b.mod"));
    EXPECT_FALSE(LevelsCanName(" Chip", "a.mod"));
    EXPECT_FALSE(LevelsCanName("Chip", "a\n.mod"));
    EXPECT_FALSE(LevelsCanName("", "a.mod"));
}

TEST(LevelsFile, ReadsOnlyARegularFile)
{
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // X's.
    char folder[] = "/tmp/levels-test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string file = std::string(folder) + "/levels.txt", fifo = std::string(folder) + "/fifo";
    std::ofstream(file) << "Chip/a.mod: gain -1.5\n";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Levels levels;
    std::string error;
    EXPECT_TRUE(ReadLevelsFile(file.c_str(), levels, error)) << error;
    // The gain is optional, and an unset one compares unequal to -1.5, so this also checks that it
    // was read.
    EXPECT_EQ(levels.SoundFor("Chip", "a.mod").gainDb, -1.5);
    // A FIFO nobody writes to would block the reader: it is refused at once.
    EXPECT_FALSE(ReadLevelsFile(fifo.c_str(), levels, error));
    EXPECT_EQ(error, "not a regular file");
    // For a folder and a missing file only the refusal is checked, not its wording.
    EXPECT_FALSE(ReadLevelsFile(folder, levels, error));
    EXPECT_FALSE(ReadLevelsFile((std::string(folder) + "/missing").c_str(), levels, error));
    // rmdir removes only an empty folder, so the file and the FIFO go first.
    std::remove(file.c_str());
    std::remove(fifo.c_str());
    rmdir(folder);
}

}  // namespace
