// Returned ballots as they arrive by mail: single messages and mbox files, read with GMime
// straight from the file, one message at a time, each with its sender, its date, what the
// organiser's own server found of the sender and the files attached to it that may be ballots.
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
    std::string problem;      // why the message can hold no ballot at all; "" when none
    std::string address;      // the sender's address, lower-cased; empty when there is none
    std::string displayName;  // shown, never compared
    bool hasDate = false;
    long long date = 0;       // seconds since 1970, UTC
    std::string dateText;     // "YYYY-MM-DD HH:MM:SS +ZZZZ" in the sender's own zone
    std::string dateProblem;  // why a Date that is there cannot be used; hasDate is then false
    // With an authserv-id: whether the organiser's server authenticated the From address (else
    // why not, in `authentication`), and the arrival its topmost Received header stamps.
    bool authenticated = false;
    std::string authentication;
    bool hasArrival = false;
    long long arrival = 0;
    std::string arrivalText;  // as dateText, in the receiving server's zone
    // Words shaped as vote keys in the Subject and the text parts, upper-cased.
    std::vector<std::string> keyWords;
    // Only the attachments that may be ballots (see ReadMail); the others are not kept.
    std::vector<Attachment> attachments;
    // The text parts that are not attachments and may hold a ballot pasted into the mail.
    std::vector<std::string> bodies;
    // The line of its text that names the voter's play order (FolderOrder.h), "" for none.
    std::string playOrder;
};

// What a file is, by its first bytes: an mbox starts with a "From " line, a message with a
// header field; anything else is no mail.
enum class MailKind { None, Message, Mbox };
MailKind MailKindOf(std::string_view bytes);

// Whether an attachment or a text part may be a ballot of this competition.
using MayBeBallot = std::function<bool(std::string_view bytes)>;

struct MailReading {
    MayBeBallot mayBeBallot;
    size_t largest = 0;      // bytes that no attachment of this competition's ballot exceeds
    std::string authservId;  // the organiser's server, whose results are read; "" for none
    bool findKeys = false;   // collect the words shaped as vote keys
};

// A message with more MIME parts than this is left out unread: no ballot needs them, and
// each part costs memory.
constexpr long mostMimeParts = 1000;

// Reads the messages of a file of that kind one at a time from the file itself and hands each
// to `take`, keeping of its attachments those named vote.txt (any case) and those that
// `mayBeBallot` accepts, and of its text parts those that hold a category header line, to be
// looked for pasted ballots (up to 16 MB, as a long quoted thread may be). An attachment larger
// than `largest` bytes (a photo, say) is not even decoded: a vote.txt that large is kept as
// `tooLarge`. Before GMime reads a message, its header block is checked (a message whose
// block is broken holds no ballot, whatever it looks like), and so are its From fields and the
// count of its parts. `count` tells how many messages were read. `fd` is the file opened for
// reading, which ReadMail closes.
void ReadMail(int fd, const std::string& path, MailKind kind, const MailReading& reading,
    const std::function<void(MailMessage&)>& take, int& count);

// GMime's set-up for the tool's whole run.
class MailLibrary {
public:
    MailLibrary();
    ~MailLibrary();
    MailLibrary(const MailLibrary&) = delete;
    MailLibrary& operator=(const MailLibrary&) = delete;
};
