// The mail button's links. A mailto: link cannot carry a file: its body carries the ballot's
// text, or says to attach the ballot by hand, with its path to find it in the file picker.
#include "MailLink.h"

#include "Text.h"
#include "VoteFile.h"

// "Votes for NAME", cut to leave a mail line's 78 columns room for a vote key the voter adds
// (a space and 14 characters), never inside a UTF-8 character.
std::string MailSubject(std::string_view competition)
{
    constexpr std::size_t longest = 78 - 15;
    std::string subject = "Votes for " + std::string(competition);
    if (subject.size() <= longest) return subject;
    std::size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(subject[cut]) & 0xC0) == 0x80) --cut;
    return subject.substr(0, cut);
}

std::string MailLink(
    std::string_view address, std::string_view competition, std::string_view voteFilePath)
{
    std::string link
        = "mailto:" + std::string(address) + "?subject=" + PercentEncoded(MailSubject(competition));
    if (voteFilePath.empty()) return link;
    // Mail bodies take CR LF line ends in a link.
    static const std::string attach
        = "Please attach your ballot, " + std::string(voteFileName) + ", before sending.";
    std::string withPath = link + "&body="
        + PercentEncoded(attach + "\r\nIt is this file:\r\n" + std::string(voteFilePath) + "\r\n");
    if (withPath.size() <= maxMailLinkLength) return withPath;
    return link
        + "&body=" + PercentEncoded(attach + "\r\nIt is in the voting folder, beside Vexomir.\r\n");
}

std::string BallotMailLink(std::string_view address, std::string_view competition,
    std::string_view ballotUtf8, std::string_view playOrderLine, std::size_t limit)
{
    std::string body = "My ballot, as in vote.txt:\r\n\r\n" + std::string(ballotUtf8);
    if (!playOrderLine.empty()) body = std::string(playOrderLine) + "\r\n\r\n" + body;
    std::string link = MailLink(address, competition, "") + "&body=" + PercentEncoded(body);
    return link.size() <= limit ? link : "";
}
