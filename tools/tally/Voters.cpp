// One voter, one ballot: the voter is the sender's address (or the vote key), and of a voter's
// ballots the latest by the message's Date, or its arrival, counts (the earliest with --first).
#include "Voters.h"

#include "Folders.h"
#include "Text.h"
#include "VoteFile.h"

#include <cstdio>
#include <ctime>
#include <map>

// Decides whom a mailed ballot belongs to and whether it counts. AddressesIn finds each '@' in
// free text and widens to the nearest separators on both sides; ReadVoterList builds the voter set
// from it. ParseDeadline turns text into UTC seconds plus a zone offset, and DeadlineText turns
// that pair back into text. ChooseBallots then settles the status of the rows in place, using the
// voter set and the deadline, while ReportSharedKeys only reads rows and warns.
std::vector<std::string> AddressesIn(std::string_view line)
{
    // What cannot stand in an address as organisers paste them: "Name <a@x.org>, b@x.org;",
    // "mailto:c@x.org", quoted names.
    auto apart = [](char c) {
        // The colon is what cuts "mailto:" off an address.
        return c == ' ' || c == '\t' || c == '<' || c == '>' || c == ',' || c == ';' || c == ':'
            || c == '"' || c == '\'' || c == '(' || c == ')' || c == '[' || c == ']';
    };
    std::vector<std::string> addresses;
    for (size_t at = line.find('@'); at != std::string_view::npos; at = line.find('@', at + 1)) {
        size_t start = at, end = at + 1;
        while (start > 0 && !apart(line[start - 1])) --start;
        while (end < line.size() && !apart(line[end])) ++end;
        std::string_view address = line.substr(start, end - start);
        while (!address.empty() && address.back() == '.') address.remove_suffix(1);
        size_t sign = address.find('@');
        // Refuses "@x.org", "a@" and "a@b@c". The search then goes on from the next '@', so a bad
        // piece does not hide a good address later in the line.
        if (sign == 0 || sign + 1 >= address.size() || address.find('@', sign + 1) != address.npos)
            continue;
        addresses.push_back(Lower(address));
        // Goes on behind the accepted address. The character there is a separator, a dropped full
        // stop or the end, so stepping over it misses no '@'.
        at = start + address.size();
    }
    return addresses;
}

bool ReadVoterList(
    const std::string& path, VoterList& voters, std::vector<int>& linesWithout, std::string& error)
{
    std::string text;
    if (!ReadWholeFile(path, text, error, FileKinds::RegularOrPipe)) {
        error = "cannot read: " + error;
        return false;
    }
    for (const auto [number, line] : ListLines(text)) {
        std::vector<std::string> found = AddressesIn(line);
        // A line without an address is noted for the caller and does not fail the list.
        if (found.empty()) linesWithout.push_back(number);
        voters.insert(found.begin(), found.end());
    }
    // An empty set must not get through as a success: ChooseBallots reads it as "no voter list"
    // and would let every sender in.
    if (voters.empty()) {
        error = "lists no voter's address";
        return false;
    }
    return true;
}

bool ParseDeadline(const std::string& text, long long& when, long& zone)
{
    std::tm time{};
    int consumed = 0, seconds = 0, more = 0;
    // %n is not counted in the result, hence 5. It records where the minutes ended, and the
    // optional seconds and zone are read from there.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%n", &time.tm_year, &time.tm_mon,
            &time.tm_mday, &time.tm_hour, &time.tm_min, &consumed)
        != 5)
        return false;
    std::string rest = text.substr(static_cast<size_t>(consumed));
    if (std::sscanf(rest.c_str(), ":%2d%n", &seconds, &more) == 1)
        rest = rest.substr(static_cast<size_t>(more));
    rest = std::string(Trimmed(rest));
    // The lower bounds matter because %2d also accepts a sign, as in "-5". The month is still 1 to
    // 12 here.
    if (time.tm_mon < 1 || time.tm_mon > 12 || time.tm_mday < 1 || time.tm_mday > 31
        || time.tm_hour > 23 || time.tm_min > 59 || seconds > 59 || time.tm_hour < 0
        || time.tm_min < 0 || seconds < 0)
        return false;
    // std::tm counts years from 1900 and months from 0: 2027-03 becomes 127 and 2.
    time.tm_year -= 1900;
    time.tm_mon -= 1;
    time.tm_sec = seconds;
    // Copied first because mktime and timegm both normalise their argument in place.
    const std::tm asGiven = time;
    // The calendar moves 29 February 2027 to 1 March: such a day is refused, not moved.
    auto sameDay = [&](const std::tm& made) {
        return made.tm_year == asGiven.tm_year && made.tm_mon == asGiven.tm_mon
            && made.tm_mday == asGiven.tm_mday;
    };
    if (rest.empty()) {
        // -1 lets mktime work out whether summer time holds on that date; tm_gmtoff is right only
        // after the call.
        time.tm_isdst = -1;
        when = static_cast<long long>(std::mktime(&time));
        zone = time.tm_gmtoff;
        return sameDay(time);
    }
    long long offset = 0;
    if (rest != "Z" && rest != "UTC") {
        int hours = 0, minutes = 0;
        char sign = rest[0];
        std::string digits = rest.substr(1);
        if (digits.size() == 5 && digits[2] == ':') digits.erase(2, 1);
        // Exactly four digits must be certain before std::stoi, which throws on text that is no
        // number. "+01:00" has become "0100" by now.
        if ((sign != '+' && sign != '-') || digits.size() != 4
            || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        hours = std::stoi(digits.substr(0, 2));
        minutes = std::stoi(digits.substr(2));
        if (hours > 23 || minutes > 59) return false;
        offset = (sign == '-' ? -1 : 1) * (hours * 3600LL + minutes * 60LL);
    }
    // timegm reads the fields as UTC, so the offset is taken off: 23:59 at +0100 is 22:59 UTC.
    when = static_cast<long long>(timegm(&time)) - offset;
    zone = static_cast<long>(offset);
    return sameDay(time);
}

std::string DeadlineText(long long when, long zone)
{
    auto format = [](long long seconds, const char* pattern) {
        std::time_t t = static_cast<std::time_t>(seconds);
        std::tm parts{};
        gmtime_r(&t, &parts);
        char text[64];
        std::strftime(text, sizeof text, pattern, &parts);
        return std::string(text);
    };
    // The sign is split off first, or both fields would come out negative: -12600 seconds gives
    // 210 minutes, printed as "-0330".
    long minutes = (zone < 0 ? -zone : zone) / 60;
    char offset[48];
    std::snprintf(
        offset, sizeof offset, "%c%02ld%02ld", zone < 0 ? '-' : '+', minutes / 60, minutes % 60);
    // Adding the zone before gmtime_r yields that zone's wall clock, whatever the machine's own
    // zone is.
    return format(when + zone, "%Y-%m-%d %H:%M:%S ") + offset + " ("
        + format(when, "%Y-%m-%d %H:%M:%S UTC") + ")";
}

// Works in two passes, because a ballot that leads may still lose to a later row. Rows no longer
// Pending are left as they are, and a null `deadline` means there is none.
void ChooseBallots(std::vector<BallotRow>& rows, const VoterList& voters,
    const std::string& votersFile, const long long* deadline, bool earliestCounts)
{
    std::map<std::string, size_t> counting;  // by voter or key: the row that counts so far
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
            // Strictly after: a message dated exactly at the deadline still counts.
            row.status = BallotRow::Late;
            row.reason = row.dateWord + " " + row.dateText + ", after the deadline";
        } else {
            // emplace leaves an existing entry alone and returns it. Only rows that passed the
            // checks above get here, so a late ballot cannot displace one sent in time.
            auto [it, fresh] = counting.emplace(CountsFor(row), r);
            if (fresh) continue;
            BallotRow& earlier = rows[it->second];
            // Equal dates: the one found later is taken for the later one.
            bool newer = row.date >= earlier.date;
            // With dates 10, 20, 20 the third row wins, or with `earliestCounts` the first.
            if (earliestCounts ? !newer : newer) it->second = r;
        }
    }
    for (BallotRow& row : rows) {
        if (!row.isMail || row.status != BallotRow::Pending) continue;
        // The look-up finds an entry, since each mail row still Pending was entered in the first
        // pass.
        const BallotRow& counted = rows[counting[CountsFor(row)]];
        if (&counted == &row) continue;
        row.status = BallotRow::Replaced;
        row.bytes.clear();
        row.reason = row.dateWord + " " + row.dateText + ", replaced by the "
            + (earliestCounts ? "first ballot" : "latest ballot") + " of " + CountsFor(row) + ", "
            + counted.dateWord + " " + counted.dateText + " (" + counted.source + ")";
    }
}

// Looks at rows of any status, so a key used from two addresses is reported even though one of its
// ballots was replaced.
void ReportSharedKeys(const std::vector<BallotRow>& rows, Messages& messages)
{
    std::map<std::string, std::set<std::string>> senders;  // of each key
    for (const BallotRow& row : rows)
        if (!row.key.empty()) senders[row.key].insert(row.voter);
    for (const auto& [key, voters] : senders) {
        if (voters.size() < 2) continue;
        std::string list;
        for (const std::string& voter : voters) list += (list.empty() ? "" : ", ") + voter;
        messages.Warning("vote key " + key,
            "used from " + std::to_string(voters.size()) + " addresses (" + list
                + "): one ballot counts for it; was the key passed on?");
    }
}
