// Confirmations for the voters: the text of each in the voter's terms (ConfirmationText), then
// the message around it made by GMime (Message), then the folder they are written to.
#include "Confirmations.h"

#include "AtomicFile.h"
#include "Folders.h"
#include "Text.h"
#include "Version.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <gmime/gmime.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// IsConfirmation finds the tool's own files by this header, so a change to the name or to the
// "vexomir-tally " prefix must be made there too. Files written before such a change would no
// longer be recognised, and MayWriteConfirmations would refuse to replace them.
const char mailerHeader[] = "X-Mailer";
const char mailer[] = "vexomir-tally " VEXOMIR_VERSION;

bool IsCounted(const BallotRow& row)
{
    return row.status == BallotRow::Counted || row.status == BallotRow::CountedInPart;
}

// Whose confirmation a message goes into: its sender's; with vote keys, its sender's for its key,
// so that a key used from two addresses tells each of them what became of their message.
std::string ConfirmationOf(const BallotRow& row) { return CountsFor(row) + '\n' + row.voter; }

// The sender's name as the mail gave it, when there was one; a line end or other control
// character in it (a hostile sender's) becomes a space.
std::string RecipientName(const BallotRow& row)
{
    // MailRow builds shownVoter as "Name <address>", or as the bare address when there is no name;
    // the bare form is shorter than this tail and gives "". The tail is lower-cased for the
    // comparison, so it matches when row.voter is in lower case.
    std::string tail = " <" + row.voter + ">";
    const std::string& shown = row.shownVoter;
    if (shown.size() <= tail.size() || Lower(shown.substr(shown.size() - tail.size())) != tail)
        return "";
    std::string name;
    for (char c : shown.substr(0, shown.size() - tail.size())) {
        // A run of control characters gives one space, and none at the start or after a space:
        // "Ann\r\nLee" becomes "Ann Lee". A line end must not get through, as the name goes into
        // the To header.
        bool control = static_cast<unsigned char>(c) < 32 || c == 127;
        if (!control || (!name.empty() && name.back() != ' ')) name += control ? ' ' : c;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string Sent(const BallotRow& row)
{
    return row.dateText.empty() ? "your message without a date"
                                : "your message " + row.dateWord + " " + row.dateText;
}

// Why a message's ballot did not count, as the voter can act on it.
std::string LeftOutBecause(const BallotRow& row, bool anotherCounted)
{
    // `anotherCounted` speaks of this voter's own messages. When it is false and there is a key,
    // the ballot that took this one's place came from another address, because confirmations are
    // split by key and sender.
    switch (row.status) {
    case BallotRow::Replaced:
        if (anotherCounted) return "replaced by the one that counted";
        return row.key.empty()
            ? "replaced by another"
            : "replaced by a later ballot with your vote key, from another address";
    case BallotRow::Late: return "sent after the deadline";
    case BallotRow::UnknownVoter: return "your address is not on the list of voters";
    default: return "left out: " + (row.reason.empty() ? std::string("not a ballot") : row.reason);
    }
}

std::string ScoreText(signed char score)
{
    // A negative score marks an entry that was not counted, which is different from 0, a counted
    // entry without a vote. to_string takes the signed char as a number, so 7 gives "7".
    return score < 0 ? "-" : score == 0 ? "x" : std::to_string(score);
}

// Lines within 72 columns, broken at spaces; a broken line goes on under its own text.
std::string Filled(const std::string& text)
{
    constexpr size_t width = 72;
    std::string filled;
    for (std::string_view line : Lines(text)) {
        size_t indent = line.find_first_not_of(' ');
        indent = indent == line.npos ? 0 : indent;
        // A line indented by 2 goes on at column 4, which sets its continuation apart from the
        // next item; an unindented line goes on at the margin.
        std::string rest(line), lead(indent > 0 ? indent + 2 : 0, ' ');
        while (DisplayWidth(rest) > width) {
            size_t cut = rest.rfind(' ', FittingBytes(rest, width));
            if (cut == std::string::npos || cut <= indent)
                cut = rest.find(' ', FittingBytes(rest, width));
            if (cut == std::string::npos) break;
            filled += rest.substr(0, cut) + "\n";
            rest = lead + rest.substr(cut + 1);
        }
        filled += rest + "\n";
    }
    return filled;
}

std::string ConfirmationText(const std::vector<const BallotRow*>& own,
    const std::vector<CategoryResult>& results, const std::string& competition)
{
    // Should several rows be counted, the last one supplies the scores.
    const BallotRow* counted = nullptr;
    for (const BallotRow* row : own)
        if (IsCounted(*row)) counted = row;
    std::string text = "Hello,\n\n";
    if (!counted) {
        text += "your votes for " + competition + " were not counted:\n\n";
    } else {
        text += "your votes for " + competition + " were counted";
        if (counted->status == BallotRow::CountedInPart)
            text += " in part, only the entries that match the ballot sent out";
        text += ": the ballot of " + Sent(*counted)
            + ".\n\nYour scores as counted (x: no vote; -: " + "not counted):\n";
        // `at` runs through the scores in step with the entries of all categories, so the scores
        // must be in the same order as `results`. An entry beyond their end is shown as "-".
        size_t at = 0, nameWidth = 0;
        // The width is measured on the printable form, in display columns and not bytes, since
        // that is what PadRight gets below; otherwise names with accents would push their scores
        // out of line.
        for (const CategoryResult& category : results)
            for (const EntryResult& entry : category.entries)
                nameWidth = std::max(nameWidth, DisplayWidth(Printable(entry.name)));
        for (const CategoryResult& category : results) {
            text += "\n" + Printable(category.name) + "\n";
            for (const EntryResult& entry : category.entries) {
                signed char score = at < counted->scores.size() ? counted->scores[at] : -1;
                ++at;
                text += "  " + PadRight(Printable(entry.name), nameWidth) + "  " + ScoreText(score)
                    + "\n";
            }
        }
        if (own.size() > 1) text += "\nYour other messages:\n\n";
    }
    // Reasons can quote attachment names and other text from the mail, so they go through
    // Printable before they reach the voter.
    for (const BallotRow* row : own)
        if (row != counted)
            text += "  " + Sent(*row) + ": " + Printable(LeftOutBecause(*row, counted)) + "\n";
    if (!counted)
        text += "\nA ballot that counts is the vote.txt the program saved, attached to a mail "
                "sent in time.\n";
    // The first row speaks for all of them: ConfirmationOf groups by key, so the rows in `own`
    // share one key or have none.
    if (!own.front()->key.empty())
        text += "\nThis is about the messages from your address with vote key " + own.front()->key
            + ".\n";
    return Filled(text + "\nThank you for voting.\n");
}

// Lets unique_ptr drop one GObject reference when it goes out of scope; unique_ptr does not call
// it for a null pointer.
template <typename T> struct Unref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T> using Ref = std::unique_ptr<T, Unref<T>>;

std::string Message(const std::string& to, const std::string& toName, const std::string& subject,
    const std::string& body, const ConfirmationInfo& info)
{
    Ref<GMimeMessage> message(g_mime_message_new(TRUE));
    // The same object under its base type, without a reference of its own, so it is valid only as
    // long as `message`.
    GMimeObject* object = GMIME_OBJECT(message.get());
    g_mime_message_add_mailbox(
        message.get(), GMIME_ADDRESS_TYPE_FROM, info.competition.c_str(), info.from.c_str());
    // A null name gives a bare address instead of an empty display name.
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO,
        toName.empty() ? nullptr : toName.c_str(), to.c_str());
    g_mime_message_set_subject(message.get(), subject.c_str(), "utf-8");
    // GDateTime is not a GObject and has its own unref function, so Ref cannot hold it.
    GDateTime* date = g_date_time_new_from_unix_utc(info.date);
    g_mime_message_set_date(message.get(), date);
    g_date_time_unref(date);
    size_t at = info.from.rfind('@');
    std::string domain = at == std::string::npos ? "localhost" : info.from.substr(at + 1);
    char* id = g_mime_utils_generate_message_id(domain.c_str());
    g_mime_message_set_message_id(message.get(), id);
    g_free(id);
    // An automatic message: vacation replies and the like leave it alone (RFC 3834).
    g_mime_object_set_header(object, "Auto-Submitted", "auto-generated", nullptr);
    g_mime_object_set_header(object, mailerHeader, mailer, nullptr);

    Ref<GMimeTextPart> part(g_mime_text_part_new_with_subtype("plain"));
    // The body as it is, in UTF-8 (set_text would pick the smallest charset that holds it).
    g_mime_text_part_set_charset(part.get(), "utf-8");
    // The stream copies the body, and each GMime object takes its own reference to what it is
    // given, so the Refs here may let go of theirs at the end.
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(body.data(), body.size()));
    Ref<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part.get()), content.get());
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(part.get()));
    // Chooses a transfer encoding that keeps the message within 7-bit lines, which UTF-8 names in
    // the body would break. It has to come after the part is in place.
    g_mime_object_encode(object, GMIME_ENCODING_CONSTRAINT_7BIT);

    GMimeFormatOptions* format = g_mime_format_options_new();
    // Plain "\n" line ends, because IsConfirmation looks for "\n\n" as the end of the headers.
    g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_UNIX);
    char* bytes = g_mime_object_to_string(object, format);
    g_mime_format_options_free(format);
    std::string text = bytes ? bytes : "";
    g_free(bytes);
    return text;
}

// The address as a file name: letters, digits and "@._+-" kept, anything else '_'.
std::string FileName(const std::string& address)
{
    std::string name;
    // '/' becomes '_' too, so an address cannot lead out of the folder. The cast matters because
    // isalnum is undefined for negative char values.
    for (char c : address)
        name += std::isalnum(static_cast<unsigned char>(c)) || std::strchr("@._+-", c) ? c : '_';
    // A leading dot would make the file hidden, and an empty name would leave nothing before
    // ".eml"; both get a "_" in front.
    if (name.empty() || name[0] == '.') name.insert(0, "_");
    return name;
}

}  // namespace

std::vector<Confirmation> Confirmations(const std::vector<BallotRow>& rows,
    const std::vector<CategoryResult>& results, const ConfirmationInfo& info)
{
    // The map sorts by its key, so `order` remembers who came first and the confirmations follow
    // the order of the rows.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const BallotRow*>> ofVoter;
    for (const BallotRow& row : rows) {
        if (!row.isMail || row.voter.empty()) continue;
        // operator[] makes an empty list for a new voter and key, which is how the next line tells
        // a first message. With keys in use, a sender's message without a key lands in a
        // confirmation of its own.
        auto& own = ofVoter[ConfirmationOf(row)];
        if (own.empty()) order.push_back(ConfirmationOf(row));
        own.push_back(&row);
    }
    std::vector<Confirmation> confirmations;
    std::set<std::string> files;
    for (const std::string& of : order) {
        const std::vector<const BallotRow*>& own = ofVoter[of];
        const std::string& voter = own.front()->voter;
        Confirmation confirmation;
        confirmation.voter = voter;
        for (const BallotRow* row : own)
            confirmation.counted = confirmation.counted || IsCounted(*row);
        std::string name = FileName(voter);
        confirmation.file = name + ".eml";
        for (int n = 2; !files.insert(confirmation.file).second; ++n)
            confirmation.file = name + "-" + std::to_string(n) + ".eml";
        std::string subject = "Your votes for " + info.competition
            + (confirmation.counted ? ": counted" : ": not counted");
        // The first message that gives a name supplies it, as others from the same address may
        // have none.
        std::string toName;
        for (const BallotRow* row : own)
            if (toName.empty()) toName = RecipientName(*row);
        confirmation.message = Message(
            voter, toName, subject, ConfirmationText(own, results, info.competition), info);
        confirmations.push_back(std::move(confirmation));
    }
    return confirmations;
}

bool IsConfirmation(std::string_view bytes)
{
    // Only the headers are searched, so a mail that quotes such a line in its text is not taken
    // for a confirmation. Without a blank line the whole text counts as headers.
    std::string_view head = bytes.substr(0, bytes.find("\n\n"));
    std::string line = std::string("\n") + mailerHeader + ": vexomir-tally ";
    // The "\n" put in front lets the header match on the very first line as well. The version is
    // not compared, so confirmations from other versions are recognised.
    return ("\n" + std::string(head)).find(line) != std::string::npos;
}

bool IsConfirmationFile(const std::string& path, const std::string& dir)
{
    size_t slash = path.rfind('/');
    FileId folder, confirmations;
    std::string bytes, error;
    // Folders are compared by identity, so two spellings of one path match. The file is read only
    // after its folder has proved to be `dir`.
    return IdOf(slash == std::string::npos ? "." : path.substr(0, slash + 1), folder)
        && IdOf(dir, confirmations) && folder == confirmations
        && ReadWholeFile(path, bytes, error, false, 1 << 20) && IsConfirmation(bytes);
}

bool CanWriteConfirmations(const std::string& dir, std::string& error)
{
    // mkdir reports EEXIST for such a link, which WriteConfirmations takes for an existing folder,
    // so the link has to be caught here.
    if (IsDanglingLink(dir)) {
        error = "a symbolic link to nothing: no folder to write into";
        return false;
    }
    PathKind kind = KindOf(dir);
    if (kind == PathKind::Missing) {
        // Slashes at the end are passed over first: "out/mail/" gives the parent "out/", and a
        // plain "mail" gives ".".
        size_t slash = dir.find_last_of('/', dir.find_last_not_of('/'));
        std::string parent = slash == std::string::npos ? "." : dir.substr(0, slash + 1);
        if (KindOf(parent) != PathKind::Folder) {
            error = "missing, and so is the folder it would be made in";
            return false;
        }
        // Making an entry in a folder takes both write and search permission on it.
        if (access(parent.c_str(), W_OK | X_OK) != 0) {
            error = std::string("cannot be made: ") + std::strerror(errno);
            return false;
        }
        // Nothing is created by this check; WriteConfirmations makes the folder.
        return true;
    }
    if (kind != PathKind::Folder) {
        error = "not a folder";
        return false;
    }
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        error = std::string("cannot be written into: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool MayWriteConfirmations(
    const std::string& dir, const std::vector<Confirmation>& confirmations, Messages& messages)
{
    // Comparing error counts lets the loop report every file in the way instead of stopping at the
    // first, and leaves earlier errors out of the answer.
    int before = messages.errors;
    std::string error, bytes;
    for (const Confirmation& confirmation : confirmations) {
        std::string path = JoinPath(dir, confirmation.file);
        PathKind kind = KindOf(path);
        if (kind == PathKind::Missing && IsDanglingLink(path))
            messages.Error(
                path, "a symbolic link to nothing: not written (the link would be replaced)");
        else if (kind == PathKind::File
            && (!ReadWholeFile(path, bytes, error, false, 1 << 20) || !IsConfirmation(bytes)))
            messages.Error(path, "is no confirmation this tool wrote: not written over");
        else if (kind != PathKind::Missing && kind != PathKind::File)
            messages.Error(path, "not a file: not written over");
    }
    return messages.errors == before;
}

bool WriteConfirmations(
    const std::string& dir, const std::vector<Confirmation>& confirmations, Messages& messages)
{
    std::string error;
    // One mkdir makes only the last folder of the path, which is why CanWriteConfirmations asks
    // for the parent to exist. A folder left from an earlier run is fine.
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        messages.Error(dir, std::string("cannot be made: ") + std::strerror(errno));
        return false;
    }
    for (const Confirmation& confirmation : confirmations) {
        std::string path = JoinPath(dir, confirmation.file);
        // The first failure ends the run; confirmations written before it stay in the folder.
        if (!ReplaceFile(path, confirmation.message, error)) {
            messages.Error(path, "cannot write: " + error);
            return false;
        }
    }
    return true;
}
