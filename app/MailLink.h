// The mailto: link the mail button opens: the organiser's address, a subject naming the
// competition and a body telling the voter to attach the ballot, and where it is.
#pragma once

#include <string>
#include <string_view>

// Longest link handed to the desktop: Windows' shell and several mail programs take no more
// than about 2000 characters.
constexpr std::size_t maxMailLinkLength = 2000;

// "Votes for NAME", short enough to leave room for the voter's vote key on its line.
std::string MailSubject(std::string_view competition);

// Bytes outside the letters, digits and "-._~" become %XX.
std::string PercentEncode(std::string_view text);

// voteFilePath is the ballot's full path in UTF-8, or empty when there is no ballot; a path too
// long for the link is left out of the body, which then names only the file.
std::string MailLink(
    std::string_view address, std::string_view competition, std::string_view voteFilePath);
