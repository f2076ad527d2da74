// The texts the anonymity check searches, as their writer meant them: a module's texts decoded
// from the charset they were written in, and every text folded (case, accents, separators) so
// that "Müller", "MULLER" and "mu-ller" meet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// libopenmpt gives a module's texts as UTF-8 decoded from the code page it takes the format
// to use (CP437 for IT, say). The bytes are recovered from that and decoded again when they
// read better another way: as UTF-8 when they are UTF-8 (a tracker that stored UTF-8), else as
// Windows-1252 when that makes more words whole (a tracker on Windows). UTF-8 out.
std::string ModuleText(std::string_view fromLibrary);

// A text that is UTF-8 as it is, any other as Windows-1252 (a file saved by a Windows editor).
std::string TextFileLine(std::string_view bytes);

// The words of a UTF-8 text, folded: letters in lower case without their accents ("ß" as
// "ss", "æ" as "ae"), combining marks dropped, digits kept; anything else separates words.
std::vector<std::u32string> FoldedWords(std::string_view utf8);
