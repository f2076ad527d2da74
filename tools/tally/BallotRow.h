// One row per ballot file or mail message, from where it was found to the status it ends
// with: read (BallotRow.cpp), checked (Tally), chosen (Voters), counted (Count.cpp), and the
// receipts (Receipts.cpp).
#pragma once

#include "MailBallots.h"
#include "Tally.h"

#include <set>
#include <string>

struct BallotRow {
    enum Status { Pending, Counted, CountedInPart, Replaced, Late, UnknownVoter, Rejected };
    std::string source;
    std::string voter;       // the sender's address, or the file's path for a plain ballot
    std::string shownVoter;  // with the display name
    std::string dateText;
    std::string dateWord = "sent";  // "arrived" when the date is the server's arrival stamp
    std::string key;                // the listed vote key it carries; empty without keys
    std::string notice;             // a warning about it, said when it is read
    bool isMail = false;
    bool hasDate = false;
    long long date = 0;
    Status status = Pending;  // Pending: still in the count
    std::string reason;
    std::string bytes;      // the ballot of a message until checked; a plain ballot is read then
    std::string playOrder;  // the "Play order:" line of its mail (OrderEffect.h), "" for none
    // What checking the ballot gave: the scores it adds (kept for the receipts) and how many.
    Tally::Outcome outcome = Tally::Outcome::Rejected;
    Tally::Scores scores;
    int entries = 0;
    bool reported = false;  // its problem is already on stderr
};

const char* StatusName(BallotRow::Status status);  // as in the report
// Where a message says the ballot is: its source, and for mail its sender.
std::string Where(const BallotRow& row);

// Whom a ballot counts for: its vote key when there are keys, else its voter.
std::string CountsFor(const BallotRow& row);

BallotRow FailedRow(const std::string& source, const std::string& reason);
BallotRow PlainRow(const std::string& path);
// What a message must show beyond its ballot: with an authserv-id, an authenticated sender
// and an arrival stamp; with keys, one listed key.
struct MailRules {
    std::string authservId;  // "" for none
    const std::set<std::string>* keys = nullptr;
};
// The ballot of a message: its attachment named vote.txt (any case), else its one attachment
// that reads as a ballot of this master, else one pasted into its text; none, or two different
// ones, leave the message out, and so does a message that fails the rules.
BallotRow MailRow(const MailMessage& message, const Tally& tally, const MailRules& rules);
