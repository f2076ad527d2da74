// The mail button's link: the subject and body are percent-encoded whole, the ballot's path is
// given when there is one, and a path too long for mail programs leaves only the file's name.
#include "MailLink.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::string attach = "Please%20attach%20your%20ballot%2C%20vote.txt%2C%20before%20sending.";

TEST(MailLink, SubjectAndBodyAreEncodedWhole)
{
    const struct {
        const char* competition;
        std::string path, expected;
    } cases[] = {
        {"Nordlicht 2027", "", "mailto:v@x.org?subject=Votes%20for%20Nordlicht%202027"},
        {"A&B=C?", "/home/v/vote.txt",
            "mailto:v@x.org?subject=Votes%20for%20A%26B%3DC%3F&body=" + attach
                + "%0D%0AIt%20is%20this%20file%3A%0D%0A%2Fhome%2Fv%2Fvote.txt%0D%0A"},
        // UTF-8 bytes of a folder name and of the banner's Windows-1252 characters, one by one.
        {"F\xC3\xA9te #1", "C:\\V\xC3\x96te 100%\\vote.txt",
            "mailto:v@x.org?subject=Votes%20for%20F%C3%A9te%20%231&body=" + attach
                + "%0D%0AIt%20is%20this%20file%3A%0D%0AC%3A%5CV%C3%96te%20100%25%5Cvote.txt%0D%0A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailLink("v@x.org", c.competition, c.path), c.expected) << c.competition;
}

// A long name is cut, between UTF-8 characters, so that a typed vote key still fits the line.
TEST(MailLink, SubjectLeavesRoomForAVoteKey)
{
    EXPECT_EQ(MailSubject("Nordlicht 2027"), "Votes for Nordlicht 2027");
    for (std::size_t length = 40; length < 70; ++length) {
        std::string name(length, 'n');
        name.replace(length - 10, 2, "\xC3\xA9");  // an e acute wherever the cut may fall
        std::string subject = MailSubject(name);
        EXPECT_LE(subject.size() + 1 + 14, 78u) << name;
        EXPECT_EQ(("Votes for " + name).compare(0, subject.size(), subject), 0) << name;
        EXPECT_NE(static_cast<unsigned char>(subject.back()), 0xC3) << name;
    }
}

// Every shorter path was in its link: only one that would pass the limit is left out.
TEST(MailLink, PathTooLongForMailProgramsIsLeftOut)
{
    for (std::size_t length = 1; length < 2000; ++length) {
        std::string path = "/" + std::string(length, 'd') + "/vote.txt";
        std::string link = MailLink("v@x.org", "P", path);
        ASSERT_LE(link.size(), maxMailLinkLength);
        if (link.find("vote.txt%0D%0A") == std::string::npos) {
            EXPECT_EQ(link,
                "mailto:v@x.org?subject=Votes%20for%20P&body=" + attach
                    + "%0D%0AIt%20is%20in%20the%20voting%20folder%2C%20beside%20Vexomir.%0D%0A");
            return;
        }
    }
    FAIL() << "a 2000-character path was put into the link";
}

}  // namespace

namespace {

// The link carrying the ballot: its text is the ballot, percent-encoded whole (UTF-8 bytes one
// by one), and a link one character over the limit is none.
TEST(MailLink, BallotLinkCarriesTheBallotWithinItsLimit)
{
    const std::string ballot = "- Category M\xC3\xBC -\r\n-----\r\na.mod: [7]\r\n";
    const std::string expected
        = "mailto:v@x.org?subject=Votes%20for%20P&body="
          "My%20ballot%2C%20as%20in%20vote.txt%3A%0D%0A%0D%0A"
          "-%20Category%20M%C3%BC%20-%0D%0A-----%0D%0Aa.mod%3A%20%5B7%5D%0D%0A";
    EXPECT_EQ(BallotMailLink("v@x.org", "P", ballot), expected);
    EXPECT_EQ(BallotMailLink("v@x.org", "P", ballot, "", expected.size()), expected);
    EXPECT_EQ(BallotMailLink("v@x.org", "P", ballot, "", expected.size() - 1), "");
    // A ballot the platform's handlers cannot take whole is never cut.
    EXPECT_EQ(BallotMailLink("v@x.org", "P", std::string(maxBallotLinkLength, 'a')), "");
}

}  // namespace
