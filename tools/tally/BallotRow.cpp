// The rows the count starts from: a plain ballot file, a message with the ballot it carries,
// or a source that could not be read.
#include "BallotRow.h"

#include "Messages.h"
#include "PastedBallots.h"
#include "Text.h"
#include "VoteFile.h"
#include "VoteKeys.h"
#include "Windows1252.h"

#include <iterator>

// A plain ballot has its path as shownVoter too, so without the isMail test the path would be
// named twice.
std::string Where(const BallotRow& row)
{
    return row.isMail && !row.shownVoter.empty() ? row.source + " (" + row.shownVoter + ")"
                                                 : row.source;
}

// The default covers Pending as well as Rejected, so the name means something only once a row's
// final status is set.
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

// The prefix keeps a key from being mistaken for an address or path, as both kinds of text are
// used to group ballots.
std::string CountsFor(const BallotRow& row)
{
    return row.key.empty() ? row.voter : "vote key " + row.key;
}

// `reported` is set from the start, so the caller must have told the user of the problem already.
BallotRow FailedRow(const std::string& source, const std::string& reason)
{
    BallotRow row;
    row.source = source;
    row.status = BallotRow::Rejected;
    row.reason = reason;
    row.reported = true;
    return row;
}

// A plain ballot names no sender, so its path stands in as the voter and each path counts for
// itself.
BallotRow PlainRow(const std::string& path)
{
    BallotRow row;
    row.source = row.voter = row.shownVoter = path;
    return row;
}

namespace {

// "5 days", "3 hours": how far apart two times are, for a message.
std::string Apart(long long seconds)
{
    // Parts of an hour or day are dropped: 47 hours stay "47 hours", 48 hours become "2 days", and
    // so do 71.
    long long hours = (seconds < 0 ? -seconds : seconds) / 3600;
    if (hours >= 48) return std::to_string(hours / 24) + " days";
    return std::to_string(hours) + (hours == 1 ? " hour" : " hours");
}

// A Date that far from the arrival is the sender's clock, or the sender's doing.
constexpr long long farFromArrival = 24 * 3600;

// The rules beyond the ballot; false, with the row rejected, when the message fails them.
bool FollowsRules(const MailMessage& message, const MailRules& rules, BallotRow& row)
{
    // Returns false so that each check below can set the reason and leave in one statement.
    auto reject = [&](const std::string& why) {
        row.status = BallotRow::Rejected;
        row.reason = why;
        return false;
    };
    if (!message.problem.empty()) return reject(message.problem);
    if (!rules.authservId.empty()) {
        if (!message.authenticated)
            return reject("sender not authenticated: " + message.authentication);
        if (!message.hasArrival)
            return reject("no arrival time: its topmost Received header has no readable date");
        // The arrival replaces the Date that MailRow put in the row, so from here on the row
        // carries the server's time. For the same reason a dateProblem is not looked at in this
        // branch.
        row.hasDate = true;
        row.date = message.arrival;
        row.dateText = message.arrivalText;
        row.dateWord = "arrived";
        // Negative when the Date lies before the arrival: -259200 seconds gives "3 days before". A
        // gap of exactly 24 hours gives no notice, and the notice does not reject the ballot.
        long long apart = message.date - message.arrival;
        if (message.hasDate && (apart > farFromArrival || -apart > farFromArrival))
            row.notice = "its Date, " + message.dateText + ", is " + Apart(apart)
                + (apart < 0 ? " before" : " after") + " it arrived, " + message.arrivalText
                + ": the arrival counts";
    } else if (!message.dateProblem.empty()) {
        return reject(message.dateProblem + ", so it cannot be weighed against other ballots");
    }
    if (!rules.keys) return true;
    std::set<std::string> listed;
    std::string unlisted, mistyped;
    for (const std::string& word : message.keyWords) {
        // The set folds a key repeated in Subject and text into one. Of the words not on the list,
        // the first that passes KeyChecks and the first that fails it are kept for the message.
        if (rules.keys->count(word))
            listed.insert(word);
        else if (!KeyChecks(word) && mistyped.empty())
            mistyped = word;
        else if (KeyChecks(word) && unlisted.empty())
            unlisted = word;
    }
    if (listed.size() > 1)
        return reject("two vote keys, " + *listed.begin() + " and " + *std::next(listed.begin())
            + ": one ballot is one key's");
    // One listed key is enough; other words that look like keys are then ignored.
    if (listed.size() == 1) {
        row.key = *listed.begin();
        return true;
    }
    // A well-formed key that is not listed is reported ahead of a mistyped one when the message
    // has both.
    if (!unlisted.empty()) return reject("vote key " + unlisted + " is not on the list of keys");
    if (!mistyped.empty())
        return reject("vote key " + mistyped + " is mistyped: its check character does not match");
    return reject("no vote key in its Subject or text");
}

}  // namespace

BallotRow MailRow(const MailMessage& message, const Tally& tally, const MailRules& rules)
{
    // The sender and date go in before the rules are checked, so that a rejected row can still say
    // whose message it was.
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
    row.playOrder = message.playOrder;
    if (!FollowsRules(message, rules, row)) return row;

    // One ballot however often attached: the same votes in another encoding or line ends.
    const Attachment* chosen = nullptr;
    // `chosen` is the first candidate and `other` the first whose votes differ from it. Both point
    // into message.attachments or `pasted`, so neither vector may change while they are in use.
    const Attachment* other = nullptr;
    auto consider = [&](const Attachment& attachment) {
        if (!chosen)
            chosen = &attachment;
        else if (!other && VotesKey(attachment.bytes) != VotesKey(chosen->bytes))
            other = &attachment;
    };
    // A file with the expected name is taken without asking whether it reads as a ballot. The
    // search by content below runs only when no attachment has that name.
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
    // `pasted` is declared outside this block because `chosen` may point into it until the bytes
    // are copied at the end.
    if (!chosen) {
        for (const std::string& body : message.bodies)
            for (std::string& ballot : PastedBallots(body)) {
                // The mail's text is UTF-8 where the program's link or the clipboard put the
                // ballot, whose names are Windows-1252 bytes.
                if (!tally.Recognises(*VoteSheet::FromBytes("", ballot))
                    && IsUtf8BeyondAscii(ballot))
                    ballot = Utf8ToWindows1252(ballot);
                if (tally.Recognises(*VoteSheet::FromBytes("", ballot)))
                    pasted.push_back({"the mail's text", std::move(ballot)});
            }
        // A separate loop, run once `pasted` is complete: a push_back could move its elements and
        // leave `chosen` pointing at nothing.
        for (const Attachment& ballot : pasted) consider(ballot);
    }
    // Testing where `chosen` points tells pasted ballots from attached ones; the empty() test must
    // come before front().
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
        // The status stays Pending, which keeps the row in the count. The bytes are the
        // attachment's own, not the form converted for Recognises.
        row.bytes = chosen->bytes;
    }
    return row;
}
