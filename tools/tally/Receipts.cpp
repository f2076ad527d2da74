// Receipts from the rows the count left: each counted row keeps the scores it gave.
#include "Receipts.h"

#include "Messages.h"
#include "Text.h"

#include <map>

namespace {

std::string ScoreText(signed char score)
{
    return score < 0 ? "" : score == 0 ? "x" : std::to_string(score);
}

std::string Plural(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void ExplainCounted(std::vector<BallotRow>& rows, bool first)
{
    struct Ballots {
        size_t all = 0, inTime = 0;  // messages, and those that the rules weighed
    };
    std::map<std::string, Ballots> ofVoter;
    for (const BallotRow& row : rows) {
        if (!row.isMail) continue;
        Ballots& ballots = ofVoter[row.voter];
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
            const Ballots& ballots = ofVoter[row.voter];
            if (ballots.all == 1)
                why = "the only message from " + row.voter;
            else if (ballots.inTime == 1)
                why = "the one message from " + row.voter + " of " + std::to_string(ballots.all)
                    + " that the rules took";
            else
                why = std::string(first ? "the earliest" : "the latest") + " of "
                    + std::to_string(ballots.inTime) + " messages from " + row.voter + " by Date";
        }
        if (row.status == BallotRow::CountedInPart) why += "; counted in part (" + row.reason + ")";
        row.reason = why;
    }
}

std::string ReportCsv(
    const std::vector<BallotRow>& rows, const std::vector<CategoryResult>& results)
{
    std::string csv = "source,voter,date,status,reason,entries counted";
    for (const CategoryResult& category : results)
        for (const EntryResult& entry : category.entries)
            csv += "," + CsvField(category.name + "/" + entry.name);
    csv += "\r\n";
    for (const BallotRow& row : rows) {
        csv += CsvField(row.source) + "," + CsvField(row.voter) + "," + CsvField(row.dateText) + ","
            + StatusName(row.status) + "," + CsvField(row.reason) + ","
            + std::to_string(row.entries);
        size_t at = 0;
        for (const CategoryResult& category : results)
            for (size_t e = 0; e < category.entries.size(); ++e, ++at)
                csv += "," + (at < row.counted.size() ? ScoreText(row.counted[at]) : "");
        csv += "\r\n";
    }
    return csv;
}

bool VoterReceipt(const std::vector<BallotRow>& rows, const std::vector<CategoryResult>& results,
    const std::string& voter, std::string& text)
{
    std::string wanted = Lower(voter);
    std::vector<const BallotRow*> own;
    for (const BallotRow& row : rows)
        if (row.isMail ? Lower(row.voter) == wanted : row.voter == voter) own.push_back(&row);
    if (own.empty()) return false;
    text = Printable(own[0]->voter) + ": " + Plural(own.size(), "ballot", "ballots") + "\n";
    const BallotRow* counted = nullptr;
    for (const BallotRow* row : own) {
        text += "  " + std::string(StatusName(row->status)) + ": " + Printable(row->source);
        if (!row->dateText.empty()) text += ", sent " + Printable(row->dateText);
        // The rules' reasons for mail start with its date, shown already.
        std::string reason = row->reason, sent = "sent " + row->dateText + ", ";
        if (!row->dateText.empty() && reason.rfind(sent, 0) == 0) reason.erase(0, sent.size());
        if (!reason.empty()) text += ": " + Printable(reason);
        text += "\n";
        if (row->status == BallotRow::Counted || row->status == BallotRow::CountedInPart)
            counted = row;
    }
    if (!counted) return true;
    text += "Scores as counted (x: no vote; -: not counted):\n";
    size_t at = 0, nameWidth = 0;
    for (const CategoryResult& category : results)
        for (const EntryResult& entry : category.entries)
            nameWidth = std::max(nameWidth, DisplayWidth(Printable(entry.name)));
    for (const CategoryResult& category : results) {
        text += "  " + Printable(category.name) + "\n";
        for (const EntryResult& entry : category.entries) {
            signed char score = at < counted->counted.size() ? counted->counted[at] : -1;
            ++at;
            text += "    " + PadRight(Printable(entry.name), nameWidth) + "  "
                + (score < 0 ? "-" : ScoreText(score)) + "\n";
        }
    }
    return true;
}
