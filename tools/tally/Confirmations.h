// A confirmation to every voter whose mail was read: one RFC 5322 message each, written with
// GMime, saying whether the votes were counted and with which scores, or why they were not.
#pragma once

#include "Messages.h"
#include "Tally.h"
#include "Voters.h"

#include <string>
#include <string_view>
#include <vector>

struct ConfirmationInfo {
    std::string competition;
    std::string from;    // the organiser's address
    long long date = 0;  // seconds since 1970, UTC: the messages' Date
};

struct Confirmation {
    std::string voter;  // the address it goes to
    std::string file;   // its file name in the folder: the address, made safe, and ".eml"
    bool counted = false;
    std::string message;  // the whole message, LF line ends, as sendmail -t reads it
};

// One message per sender among `rows` (plain ballot files have none; with vote keys, per sender
// and key), in the order of their first message: To the sender as the mail named them, From `info.from`, the Subject "Your
// votes for COMPETITION: counted" or ": not counted", and a UTF-8 text body with each entry's
// score as counted (from each row's `scores`, which the count keeps) or each message's reason.
// Entries are named as on the ballot, never by title or author: a confirmation may go out
// before the prize-giving.
std::vector<Confirmation> Confirmations(const std::vector<BallotRow>& rows,
    const std::vector<CategoryResult>& results, const ConfirmationInfo& info);

// Whether the bytes are a confirmation written by vexomir-tally: such a file may be written
// over, and is never read as a ballot.
bool IsConfirmation(std::string_view bytes);

// Whether `path` is a confirmation lying in DIR: left out of the ballots.
bool IsConfirmationFile(const std::string& path, const std::string& dir);

// The refusals of every other output, before anything is read: DIR is a folder, or is missing
// in a folder that exists; it is no dangling link; files can be made in it.
bool CanWriteConfirmations(const std::string& dir, std::string& error);

// Whether every confirmation's file may be written: a file of the same name that is no
// confirmation (or no file) is never written over. False, with every problem in `messages`.
bool MayWriteConfirmations(
    const std::string& dir, const std::vector<Confirmation>& confirmations, Messages& messages);
// Each confirmation into DIR (made when missing), each file replaced in one step.
bool WriteConfirmations(
    const std::string& dir, const std::vector<Confirmation>& confirmations, Messages& messages);
