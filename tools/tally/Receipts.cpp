// Receipts from the rows the count left: each counted row keeps the scores it gave.
#include "Receipts.h"

#include "Messages.h"
#include "Text.h"

#include <map>

namespace {

// Explains and prints what the count decided, without changing a status or a score. ExplainCounted
// has to run before the other two if their output is to say why a ballot counted, since ReportCsv
// and VoterReceipt print the reasons as they find them. Both walk `scores` with one index running
// on across the categories, so the results must list categories and entries in the order the
// scores were stored.
std::string ScoreText(signed char score)
{
    // to_string takes the score as an int, so 7 becomes the digit and not the character of code 7.
    return score < 0 ? "" : score == 0 ? "x" : std::to_string(score);
}

std::string Plural(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// Counts each voter's messages in a first pass, since the wording for one row depends on the
// voter's other rows, and writes the reasons in a second.
void ExplainCounted(std::vector<BallotRow>& rows, bool earliestCounts)
{
    struct Ballots {
        size_t all = 0, inTime = 0;  // messages, and those that the rules weighed
    };
    std::map<std::string, Ballots> ofVoter;
    for (const BallotRow& row : rows) {
        if (!row.isMail) continue;
        Ballots& ballots = ofVoter[CountsFor(row)];
        ++ballots.all;
        ballots.inTime += row.status == BallotRow::Counted || row.status == BallotRow::CountedInPart
            || row.status == BallotRow::Replaced;
    }
    for (BallotRow& row : rows) {
        if (row.status != BallotRow::Counted && row.status != BallotRow::CountedInPart) continue;
        std::string why;
        if (!row.isMail) {
            why = "a ballot file, a voter of its own";
        } else {
            // With 3 messages of which 1 was weighed, the reason says "the one message ... of 3
            // that the rules took"; with 2 weighed, "the latest of 2 messages".
            const Ballots& ballots = ofVoter[CountsFor(row)];
            std::string from = (row.key.empty() ? "from " : "with ") + CountsFor(row);
            if (ballots.all == 1)
                why = "the only message " + from;
            else if (ballots.inTime == 1)
                why = "the one message " + from + " of " + std::to_string(ballots.all)
                    + " that the rules took";
            else
                why = std::string(earliestCounts ? "the earliest" : "the latest") + " of "
                    + std::to_string(ballots.inTime) + " messages " + from + " by "
                    + (row.dateWord == "arrived" ? "arrival" : "Date");
        }
        // Takes in the rules' reason before the next line overwrites it. A second run over the
        // same rows would wrap the text again.
        if (row.status == BallotRow::CountedInPart) why += "; counted in part (" + row.reason + ")";
        row.reason = why;
    }
}

std::string ReportCsv(
    const std::vector<BallotRow>& rows, const std::vector<CategoryResult>& results, bool keys)
{
    std::string csv(reportCsvHeader);
    if (keys) csv += ",key";
    for (const CategoryResult& category : results)
        for (const EntryResult& entry : category.entries)
            csv += "," + CsvField(category.name + "/" + entry.name);
    csv += "\r\n";
    for (const BallotRow& row : rows) {
        csv += CsvField(row.source) + "," + CsvField(row.voter) + "," + CsvField(row.dateText) + ","
            + StatusName(row.status) + "," + CsvField(row.reason) + ","
            + std::to_string(row.entries);
        if (keys) csv += "," + row.key;
        // Rows without scores still get a cell per entry, so that each row stays as wide as the
        // header.
        size_t at = 0;
        for (const CategoryResult& category : results)
            for (size_t e = 0; e < category.entries.size(); ++e, ++at)
                csv += "," + (at < row.scores.size() ? ScoreText(row.scores[at]) : "");
        csv += "\r\n";
    }
    return csv;
}

// Collects the voter's rows, lists each with its status, then prints the scores as counted. `text`
// is left untouched when no row matches.
bool VoterReceipt(const std::vector<BallotRow>& rows, const std::vector<CategoryResult>& results,
    const std::string& voter, std::string& text)
{
    std::string wanted = Lower(voter);
    std::vector<const BallotRow*> own;
    for (const BallotRow& row : rows)
        if (row.isMail ? Lower(row.voter) == wanted || Lower(row.key) == wanted
                       : row.voter == voter)
            own.push_back(&row);
    if (own.empty()) return false;
    // The test for empty keeps a row without a key from passing as found by its key.
    bool byKey = Lower(own[0]->key) == wanted && !wanted.empty();
    text = Printable(byKey ? CountsFor(*own[0]) : own[0]->voter) + ": "
        + Plural(own.size(), "ballot", "ballots") + "\n";
    const BallotRow* counted = nullptr;
    for (const BallotRow* row : own) {
        text += "  " + std::string(StatusName(row->status)) + ": " + Printable(row->source);
        if (!row->key.empty()) text += ", vote key " + row->key;
        if (!row->dateText.empty()) text += ", " + row->dateWord + " " + Printable(row->dateText);
        // The rules' reasons for mail start with its date, shown already.
        std::string reason = row->reason, sent = row->dateWord + " " + row->dateText + ", ";
        // rfind at position 0 matches a prefix alone, so a reason that does not open with the date
        // stays whole.
        if (!row->dateText.empty() && reason.rfind(sent, 0) == 0) reason.erase(0, sent.size());
        if (!reason.empty()) text += ": " + Printable(reason);
        text += "\n";
        if (row->status == BallotRow::Counted || row->status == BallotRow::CountedInPart)
            counted = row;
    }
    // A voter none of whose ballots counted still gets the list above, and true.
    if (!counted) return true;
    text += "Scores as counted (x: no vote; -: not counted):\n";
    size_t at = 0, nameWidth = 0;
    for (const CategoryResult& category : results)
        for (const EntryResult& entry : category.entries)
            nameWidth = std::max(nameWidth, DisplayWidth(Printable(entry.name)));
    for (const CategoryResult& category : results) {
        text += "  " + Printable(category.name) + "\n";
        for (const EntryResult& entry : category.entries) {
            // Past the end of `scores` nothing was counted: -1 prints as "-", where the CSV leaves
            // the cell empty.
            signed char score = at < counted->scores.size() ? counted->scores[at] : -1;
            ++at;
            text += "    " + PadRight(Printable(entry.name), nameWidth) + "  "
                + (score < 0 ? "-" : ScoreText(score)) + "\n";
        }
    }
    return true;
}
