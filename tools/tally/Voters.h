// Who is a voter and which of a voter's ballots counts: one row per ballot for the report,
// the ballot picked from each message, the known voters and the deadline.
#pragma once

#include "MailBallots.h"
#include "Messages.h"
#include "Tally.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

struct BallotRow {
    enum Status { Pending, Counted, CountedInPart, Replaced, Late, UnknownVoter, Rejected };
    std::string source;
    std::string voter;       // the sender's address, or the file's path for a plain ballot
    std::string shownVoter;  // with the display name
    std::string dateText;
    bool isMail = false;
    bool hasDate = false;
    long long date = 0;
    Status status = Pending;  // Pending: to be checked and counted
    std::string reason;
    int entries = 0;  // entries taken into the count
    // Once a mailed ballot has been checked: what counting it gives, and the scores it adds.
    bool checked = false;
    Tally::Outcome outcome = Tally::Outcome::Rejected;
    std::vector<Tally::Vote> votes;
    std::string bytes;      // the ballot of a message; a plain ballot is read when counted
    bool reported = false;  // its problem is already on stderr
    // For receipts: each master entry's score as counted (0 no vote), -1 where none was taken.
    std::vector<signed char> counted;
};

const char* StatusName(BallotRow::Status status);  // as in the report
// Where a message says the ballot is: its source, and for mail its sender.
std::string Where(const BallotRow& row);

BallotRow FailedRow(const std::string& source, const std::string& reason);
BallotRow PlainRow(const std::string& path);
// The ballot of a message: its attachment named vote.txt (any case), else its one attachment
// that reads as a ballot of this master; none, or two different ones, leave the message out.
BallotRow MailRow(const MailMessage& message, const Tally& tally);

using VoterList = std::set<std::string>;  // lower-cased addresses
// Every address in each line, however pasted ("Name <a@x.org>, b@x.org;", "mailto:c@x.org");
// the numbers of the lines that hold none (but for empty and # lines) in `linesWithout`.
bool ReadVoterList(
    const std::string& path, VoterList& voters, std::vector<int>& linesWithout, std::string& error);
std::vector<std::string> AddressesIn(std::string_view line);  // lower-cased

// "YYYY-MM-DD HH:MM[:SS] [ZONE]", the zone as +HHMM, +HH:MM, Z or UTC; local time without one.
// A day the month does not have is refused. `zone`: the zone's seconds east of UTC.
bool ParseDeadline(const std::string& text, long long& when, long& zone);
// "2027-03-01 23:59:00 +0100 (2027-03-01 22:59:00 UTC)".
std::string DeadlineText(long long when, long zone);

// Leaves Pending only the ballots that count: mail needs a sender and a date, a known sender
// when there is a voter list, a date not after the deadline; then each sender's latest
// (or with `first` earliest) ballot counts and the others are replaced. Plain ballots count.
void ChooseBallots(std::vector<BallotRow>& rows, const VoterList& voters,
    const std::string& votersFile, const long long* deadline, bool first);

// The message for a ballot that ChooseBallots left out.
void ReportLeftOut(const BallotRow& row, Messages& messages);
