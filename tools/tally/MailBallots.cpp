// Mail on GMime: headers, multipart messages, base64 and quoted-printable attachments and
// encoded file names are all GMime's; this file only picks out what the tally needs. A mailbox
// is parsed from the file, one message at a time, so that memory holds one message at most.
#include "MailBallots.h"

#include "Text.h"
#include "VoteFile.h"

#include <cstring>
#include <gmime/gmime.h>
#include <memory>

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
    const MayBeBallot& mayBeBallot;
    size_t largest;
};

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
    GMimePart* part = GMIME_PART(object);
    const char* name = g_mime_part_get_filename(part);
    std::string bytes;
    if (name && Larger(part, collecting.largest)) {
        if (Lower(name) == voteFileName) collecting.mail.attachments.push_back({name, "", true});
        return;
    }
    if (name) {
        if (!Decoded(part, bytes)) return;
        if (Lower(name) == voteFileName || collecting.mayBeBallot(bytes))
            collecting.mail.attachments.push_back({name, std::move(bytes)});
        return;
    }
    // A text part of its own: the mail's text, where a webmail user pastes the ballot.
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (type && g_mime_content_type_is_type(type, "text", "plain")
        && !Larger(part, collecting.largest) && Decoded(part, bytes)
        && collecting.mayBeBallot(bytes))
        collecting.mail.bodies.push_back(std::move(bytes));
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

MailMessage Describe(
    GMimeMessage* message, const std::string& source, const MayBeBallot& mayBe, size_t largest)
{
    MailMessage mail;
    mail.source = source;
    InternetAddressList* from = g_mime_message_get_from(message);
    for (int i = 0; from && i < internet_address_list_length(from); ++i) {
        InternetAddress* address = internet_address_list_get_address(from, i);
        if (!INTERNET_ADDRESS_IS_MAILBOX(address)) continue;
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        // "From: Alice" is a name, not an address: no sender.
        if (!addr || !std::strchr(addr, '@')) continue;
        const char* name = internet_address_get_name(address);
        mail.address = Lower(addr);
        mail.displayName = name ? name : "";
        break;
    }
    mail.dateProblem = ZoneProblem(g_mime_object_get_header(GMIME_OBJECT(message), "Date"));
    GDateTime* date = g_mime_message_get_date(message);
    if (date && mail.dateProblem.empty()) {
        mail.hasDate = true;
        mail.date = g_date_time_to_unix(date);
        gchar* text = g_date_time_format(date, "%Y-%m-%d %H:%M:%S %z");
        mail.dateText = text ? text : "";
        g_free(text);
    }
    Collecting collecting{mail, mayBe, largest};
    g_mime_message_foreach(message, CollectPart, &collecting);
    return mail;
}

}  // namespace

MailKind MailKindOf(std::string_view bytes)
{
    if (bytes.substr(0, 5) == "From ") return MailKind::Mbox;
    // A header block: fields and their folded continuation lines up to the first empty line.
    bool fields = false;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t end = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, end == std::string_view::npos ? end : end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        if (line[0] == ' ' || line[0] == '\t') {
            if (pos == 0) return MailKind::None;
        } else if (!IsHeaderName(line)) {
            return MailKind::None;
        }
        fields = true;
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return fields ? MailKind::Message : MailKind::None;
}

void ReadMail(int fd, const std::string& path, MailKind kind, const MayBeBallot& mayBeBallot,
    size_t largest, const std::function<void(MailMessage&)>& take, int& count)
{
    count = 0;
    // The stream owns the descriptor; the parser keeps each part's content in the file.
    Ref<GMimeStream> stream(g_mime_stream_fs_new(fd));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_persist_stream(parser.get(), TRUE);
    g_mime_parser_set_format(
        parser.get(), kind == MailKind::Mbox ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);
    while (!g_mime_parser_eos(parser.get())) {
        Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
        if (!message) break;
        ++count;
        std::string source
            = kind == MailKind::Mbox ? path + " (message " + std::to_string(count) + ")" : path;
        MailMessage mail = Describe(message.get(), source, mayBeBallot, largest);
        message.reset();
        take(mail);
        if (kind != MailKind::Mbox) break;
    }
}

MailLibrary::MailLibrary() { g_mime_init(); }
MailLibrary::~MailLibrary() { g_mime_shutdown(); }
