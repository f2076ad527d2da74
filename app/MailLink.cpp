// The mail button's link. A mailto: link cannot carry a file, so the body says to attach the
// ballot by hand, with its path to find it in the mail program's file picker.
#include "MailLink.h"

#include "Text.h"
#include "VoteFile.h"

std::string MailLink(
    std::string_view address, std::string_view competition, std::string_view voteFilePath)
{
    std::string link = "mailto:" + std::string(address)
        + "?subject=" + PercentEncoded("Votes for " + std::string(competition));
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
