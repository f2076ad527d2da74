// Returned ballots as they arrive by mail: single messages and mbox files, read with GMime,
// each message with its sender, its date and the files attached to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Attachment {
    std::string name;   // decoded file name
    std::string bytes;  // decoded content
};

struct MailMessage {
    std::string source;       // the file, with the message's number in an mbox
    std::string address;      // the sender's address, lower-cased; empty when there is none
    std::string displayName;  // shown, never compared
    bool hasDate = false;
    long long date = 0;    // seconds since 1970, UTC
    std::string dateText;  // "YYYY-MM-DD HH:MM:SS +ZZZZ" in the sender's own zone
    std::vector<Attachment> attachments;
};

// What a file is, by its first bytes: an mbox starts with a "From " line, a message with a
// header block holding a From: field; anything else is taken for a plain ballot file.
enum class MailKind { None, Message, Mbox };
MailKind MailKindOf(std::string_view bytes);

// Appends the messages of a file of that kind.
void ReadMail(const std::string& path, std::string_view bytes, MailKind kind,
    std::vector<MailMessage>& messages);

// GMime's set-up for the tool's whole run.
class MailLibrary {
public:
    MailLibrary();
    ~MailLibrary();
    MailLibrary(const MailLibrary&) = delete;
    MailLibrary& operator=(const MailLibrary&) = delete;
};
