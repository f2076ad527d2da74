// The tally's rules as plain functions: the deadline's forms, which of a voter's ballots
// counts, and CSV cells a spreadsheet reads as they are.
#include "Tally.h"
#include "Voters.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// Table-driven checks of the tally's rules: most tests feed small literal inputs to one function
// and compare the whole result, streaming the input so that a failure names its case. The ballot
// test instead builds rows in memory, lets ChooseBallots set their statuses in place, and compares
// those by position.
TEST(TallyRules, DeadlineForms)
{
    const long long noon = 1803902400;  // 2027-03-01 12:00:00 UTC
    struct {
        const char* text;
        long long when;
        long zone;
    } cases[] = {
        {"2027-03-01 12:00", noon, 0}, {"2027-03-01 12:00:00 Z", noon, 0},
        {"2027-03-01 12:00 UTC", noon, 0}, {"2027-03-01 13:00 +0100", noon, 3600},
        {"2027-03-01 13:30:00 +01:30", noon, 5400},
        {"2027-03-01 07:00:59 -0500", noon + 59, -18000},
        {"2028-02-29 12:00", 1835438400, 0},  // a leap year's day
    };
    // Must come before the loop: the first case names no zone, and only with local time at UTC
    // does it give noon and offset 0.
    setenv("TZ", "UTC", 1);  // a deadline without a zone is in local time
    tzset();
    for (const auto& test : cases) {
        long long when = 0;
        // Starts at 1, which no case expects, so a zone left unset fails even where 0 is right.
        long zone = 1;
        EXPECT_TRUE(ParseDeadline(test.text, when, zone)) << test.text;
        EXPECT_EQ(when, test.when) << test.text;
        EXPECT_EQ(zone, test.zone) << test.text;
    }
    // Each breaks one rule: no time, a field out of range (month 13, hour 24, minute or second
    // 60), a day its month lacks, a malformed or unsupported zone, or text after the zone.
    for (const char* bad : {"", "2027-03-01", "2027-13-01 12:00", "2027-03-01 24:00",
             "2027-03-01 12:60", "2027-03-01 12:00 +1", "2027-03-01 12:00 CET",
             "2027-03-01 12:00:00 +0100 x", "yesterday", "2027-02-29 12:00", "2027-02-30 12:00",
             "2027-04-31 12:00 +0200", "2027-03-01 12:00:60"}) {
        long long when = 0;
        long zone = 0;
        EXPECT_FALSE(ParseDeadline(bad, when, zone)) << bad;
    }
    // The same moment appears twice, first shifted by the offset: 12:00 UTC plus 3600 seconds
    // reads 13:00 +0100.
    EXPECT_EQ(DeadlineText(noon, 3600), "2027-03-01 13:00:00 +0100 (2027-03-01 12:00:00 UTC)");
    EXPECT_EQ(
        DeadlineText(noon + 59, -18000), "2027-03-01 07:00:59 -0500 (2027-03-01 12:00:59 UTC)");
}

TEST(TallyRules, VoterListLines)
{
    using List = std::vector<std::string>;
    // Addresses come back in lower case and line order, without a mailto: prefix or trailing
    // punctuation. Repeats within a line are kept, so dave appears twice.
    struct {
        const char* line;
        List addresses;
    } cases[] = {
        {"alice@x.org", {"alice@x.org"}},
        {"Alice <Alice@X.org>, Bob <bob@x.org>", {"alice@x.org", "bob@x.org"}},
        {"carol@x.org;", {"carol@x.org"}},
        {"mailto:eve@x.org", {"eve@x.org"}},
        {"\"dave@x.org\" <dave@x.org>", {"dave@x.org", "dave@x.org"}},
        {"frank@x.org, gina@y.org; henry@z.org.", {"frank@x.org", "gina@y.org", "henry@z.org"}},
        {"Voters of the party", {}},
        {"@x.org, nobody@, a@@b", {}},
    };
    for (const auto& test : cases) EXPECT_EQ(AddressesIn(test.line), test.addresses) << test.line;
}

// Leaves the status at its default, which ChooseBallots then decides on.
BallotRow Mail(const char* voter, long long date, const char* source)
{
    BallotRow row;
    row.isMail = true;
    row.hasDate = true;
    row.voter = voter;
    row.date = date;
    row.source = source;
    return row;
}

std::vector<BallotRow::Status> Statuses(const std::vector<BallotRow>& rows)
{
    std::vector<BallotRow::Status> statuses;
    for (const BallotRow& row : rows) statuses.push_back(row.status);
    return statuses;
}

// The latest counts, or the earliest with --first; equal dates go to the one found later,
// late mail never replaces mail sent in time, and a plain ballot file is its own voter.
TEST(TallyRules, OneBallotPerVoter)
{
    using S = BallotRow::Status;
    std::vector<BallotRow> rows = {Mail("a", 20, "1"), Mail("a", 10, "2"), Mail("b", 5, "3"),
        Mail("a", 20, "4"), Mail("a", 99, "5"), PlainRow("x.txt")};
    long long deadline = 50;
    // Copies, because ChooseBallots changes the rows it is given.
    std::vector<BallotRow> latest = rows, first = rows;
    // Of voter a's dates 20, 10, 20 and 99, the 99 is past the deadline of 50 and is Late; the two
    // 20s tie and the fourth row wins.
    ChooseBallots(latest, {}, "", &deadline, false);
    EXPECT_EQ(Statuses(latest),
        (std::vector<S>{S::Replaced, S::Replaced, S::Pending, S::Pending, S::Late, S::Pending}));
    // Now a's date 10 wins and both 20s are Replaced.
    ChooseBallots(first, {}, "", &deadline, true);
    EXPECT_EQ(Statuses(first),
        (std::vector<S>{S::Replaced, S::Pending, S::Pending, S::Replaced, S::Late, S::Pending}));
    std::vector<BallotRow> known = rows;
    // With a list holding only b, a's mails are all unknown, while the plain file stays Pending
    // without being listed.
    ChooseBallots(known, {"b"}, "voters.txt", nullptr, false);
    EXPECT_EQ(Statuses(known),
        (std::vector<S>{S::UnknownVoter, S::UnknownVoter, S::Pending, S::UnknownVoter,
            S::UnknownVoter, S::Pending}));
    std::vector<BallotRow> anonymous = {Mail("", 1, "1"), Mail("a", 1, "2")};
    anonymous[1].hasDate = false;
    // A mail lacking a voter or a date is rejected even with no deadline and no voter list.
    ChooseBallots(anonymous, {}, "", nullptr, false);
    EXPECT_EQ(Statuses(anonymous), (std::vector<S>{S::Rejected, S::Rejected}));
}

TEST(TallyRules, CsvCells)
{
    // A leading = or - gets an apostrophe so it is not taken as a formula. That goes inside any
    // quotes, as =1;2 shows.
    struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"plain.mod", "plain.mod"},
        {"a,b", "\"a,b\""},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {" padded", "\" padded\""},
        {"=1+1", "'=1+1"},
        {"=1;2", "\"'=1;2\""},
        {"-x", "'-x"},
        {"two\nlines", "\"two\nlines\""},
        {"", ""},
    };
    for (const auto& test : cases) EXPECT_EQ(CsvField(test.text), test.cell) << test.text;
}

}  // namespace
