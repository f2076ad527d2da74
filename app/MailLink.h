// The mailto: links the mail button opens when no mail program takes the ballot attached: the
// organiser's address, a subject naming the competition, and a body that carries the ballot
// itself or, when that would be too long, tells the voter to attach it, and where it is.
#pragma once

#include <string>
#include <string_view>

// Longest link handed to the desktop: Windows' shell and several mail programs take no more
// than about 2000 characters.
constexpr std::size_t maxMailLinkLength = 2000;

// Longest link whose body carries the ballot. Windows' shell keeps the limit above; on Linux the
// link is one argument of the mail program's command (at most 128 KiB), kept well below that.
#ifdef _WIN32
constexpr std::size_t maxBallotLinkLength = maxMailLinkLength;
#else
constexpr std::size_t maxBallotLinkLength = 32000;
#endif

// "Votes for NAME", short enough to leave room for the voter's vote key on its line.
std::string MailSubject(std::string_view competition);

// voteFilePath is the ballot's full path in UTF-8, or empty when there is no ballot; a path too
// long for the link is left out of the body, which then names only the file.
std::string MailLink(
    std::string_view address, std::string_view competition, std::string_view voteFilePath);

// The link whose body is a line saying what follows and the ballot's text (in UTF-8, with its
// CR LF line ends), as the tally reads a ballot pasted into a mail, after `playOrderLine` when
// there is one; empty when the link would be longer than `limit`.
std::string BallotMailLink(std::string_view address, std::string_view competition,
    std::string_view ballotUtf8, std::string_view playOrderLine = "",
    std::size_t limit = maxBallotLinkLength);
