// Mail on GMime: headers, multipart messages, base64 and quoted-printable attachments and
// encoded file names are all GMime's; this file only picks out what the tally needs. A file is
// first read line by line to find its messages and check each one's header block; then each
// message is parsed from the file, one at a time, so that memory holds one message at most.
#include "MailBallots.h"

#include "Authentication.h"
#include "FolderOrder.h"
#include "Messages.h"
#include "Text.h"
#include "VoteFile.h"
#include "VoteKeys.h"

#include <cerrno>
#include <cstring>
#include <gmime/gmime.h>
#include <memory>
#include <unistd.h>

namespace {

bool IsHeaderName(std::string_view line)
{
    size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    for (size_t i = 0; i < colon; ++i)
        if (line[i] <= ' ' || line[i] > '~') return false;
    return true;
}

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <typename T> using Ref = std::unique_ptr<T, Unref>;

struct Collecting {
    MailMessage& mail;
    const MailReading& reading;
};

// A text part the voter wrote may be long (a quoted thread), but not this long.
constexpr size_t largestText = 16 << 20;

// The content as it stands in the mail; decoding never makes it longer.
bool Larger(GMimePart* part, size_t largest)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    GMimeStream* stream = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    gint64 length = stream ? g_mime_stream_length(stream) : -1;
    return length > 0 && static_cast<unsigned long long>(length) > largest;
}

// The part's content with its transfer encoding undone.
bool Decoded(GMimePart* part, std::string& bytes)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return false;
    Ref<GMimeStream> stream(g_mime_stream_mem_new());
    if (g_mime_data_wrapper_write_to_stream(content, stream.get()) < 0) return false;
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    bytes.assign(reinterpret_cast<const char*>(array->data), array->len);
    return true;
}

void CollectPart(GMimeObject*, GMimeObject* object, gpointer data)
{
    if (!GMIME_IS_PART(object)) return;
    auto& collecting = *static_cast<Collecting*>(data);
    const MailReading& reading = collecting.reading;
    GMimePart* part = GMIME_PART(object);
    const char* name = g_mime_part_get_filename(part);
    std::string bytes;
    if (name && Larger(part, reading.largest)) {
        if (Lower(name) == voteFileName) collecting.mail.attachments.push_back({name, "", true});
        return;
    }
    if (name) {
        if (!Decoded(part, bytes)) return;
        if (Lower(name) == voteFileName || reading.mayBeBallot(bytes))
            collecting.mail.attachments.push_back({name, std::move(bytes)});
        return;
    }
    // A text part of its own: the mail's text, where a webmail user pastes the ballot and
    // the voter writes the vote key.
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type || !g_mime_content_type_is_type(type, "text", "*") || Larger(part, largestText)
        || !Decoded(part, bytes))
        return;
    if (reading.findKeys)
        for (std::string& key : KeyShapedWords(bytes))
            collecting.mail.keyWords.push_back(std::move(key));
    if (collecting.mail.playOrder.empty() && g_mime_content_type_is_type(type, "text", "plain"))
        collecting.mail.playOrder = FindPlayOrderLine(bytes);
    // Kept when a ballot may be pasted in it, as PastedBallots will tell; a mail program may
    // have put a byte-order mark or spaces where the reader would not see a ballot.
    if (g_mime_content_type_is_type(type, "text", "plain")
        && bytes.find("- Category ") != std::string::npos)
        collecting.mail.bodies.push_back(std::move(bytes));
}

std::string DateText(GDateTime* date)
{
    gchar* text = g_date_time_format(date, "%Y-%m-%d %H:%M:%S %z");
    std::string shown = text ? text : "";
    g_free(text);
    return shown;
}

// The header's value as one line.
std::string Unfolded(const char* raw)
{
    std::string value;
    for (const char* c = raw ? raw : ""; *c; ++c)
        if (*c != '\r' && *c != '\n') value += *c;
    return value;
}

// What the organiser's server wrote on top: its topmost Authentication-Results header that
// names it (a sender may forge any number below it) and the topmost Received stamp.
void ReadArrival(GMimeMessage* message, const std::string& authservId, MailMessage& mail)
{
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    bool haveResults = false, haveReceived = false;
    std::vector<MethodResult> results;
    for (int i = 0; headers && i < g_mime_header_list_get_count(headers); ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
        std::string name = Lower(g_mime_header_get_name(header));
        if (name == "received" && !haveReceived) {
            haveReceived = true;
            std::string value = Unfolded(g_mime_header_get_raw_value(header));
            size_t semicolon = value.rfind(';');
            GDateTime* stamp = semicolon == std::string::npos
                ? nullptr
                : g_mime_utils_header_decode_date(value.c_str() + semicolon + 1);
            if (stamp) {
                mail.hasArrival = true;
                mail.arrival = g_date_time_to_unix(stamp);
                mail.arrivalText = DateText(stamp);
                g_date_time_unref(stamp);
            }
        } else if (name == "authentication-results" && !haveResults) {
            std::string id;
            if (ReadAuthenticationResults(
                    Unfolded(g_mime_header_get_raw_value(header)), id, results)
                && Lower(id) == Lower(authservId))
                haveResults = true;
        }
    }
    if (!haveResults)
        mail.authentication = "no Authentication-Results header of " + authservId;
    else if (mail.address.empty())
        mail.authentication = "no sender's address";
    else
        mail.authenticated = VouchesFor(results, mail.address, mail.authentication);
}

// A numeric zone ("+0100") that is no zone: GMime reads "+9999" as +0000.
std::string ZoneProblem(const char* header)
{
    if (!header) return "";
    std::string_view text = header;
    while (!text.empty()
        && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'
            || text.back() == '\n'))
        text.remove_suffix(1);
    size_t space = text.find_last_of(" \t");
    std::string_view zone = text.substr(space == std::string_view::npos ? 0 : space + 1);
    if (zone.size() != 5 || (zone[0] != '+' && zone[0] != '-')
        || zone.find_first_not_of("0123456789", 1) != std::string_view::npos)
        return "";
    int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
    int minutes = (zone[3] - '0') * 10 + (zone[4] - '0');
    if (hours <= 23 && minutes <= 59) return "";
    return "its Date's zone " + std::string(zone) + " is no time zone";
}

MailMessage Describe(GMimeMessage* message, const std::string& source, const MailReading& reading)
{
    MailMessage mail;
    mail.source = source;
    InternetAddressList* from = g_mime_message_get_from(message);
    int senders = 0;
    for (int i = 0; from && i < internet_address_list_length(from); ++i) {
        InternetAddress* address = internet_address_list_get_address(from, i);
        if (!INTERNET_ADDRESS_IS_MAILBOX(address)) {
            ++senders;  // a group
            continue;
        }
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        // "From: Alice" is a name, not an address: no sender.
        if (!addr || !std::strchr(addr, '@')) continue;
        if (++senders > 1) continue;
        const char* name = internet_address_get_name(address);
        mail.address = Lower(addr);
        mail.displayName = name ? name : "";
    }
    if (senders > 1) {
        mail.problem = "more than one sender: its From names " + std::to_string(senders);
        return mail;
    }
    mail.dateProblem = ZoneProblem(g_mime_object_get_header(GMIME_OBJECT(message), "Date"));
    GDateTime* date = g_mime_message_get_date(message);
    if (date && mail.dateProblem.empty()) {
        mail.hasDate = true;
        mail.date = g_date_time_to_unix(date);
        mail.dateText = DateText(date);
    }
    if (!reading.authservId.empty()) ReadArrival(message, reading.authservId, mail);
    if (reading.findKeys)
        if (const char* subject = g_mime_message_get_subject(message))
            mail.keyWords = KeyShapedWords(subject);
    Collecting collecting{mail, reading};
    g_mime_message_foreach(message, CollectPart, &collecting);
    return mail;
}

// A file read line by line from the start, through a buffer of its own: long lines are kept
// only in part, as only their starts are looked at.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd), buffer_(65536) { }

    // The next line without its line end, at most `kept` bytes of it, and where it starts;
    // false at the end of the file or on a read error (then `error`).
    bool Next(std::string& line, gint64& start)
    {
        line.clear();
        start = offset_ + static_cast<gint64>(at_);
        bool any = false;
        for (;;) {
            if (at_ == end_ && !Fill()) return any;
            any = true;
            const char* from = buffer_.data() + at_;
            const char* newline = static_cast<const char*>(std::memchr(from, '\n', end_ - at_));
            size_t length = newline ? static_cast<size_t>(newline - from) : end_ - at_;
            if (line.size() < kept) line.append(from, std::min(length, kept - line.size()));
            at_ += length;
            if (newline) {
                ++at_;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
        }
    }
    gint64 Offset() const { return offset_ + static_cast<gint64>(at_); }
    int error = 0;  // errno of a read that failed

private:
    static constexpr size_t kept = 1024;
    bool Fill()
    {
        offset_ += static_cast<gint64>(end_);
        at_ = end_ = 0;
        ssize_t got;
        while ((got = pread(fd_, buffer_.data(), buffer_.size(), offset_)) < 0 && errno == EINTR) {
        }
        if (got < 0) error = errno;
        if (got <= 0) return false;
        end_ = static_cast<size_t>(got);
        return true;
    }
    int fd_;
    std::vector<char> buffer_;
    size_t at_ = 0, end_ = 0;
    gint64 offset_ = 0;
};

// One message's place in its file and what its lines showed before GMime reads it.
struct MessageSpan {
    gint64 start = 0, end = -1;  // end -1: to the end of the file
    std::string problem;         // its header block is broken
    int fromFields = 0;
    long parts = 0;  // lines that may delimit a MIME part
};

// The header block's lines, then the body's: a block is fields and their folded lines up to
// an empty line (or the end).
class Survey {
public:
    explicit Survey(MessageSpan& span) : span_(span) { }
    void Line(const std::string& line)
    {
        ++number_;
        if (inBody_) {
            // "--boundary", as mail programs make them: a rule line of dashes (a pasted
            // ballot's), a signature's "-- " or a "-- comment" delimits nothing.
            if (line.size() > 2 && line[0] == '-' && line[1] == '-'
                && line.find_first_not_of('-') != std::string::npos
                && line.find_first_of(" \t") == std::string::npos)
                ++span_.parts;
            return;
        }
        if (line.empty()) {
            inBody_ = true;
            if (number_ == 1)
                Broken("it starts with an empty line, where its header fields belong");
        } else if (line[0] == ' ' || line[0] == '\t') {
            if (number_ == 1) Broken("its first line is indented: no header field");
        } else if (!IsHeaderName(line)) {
            Broken("line " + std::to_string(number_) + " of its header block, " + Quoted(line)
                + ", is no header field (the header block ends at an empty line)");
        } else if (Lower(line.substr(0, line.find(':'))) == "from") {
            ++span_.fromFields;
        }
    }

private:
    void Broken(const std::string& why)
    {
        if (span_.problem.empty()) span_.problem = why;
        inBody_ = true;
    }
    MessageSpan& span_;
    int number_ = 0;
    bool inBody_ = false;
};

// Where each message of the file lies, each surveyed: an mbox's messages follow their
// "From " lines.
std::vector<MessageSpan> FindMessages(int fd, MailKind kind, int& error)
{
    std::vector<MessageSpan> spans;
    LineReader reader(fd);
    std::string line;
    gint64 start = 0;
    std::unique_ptr<Survey> survey;
    if (kind == MailKind::Message) {
        spans.push_back({});
        survey = std::make_unique<Survey>(spans.back());
    }
    while (reader.Next(line, start)) {
        if (kind == MailKind::Mbox && line.compare(0, 5, "From ") == 0) {
            if (!spans.empty()) spans.back().end = start;
            spans.push_back({});
            spans.back().start = reader.Offset();
            survey = std::make_unique<Survey>(spans.back());
            continue;
        }
        if (survey) survey->Line(line);
    }
    error = reader.error;
    return spans;
}

}  // namespace

MailKind MailKindOf(std::string_view bytes)
{
    if (bytes.substr(0, 5) == "From ") return MailKind::Mbox;
    std::string_view first = bytes.substr(0, bytes.find('\n'));
    return IsHeaderName(first) ? MailKind::Message : MailKind::None;
}

void ReadMail(int fd, const std::string& path, MailKind kind, const MailReading& reading,
    const std::function<void(MailMessage&)>& take, int& count)
{
    count = 0;
    int error = 0;
    std::vector<MessageSpan> spans = FindMessages(fd, kind, error);
    // The stream owns the descriptor; the parser keeps each part's content in the file.
    Ref<GMimeStream> file(g_mime_stream_fs_new(fd));
    for (const MessageSpan& span : spans) {
        ++count;
        MailMessage mail;
        mail.source
            = kind == MailKind::Mbox ? path + " (message " + std::to_string(count) + ")" : path;
        if (!span.problem.empty()) {
            mail.problem = "not a mail message as mail programs write them: " + span.problem;
        } else if (span.fromFields > 1) {
            mail.problem
                = "more than one sender: " + std::to_string(span.fromFields) + " From fields";
        } else if (span.parts > mostMimeParts) {
            mail.problem = "more than " + std::to_string(mostMimeParts)
                + " MIME parts: not read (no ballot needs that many)";
        } else {
            Ref<GMimeStream> stream(g_mime_stream_substream(file.get(), span.start, span.end));
            Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
            g_mime_parser_set_persist_stream(parser.get(), TRUE);
            g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
            Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
            if (message) {
                std::string source = mail.source;
                mail = Describe(message.get(), source, reading);
            } else {
                mail.problem = "cannot be read as a mail message";
            }
        }
        take(mail);
    }
    if (error) {
        MailMessage rest;
        rest.source = path;
        rest.problem = std::string("cannot be read to its end: ") + std::strerror(error);
        take(rest);
    }
}

MailLibrary::MailLibrary() { g_mime_init(); }
MailLibrary::~MailLibrary() { g_mime_shutdown(); }
