// Mail on GMime: headers, multipart messages, base64 and quoted-printable attachments and
// encoded file names are all GMime's; this file only picks out what the tally needs.
#include "MailBallots.h"

#include "Text.h"

#include <gmime/gmime.h>

#include <memory>

namespace {

// True when a colon follows at least one character and only printable ASCII without spaces comes
// before it: "Subject: votes" passes, "My song: 5" and ": 5" do not. Bytes above 127 fail whether
// char is signed or not, being below ' ' or above '~'.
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
// For objects whose reference this code owns. Pointers that GMime only lends, such as the sender
// list or a part's content, must stay plain, or they would be released twice.
template <typename T> using Ref = std::unique_ptr<T, Unref>;

// Called by GMime for the parts of a message, with data pointing to the vector of attachments.
// Containers, and parts without a file name such as the usual body text, are passed over.
void CollectAttachment(GMimeObject*, GMimeObject* part, gpointer data)
{
    if (!GMIME_IS_PART(part)) return;
    const char* name = g_mime_part_get_filename(GMIME_PART(part));
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (!name || !content) return;
    // The wrapper undoes the transfer encoding as it writes.
    Ref<GMimeStream> stream(g_mime_stream_mem_new());
    if (g_mime_data_wrapper_write_to_stream(content, stream.get()) < 0) return;
    // The array belongs to the stream, so its bytes are copied into the attachment before the
    // stream is released.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    static_cast<std::vector<Attachment>*>(data)->push_back(
        {name, std::string(reinterpret_cast<const char*>(bytes->data), bytes->len)});
}

MailMessage Describe(GMimeMessage* message, const std::string& source)
{
    MailMessage mail;
    mail.source = source;
    InternetAddressList* from = g_mime_message_get_from(message);
    for (int i = 0; from && i < internet_address_list_length(from); ++i) {
        InternetAddress* address = internet_address_list_get_address(from, i);
        // A From field may also hold groups, which have no address of their own; the first real
        // mailbox is taken as the sender. Without one, address and displayName stay empty.
        if (!INTERNET_ADDRESS_IS_MAILBOX(address)) continue;
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        const char* name = internet_address_get_name(address);
        mail.address = Lower(addr ? addr : "");
        mail.displayName = name ? name : "";
        break;
    }
    if (GDateTime* date = g_mime_message_get_date(message)) {
        mail.hasDate = true;
        // The Unix time is free of time zones and fits comparison with a deadline; the text beside
        // it keeps the sender's zone for display.
        mail.date = g_date_time_to_unix(date);
        gchar* text = g_date_time_format(date, "%Y-%m-%d %H:%M:%S %z");
        mail.dateText = text ? text : "";
        g_free(text);
    }
    g_mime_message_foreach(message, CollectAttachment, &mail.attachments);
    return mail;
}

}  // namespace

MailKind MailKindOf(std::string_view bytes)
{
    // The space tells an mbox separator from the "From:" field of a single message.
    if (bytes.substr(0, 5) == "From ") return MailKind::Mbox;
    // A header block: fields and their folded continuation lines up to the first empty line.
    bool hasFrom = false;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t end = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, end == std::string_view::npos ? end : end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        if (line[0] == ' ' || line[0] == '\t') {
            // A folded line continues the one before it, so it cannot be the first line.
            if (pos == 0) return MailKind::None;
        } else if (!IsHeaderName(line)) {
            // One line that is no header field settles it: a file whose first line is "Best song"
            // is a plain ballot even if "From:" appears further down.
            return MailKind::None;
        } else if (Lower(std::string(line.substr(0, 5))) == "from:") {
            hasFrom = true;
        }
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    // Fields alone are not enough: a text of "name: value" lines without a From field still counts
    // as a plain ballot.
    return hasFrom ? MailKind::Message : MailKind::None;
}

void ReadMail(const std::string& path, std::string_view bytes, MailKind kind,
    std::vector<MailMessage>& messages)
{
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(
        parser.get(), kind == MailKind::Mbox ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);
    // number starts at 1 and shows only in the source of mbox messages, as in "votes.mbox (message
    // 2)". Parsing stops at the first message GMime cannot build, and those already appended stay.
    for (int number = 1; !g_mime_parser_eos(parser.get()); ++number) {
        Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
        if (!message) break;
        std::string source
            = kind == MailKind::Mbox ? path + " (message " + std::to_string(number) + ")" : path;
        messages.push_back(Describe(message.get(), source));
        // A single message is the whole file, so nothing after it is parsed.
        if (kind != MailKind::Mbox) break;
    }
}

// GMime has to be initialised before ReadMail is used, and objects from it must be gone before the
// destructor shuts it down.
MailLibrary::MailLibrary() { g_mime_init(); }
MailLibrary::~MailLibrary() { g_mime_shutdown(); }
