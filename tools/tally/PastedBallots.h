// Ballots pasted into a mail's text, as webmail users send them when they cannot attach a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Each ballot found whole in the text: from a line "- Category NAME -" of the ballot's first
// category to the last rule line before that category's header comes again (a second ballot)
// or the text ends, with CR LF line ends. Quoted lines ("> ...") are no part of the text's own
// ballots, so a reply quoting an older ballot holds none.
std::vector<std::string> PastedBallots(std::string_view text);
