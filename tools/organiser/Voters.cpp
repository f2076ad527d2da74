// One voter, one ballot: the voter is the sender's address, and of a voter's ballots the
// latest by the message's Date counts (the earliest with --first).
#include "Voters.h"

#include "Folders.h"
#include "Text.h"
#include "VoteFile.h"

#include <cstdio>
#include <ctime>
#include <map>

namespace {

// Takes blanks, tabs and CR off both ends and leaves those inside. Removing CR lets the lines of a
// CR LF file be read like any others.
std::string Trimmed(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// The voter is added for mail only; a plain file's voter is its own path, which would just be
// shown twice.
std::string Where(const BallotRow& row)
{
    return row.isMail && !row.shownVoter.empty() ? row.source + " (" + row.shownVoter + ")"
                                                 : row.source;
}

}  // namespace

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

// A row for a source that gave no ballot. `reported` is set, so ReportLeftOut does not print the
// reason again.
BallotRow FailedRow(const std::string& source, const std::string& reason)
{
    BallotRow row;
    row.source = source;
    row.status = BallotRow::Rejected;
    row.reason = reason;
    row.reported = true;
    return row;
}

// A plain file has no sender, so its path stands in for the voter. ChooseBallots passes over rows
// that are not mail, so deadline, voter list and replacement do not touch it.
BallotRow PlainRow(const std::string& path)
{
    BallotRow row;
    row.source = row.voter = row.shownVoter = path;
    return row;
}

// Looks for the ballot among the attachments, first by file name and then by content. Only when
// exactly one distinct ballot is found does the row get its bytes; otherwise it is rejected with a
// reason.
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

    const Attachment* chosen = nullptr;
    const Attachment* other = nullptr;
    for (const Attachment& attachment : message.attachments) {
        // The attachment's name is lowered first, so a spelling in capitals is found too.
        if (Lower(attachment.name) != voteFileName) continue;
        if (!chosen)
            chosen = &attachment;
        else if (attachment.bytes != chosen->bytes)
            other = &attachment;
    }
    // Tried only when no attachment has the usual name: a renamed ballot is known by sharing a
    // category with the master.
    if (!chosen) {
        for (const Attachment& attachment : message.attachments) {
            if (!tally.Recognises(*VoteSheet::FromBytes("", attachment.bytes))) continue;
            if (!chosen)
                chosen = &attachment;
            else if (attachment.bytes != chosen->bytes)
                other = &attachment;
        }
    }
    // `other` is set only after `chosen`, so both can be read here.
    if (other) {
        row.status = BallotRow::Rejected;
        row.reason = "two different ballots attached, " + Quoted(chosen->name) + " and "
            + Quoted(other->name);
    } else if (!chosen) {
        row.status = BallotRow::Rejected;
        row.reason = std::string("no ballot attached (no ") + voteFileName
            + ", nor a file with this ballot's categories)";
    } else {
        row.bytes = chosen->bytes;
    }
    return row;
}

bool ReadVoterList(const std::string& path, VoterList& voters, std::string& error)
{
    std::string text;
    if (!ReadWholeFile(path, text, error, true)) {
        error = "cannot read: " + error;
        return false;
    }
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        // With no line feed left, npos as the length takes the rest of the text, so a last line
        // without a line end is read too.
        std::string line = Trimmed(text.substr(pos, end == std::string::npos ? end : end - pos));
        pos = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] == '#') continue;
        // "Name <address>", as copied from a mail program, is taken too.
        size_t open = line.rfind('<'), close = line.rfind('>');
        if (open != std::string::npos && close != std::string::npos && open < close)
            line = line.substr(open + 1, close - open - 1);
        // Stored in lower case, while ChooseBallots looks up `row.voter` as it stands, so the two
        // must be spelled alike.
        voters.insert(Lower(Trimmed(line)));
    }
    // An empty list must fail here, because ChooseBallots takes an empty list to mean that every
    // voter is accepted.
    if (voters.empty()) {
        error = "lists no voter's address";
        return false;
    }
    return true;
}

// Reads date and minute, then optional seconds, then an optional zone. `when` is set only on
// success, in seconds since the Unix epoch.
bool ParseDeadline(const std::string& text, long long& when)
{
    std::tm time{};
    int consumed = 0, seconds = 0, more = 0;
    // %n stores how many characters were read and does not add to the result, so five fields make
    // a full match.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%n", &time.tm_year, &time.tm_mon,
            &time.tm_mday, &time.tm_hour, &time.tm_min, &consumed)
        != 5)
        return false;
    std::string rest = text.substr(static_cast<size_t>(consumed));
    // Without ":SS" nothing matches, `seconds` stays 0 and the text is left to be read as the
    // zone.
    if (std::sscanf(rest.c_str(), ":%2d%n", &seconds, &more) == 1)
        rest = rest.substr(static_cast<size_t>(more));
    rest = Trimmed(rest);
    // Checked while the month still runs from 1 to 12; the shift to tm's own counting comes after.
    // Second 60 is let through, as in a leap second.
    if (time.tm_mon < 1 || time.tm_mon > 12 || time.tm_mday < 1 || time.tm_mday > 31
        || time.tm_hour > 23 || time.tm_min > 59 || seconds > 60 || time.tm_hour < 0
        || time.tm_min < 0 || seconds < 0)
        return false;
    time.tm_year -= 1900;
    time.tm_mon -= 1;
    time.tm_sec = seconds;
    if (rest.empty()) {
        // No zone means local time on this machine; -1 has mktime work out whether summer time
        // applies.
        time.tm_isdst = -1;
        when = static_cast<long long>(std::mktime(&time));
        return true;
    }
    long long offset = 0;
    if (rest != "Z" && rest != "UTC") {
        int hours = 0, minutes = 0;
        char sign = rest[0];
        std::string digits = rest.substr(1);
        // "+01:00" is brought to the form "+0100" before the four digits are checked.
        if (digits.size() == 5 && digits[2] == ':') digits.erase(2, 1);
        if ((sign != '+' && sign != '-') || digits.size() != 4
            || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        hours = std::stoi(digits.substr(0, 2));
        minutes = std::stoi(digits.substr(2));
        if (hours > 23 || minutes > 59) return false;
        offset = (sign == '-' ? -1 : 1) * (hours * 3600LL + minutes * 60LL);
    }
    // timegm reads the fields as UTC, so the offset is taken off: 23:59:59 +0100 has offset 3600
    // and becomes 22:59:59 UTC.
    when = static_cast<long long>(timegm(&time)) - offset;
    return true;
}

// The first pass sorts out unusable mail and notes in `counting` which row wins for each voter;
// the second marks that voter's other rows as replaced. Winners stay Pending, and rows that
// already had another status are left alone.
void ChooseBallots(std::vector<BallotRow>& rows, const VoterList& voters,
    const std::string& votersFile, const long long* deadline, bool first)
{
    std::map<std::string, size_t> counting;  // by voter: the row that counts so far
    for (size_t r = 0; r < rows.size(); ++r) {
        BallotRow& row = rows[r];
        if (!row.isMail || row.status != BallotRow::Pending) continue;
        if (row.voter.empty()) {
            row.status = BallotRow::Rejected;
            row.reason = "no sender's address (From)";
        } else if (!row.hasDate) {
            row.status = BallotRow::Rejected;
            row.reason = "no readable Date, so it cannot be weighed against other ballots";
        } else if (!voters.empty() && !voters.count(row.voter)) {
            row.status = BallotRow::UnknownVoter;
            row.reason = row.voter + " is not in " + votersFile;
        } else if (deadline && row.date > *deadline) {
            // Mail dated exactly at the deadline is still in time.
            row.status = BallotRow::Late;
            row.reason = "sent " + row.dateText + ", after the deadline";
        } else {
            // Only rows that passed all the tests above get here, so a late ballot cannot displace
            // one sent in time.
            auto [it, fresh] = counting.emplace(row.voter, r);
            if (fresh) continue;
            BallotRow& earlier = rows[it->second];
            // Equal dates: the one found later is taken for the later one.
            bool newer = row.date >= earlier.date;
            // For dates 10, 30, 30 the latest is the third row and the first is the first row. If
            // a voter's earliest date occurs twice, `first` keeps the one found first.
            if (first ? !newer : newer) it->second = r;
        }
    }
    for (BallotRow& row : rows) {
        if (!row.isMail || row.status != BallotRow::Pending) continue;
        // Every mail row still Pending was entered in the map by the first pass, so this lookup
        // finds its voter and adds nothing.
        const BallotRow& counted = rows[counting[row.voter]];
        if (&counted == &row) continue;
        row.status = BallotRow::Replaced;
        row.bytes.clear();
        row.reason = "sent " + row.dateText + ", replaced by the "
            + (first ? "first ballot" : "latest ballot") + " of " + row.voter + ", sent "
            + counted.dateText + " (" + counted.source + ")";
    }
}

void ReportLeftOut(const BallotRow& row, Messages& messages)
{
    if (row.reported) return;
    // A rejected ballot is an error, the other cases are warnings. The reason of a replaced one
    // already names the ballot that counts, so "left out" is not added.
    if (row.status == BallotRow::Rejected)
        messages.Error(Where(row), row.reason + ": left out");
    else
        messages.Warning(
            Where(row), row.reason + (row.status == BallotRow::Replaced ? "" : ": left out"));
}
