// Making, finding and reading vote keys.
#include "VoteKeys.h"

#include "Folders.h"
#include "Messages.h"
#include "Text.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace {

constexpr size_t keyCharacterCount = 11;  // before the check character

// Gives a character's place in the alphabet, '2' as 0 up to 'Z' as 30, and -1 for one outside it.
// Lower case counts as outside, so callers pass the text through Upper first.
int ValueOf(char c)
{
    size_t at = keyCharacters.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The weighted sum of the eleven, modulo 31: the weights 1 to 11 differ, and none is 0.
char CheckCharacter(std::string_view characters)
{
    // Every character must be of the alphabet: a -1 from ValueOf could make the sum negative, and
    // the cast below would turn that into an index far out of range. For example, ten '2's and a
    // '3' sum to 11 * 1, and place 11 is 'D', so the key is 2222-2222-223D.
    int sum = 0;
    for (size_t i = 0; i < characters.size(); ++i)
        sum += static_cast<int>(i + 1) * ValueOf(characters[i]);
    return keyCharacters[static_cast<size_t>(sum % static_cast<int>(keyCharacters.size()))];
}

std::string WithoutDashes(std::string_view key)
{
    std::string plain;
    for (char c : key)
        if (c != '-') plain += c;
    return plain;
}

bool IsKeyShaped(std::string_view word)
{
    if (word.size() != keyLength) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        bool dash = i == 4 || i == 9;
        if (dash ? word[i] != '-' : ValueOf(word[i]) < 0) return false;
    }
    return true;
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

bool MakeKeys(size_t count, std::vector<std::string>& keys, std::string& error)
{
    std::set<std::string> made;
    const size_t alphabet = keyCharacters.size();
    // 256 / 31 * 31 is 248, so bytes 248 to 255 are drawn again. Each value then comes from
    // exactly eight bytes; without the cut, the first eight characters would turn up more often.
    const unsigned char fairBelow = static_cast<unsigned char>(256 / alphabet * alphabet);
    unsigned char random[256];
    // Starting as used up makes the first draw fill the buffer.
    size_t used = sizeof random;
    auto next = [&]() -> int {
        for (;;) {
            if (used == sizeof random) {
                ssize_t got = getrandom(random, sizeof random, 0);
                // A signal may interrupt the call before it delivers anything, which is no
                // failure. A short read, below, does count as one.
                if (got < 0 && errno == EINTR) continue;
                if (got != static_cast<ssize_t>(sizeof random)) return -1;
                used = 0;
            }
            unsigned char byte = random[used++];
            if (byte < fairBelow) return byte % static_cast<int>(alphabet);  // no value favoured
        }
    };
    keys.clear();
    while (keys.size() < count) {
        std::string characters;
        for (size_t i = 0; i < keyCharacterCount; ++i) {
            int value = next();
            if (value < 0) {
                error = std::string("cannot read the system's random source: ")
                    + std::strerror(errno ? errno : EIO);
                return false;
            }
            characters += keyCharacters[static_cast<size_t>(value)];
        }
        characters += CheckCharacter(characters);
        std::string key
            = characters.substr(0, 4) + "-" + characters.substr(4, 4) + "-" + characters.substr(8);
        // A repeated key is dropped and the loop runs on, so `count` distinct keys come out, in
        // the order they were drawn.
        if (made.insert(key).second) keys.push_back(key);
    }
    return true;
}

bool KeyChecks(std::string_view key)
{
    std::string plain = WithoutDashes(Upper(key));
    // The shape test must come first: it guarantees 14 characters with two dashes, hence 12 in
    // `plain`, so that index 11 exists and CheckCharacter sees only the alphabet.
    return IsKeyShaped(Upper(key))
        && CheckCharacter(std::string_view(plain).substr(0, 11)) == plain[11];
}

std::vector<std::string> KeyShapedWords(std::string_view text)
{
    auto inWord = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || c == '-';
    };
    std::vector<std::string> found;
    for (size_t at = 0; at < text.size();) {
        if (!inWord(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && inWord(text[end])) ++end;
        // Dashes around a key, as in "-2222-2222-223D-", are trimmed, but a letter or digit joined
        // to it makes the word too long to match.
        std::string_view word = text.substr(at, end - at);
        while (!word.empty() && word.front() == '-') word.remove_prefix(1);
        while (!word.empty() && word.back() == '-') word.remove_suffix(1);
        std::string upper = Upper(word);
        if (IsKeyShaped(upper)) found.push_back(upper);
        at = end;
    }
    return found;
}

bool ReadKeys(const std::string& path, std::set<std::string>& keys, std::string& error)
{
    std::string text;
    if (!ReadWholeFile(path, text, error, FileKinds::RegularOrPipe)) {
        error = "cannot read: " + error;
        return false;
    }
    for (const auto [number, line] : ListLines(text)) {
        std::string key = Upper(line);
        if (!IsKeyShaped(key) || !KeyChecks(key)) {
            error = "line " + std::to_string(number) + ": " + Quoted(line) + " is no vote key";
            return false;
        }
        // The set is not cleared first, so a key the caller already had in it also counts as
        // listed twice. After a failure it keeps the keys of the lines before.
        if (!keys.insert(key).second) {
            error = "line " + std::to_string(number) + ": " + key + " is listed twice";
            return false;
        }
    }
    if (keys.empty()) {
        error = "lists no vote key";
        return false;
    }
    return true;
}
