// Returned ballots as they arrive by mail: single messages and mbox files, read with GMime
// straight from the file, one message at a time, each with its sender, its date and the files
// attached to it that may be ballots.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct Attachment {
    std::string name;       // decoded file name
    std::string bytes;      // decoded content; empty when it is too large
    bool tooLarge = false;  // larger than any ballot of this competition can be
};

struct MailMessage {
    std::string source;       // the file, with the message's number in an mbox
    std::string address;      // the sender's address, lower-cased; empty when there is none
    std::string displayName;  // shown, never compared
    bool hasDate = false;
    long long date = 0;       // seconds since 1970, UTC
    std::string dateText;     // "YYYY-MM-DD HH:MM:SS +ZZZZ" in the sender's own zone
    std::string dateProblem;  // why a Date that is there cannot be used; hasDate is then false
    // Only the attachments that may be ballots (see ReadMail); the others are not kept.
    std::vector<Attachment> attachments;
    // The text parts that are not attachments and may hold a ballot pasted into the mail.
    std::vector<std::string> bodies;
};

// What a file is, by its first bytes: an mbox starts with a "From " line, a message with a
// header block (fields up to an empty line, or fields to the end of what was looked at);
// anything else is taken for a plain ballot file.
enum class MailKind { None, Message, Mbox };
MailKind MailKindOf(std::string_view bytes);

// Whether an attachment or a text part may be a ballot of this competition.
using MayBeBallot = std::function<bool(std::string_view bytes)>;

// Reads the messages of a file of that kind one at a time from the file itself and hands each
// to `take`, keeping of its attachments those named vote.txt (any case) and those that
// `mayBeBallot` accepts, and of its text parts those it accepts. A part larger than `largest`
// bytes (a photo, say) is not even decoded: a vote.txt that large is kept as `tooLarge`.
// `count` tells how many messages were read.
// `fd` is the file opened for reading, which ReadMail closes.
void ReadMail(int fd, const std::string& path, MailKind kind, const MayBeBallot& mayBeBallot,
    size_t largest, const std::function<void(MailMessage&)>& take, int& count);

// GMime's set-up for the tool's whole run.
class MailLibrary {
public:
    MailLibrary();
    ~MailLibrary();
    MailLibrary(const MailLibrary&) = delete;
    MailLibrary& operator=(const MailLibrary&) = delete;
};
