// Vote keys: one handed to each voter, typed into the mail that returns the ballot, so that
// one key gives one ballot. `vexomir-ballot keys` makes them; `vexomir-tally --keys` reads them.
// A key is three groups of four, "7KQM-X3PA-RT9W", of characters no font confuses, the last
// a check character over the eleven before it.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

// No 0 or 1, no I, L or O: 31 characters, a prime, so that the check character catches any
// one character mistyped and any two neighbours swapped.
constexpr std::string_view keyCharacters = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr size_t keyLength = 14;  // with the two dashes

// `count` distinct keys from the system's cryptographic random source; false with the reason
// when it cannot be read.
bool MakeKeys(size_t count, std::vector<std::string>& keys, std::string& error);

// Every word of the text (letters, digits and dashes between other characters) that has a
// key's shape, upper-cased, whether its check character matches or not.
std::vector<std::string> KeyShapedWords(std::string_view text);
// Whether a key-shaped word's check character matches.
bool KeyChecks(std::string_view key);

// A keys file: one key a line, any case, empty lines and lines starting with '#' skipped.
// False with the reason ("line 4: '...' is no vote key") for a line that is no key, a key
// given twice, or a file without any.
bool ReadKeys(const std::string& path, std::set<std::string>& keys, std::string& error);
