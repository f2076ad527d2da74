// Ballots pasted into a mail's text, as webmail users send them when they cannot attach a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Each ballot found whole in the text: from a line "- Category NAME -" of the ballot's first
// category to the last rule line before that category's header comes again (a second ballot)
// or the text ends, with CR LF line ends. What a mail program adds to pasted lines is
// dropped: a byte-order mark at a line's start, spaces and tabs at its end. Only the text's
// own ballots count: quoted lines ("> ...") are no part of it, nor is anything below a reply's
// or a forward's header ("On ... wrote:", "-----Original Message-----", a "From: ... Sent:"
// block), so a reply quoting an older ballot holds none.
std::vector<std::string> PastedBallots(std::string_view text);

// Whether line `at` of `lines` starts the header a mail program puts above the text it
// replies to or forwards.
bool IsReplyHeader(const std::vector<std::string_view>& lines, size_t at);
