// The rows the count starts from: a plain ballot file, a message with the ballot it carries,
// or a source that could not be read.
#include "BallotRow.h"

#include "Messages.h"
#include "PastedBallots.h"
#include "Text.h"
#include "VoteFile.h"

std::string Where(const BallotRow& row)
{
    return row.isMail && !row.shownVoter.empty() ? row.source + " (" + row.shownVoter + ")"
                                                 : row.source;
}

const char* StatusName(BallotRow::Status status)
{
    switch (status) {
    case BallotRow::Counted: return "counted";
    case BallotRow::CountedInPart: return "counted in part";
    case BallotRow::Replaced: return "replaced";
    case BallotRow::Late: return "late";
    case BallotRow::UnknownVoter: return "unknown voter";
    default: return "rejected";
    }
}

BallotRow FailedRow(const std::string& source, const std::string& reason)
{
    BallotRow row;
    row.source = source;
    row.status = BallotRow::Rejected;
    row.reason = reason;
    row.reported = true;
    return row;
}

BallotRow PlainRow(const std::string& path)
{
    BallotRow row;
    row.source = row.voter = row.shownVoter = path;
    return row;
}

BallotRow MailRow(const MailMessage& message, const Tally& tally)
{
    BallotRow row;
    row.source = message.source;
    row.isMail = true;
    row.voter = message.address;
    row.shownVoter = message.displayName.empty()
        ? message.address
        : message.displayName + " <" + message.address + ">";
    row.hasDate = message.hasDate;
    row.date = message.date;
    row.dateText = message.dateText;

    if (!message.dateProblem.empty()) {
        row.status = BallotRow::Rejected;
        row.reason = message.dateProblem + ", so it cannot be weighed against other ballots";
        return row;
    }

    // One ballot however often attached: the same votes in another encoding or line ends.
    const Attachment* chosen = nullptr;
    const Attachment* other = nullptr;
    auto consider = [&](const Attachment& attachment) {
        if (!chosen)
            chosen = &attachment;
        else if (!other && VotesKey(attachment.bytes) != VotesKey(chosen->bytes))
            other = &attachment;
    };
    for (const Attachment& attachment : message.attachments)
        if (Lower(attachment.name) == voteFileName) consider(attachment);
    if (!chosen) {
        for (const Attachment& attachment : message.attachments) {
            bool wasUtf16 = false;
            if (tally.Recognises(
                    *VoteSheet::FromBytes("", BallotBytes(attachment.bytes, wasUtf16))))
                consider(attachment);
        }
    }
    // Without a ballot attached, one pasted into the mail's text.
    std::vector<Attachment> pasted;
    if (!chosen) {
        for (const std::string& body : message.bodies)
            for (std::string& ballot : PastedBallots(body))
                if (tally.Recognises(*VoteSheet::FromBytes("", ballot)))
                    pasted.push_back({"the mail's text", std::move(ballot)});
        for (const Attachment& ballot : pasted) consider(ballot);
    }
    if (other && !pasted.empty() && chosen == &pasted.front()) {
        row.status = BallotRow::Rejected;
        row.reason = "two different ballots in the mail's text";
    } else if (other) {
        row.status = BallotRow::Rejected;
        row.reason = "two different ballots attached, " + Quoted(chosen->name) + " and "
            + Quoted(other->name);
    } else if (chosen && chosen->tooLarge) {
        row.status = BallotRow::Rejected;
        row.reason = "its " + Quoted(chosen->name)
            + " is far larger than the ballot sent out: not a ballot of this competition";
    } else if (!chosen) {
        row.status = BallotRow::Rejected;
        row.reason = std::string("no ballot attached (no ") + voteFileName
            + ", nor a file with this ballot's categories, nor one in the mail's text)";
    } else {
        row.bytes = chosen->bytes;
    }
    return row;
}
