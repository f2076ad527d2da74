// Who is a voter and which of a voter's ballots counts: the known voters, the deadline, and
// one ballot per voter.
#pragma once

#include "BallotRow.h"
#include "Messages.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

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
// (or with `earliestCounts` earliest) ballot counts and the others are replaced. Plain ballots
// count.
void ChooseBallots(std::vector<BallotRow>& rows, const VoterList& voters,
    const std::string& votersFile, const long long* deadline, bool earliestCounts);

// A warning for each vote key that came from more than one address.
void ReportSharedKeys(const std::vector<BallotRow>& rows, Messages& messages);
