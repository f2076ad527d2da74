// A receipt for every voter: the scores of the ballot that counted, entry by entry, and which
// of the voter's ballots counted and why. The report file for all, one voter's on the screen.
#pragma once

#include "BallotRow.h"
#include "Tally.h"

#include <string>
#include <vector>

// Why each counted ballot is the one that counts, into its reason; the reasons of the others
// are left as the rules gave them. `earliestCounts`: the earliest of a voter's messages counted.
void ExplainCounted(std::vector<BallotRow>& rows, bool earliestCounts);

// The report's first line, which also tells such a file among the ballots.
constexpr std::string_view reportCsvHeader = "source,voter,date,status,reason,entries counted";

// The report: a CSV row per ballot or message (source, voter, date, status, reason, entries
// counted), then one column per entry ("CATEGORY/FILE") with the score as counted: 1 to 10,
// x for no vote, empty where nothing of the ballot was counted. With `keys`, a column for
// each ballot's vote key after those.
std::string ReportCsv(
    const std::vector<BallotRow>& rows, const std::vector<CategoryResult>& results, bool keys);

// Every ballot of `voter` (an address or a vote key in any case, or a ballot file's path) with its
// status and reason, and the scores as counted. False when there is none.
bool VoterReceipt(const std::vector<BallotRow>& rows, const std::vector<CategoryResult>& results,
    const std::string& voter, std::string& text);
