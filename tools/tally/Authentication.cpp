// Reading Authentication-Results values as the common receiving servers write them.
#include "Authentication.h"

#include "Text.h"

namespace {

// The value without its comments, which may nest and hold anything; quoted strings kept.
std::string WithoutComments(std::string_view value)
{
    std::string text;
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // A backslash takes the next character with it, so an escaped ")" does not end a comment
        // and an escaped quote does not end a quoted string. Inside a comment both characters are
        // dropped, inside quotes both are kept.
        if (c == '\\' && i + 1 < value.size() && (quoted || depth > 0)) {
            if (depth == 0) text.append(value.substr(i, 2));
            ++i;
        } else if (depth == 0 && c == '"') {
            quoted = !quoted;
            text += c;
        } else if (!quoted && c == '(') {
            ++depth;
            // The space keeps the neighbouring words apart: "pass(ok)header.d=a.org" becomes "pass
            // header.d=a.org". Nested comments add further spaces, which Words drops.
            text += ' ';
        } else if (!quoted && c == ')' && depth > 0) {
            --depth;
        } else if (depth == 0) {
            // Folding leaves CR, LF or tabs between words; they become spaces because Words splits
            // at spaces alone.
            text += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
        }
    }
    return text;
}

// Splits at `separator` outside quoted strings.
std::vector<std::string> Split(const std::string& text, char separator)
{
    // Starting with one empty part keeps back() valid and gives even an empty text one part, which
    // ReadAuthenticationResults needs when it takes parts[0].
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == separator && !quoted)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Runs of spaces give empty parts in Split, which are dropped here; a quoted string with spaces in
// it stays within one word.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    for (std::string& word : Split(text, ' '))
        if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::string Unquoted(std::string text)
{
    // The length test keeps a lone quote, which is both front and back, from being taken for a
    // pair.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

// The domain of "user@domain" or of a bare domain, lower-cased.
std::string DomainOf(const std::string& address)
{
    // Without an '@' the whole text is the domain; "@example.org", as header.i may hold, gives
    // "example.org".
    size_t at = address.rfind('@');
    std::string domain = Lower(at == std::string::npos ? address : address.substr(at + 1));
    while (!domain.empty() && domain.back() == '.') domain.pop_back();
    return domain;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The length is tested first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size()
        && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Relaxed alignment without a list of public suffixes: a domain is signed for only by whoever
// holds its DNS, so a parent or a child of the From domain is its owner's.
bool Aligned(const std::string& domain, const std::string& fromDomain)
{
    if (domain.empty() || domain.find('.') == std::string::npos) return false;
    // The added dot makes the match end at a label: "mail.example.org" aligns with "example.org",
    // but "notexample.org" does not.
    return domain == fromDomain || EndsWith(fromDomain, "." + domain)
        || EndsWith(domain, "." + fromDomain);
}

std::string Property(const MethodResult& result, const char* name)
{
    auto found = result.properties.find(name);
    return found == result.properties.end() ? "" : found->second;
}

}  // namespace

// `results` is emptied even when this returns false, while `authservId` is then left as it was.
bool ReadAuthenticationResults(
    std::string_view value, std::string& authservId, std::vector<MethodResult>& results)
{
    results.clear();
    std::vector<std::string> parts = Split(WithoutComments(value), ';');
    std::vector<std::string> first = Words(parts[0]);
    // The authserv-id, then perhaps a version; a first word with '=' is already a result.
    if (first.empty() || first[0].find('=') != std::string::npos) return false;
    authservId = Unquoted(first[0]);
    for (size_t p = 1; p < parts.size(); ++p) {
        std::vector<std::string> words = Words(parts[p]);
        // A ';' at the end leaves an empty part, and "none" stands for no results at all; neither
        // becomes a MethodResult.
        if (words.empty() || Lower(words[0]) == "none") continue;
        MethodResult result;
        size_t equals = words[0].find('=');
        if (equals == std::string::npos) {
            // "dkim = pass": spaces around '=' are allowed.
            if (words.size() >= 3 && words[1] == "=") {
                // The words "dkim", "=", "pass", "header.d=a.org" become "dkim=pass",
                // "header.d=a.org", so the code below sees one form.
                words[0] += "=" + words[2];
                words.erase(words.begin() + 1, words.begin() + 3);
                equals = words[0].find('=');
            } else {
                continue;
            }
        }
        result.method = Lower(words[0].substr(0, equals));
        // "dkim/1" becomes "dkim"; without a '/' the find gives npos and the whole name stays.
        result.method = result.method.substr(0, result.method.find('/'));
        result.result = Lower(Unquoted(words[0].substr(equals + 1)));
        for (size_t w = 1; w < words.size(); ++w) {
            size_t at = words[w].find('=');
            if (at == std::string::npos) continue;
            // A property named twice keeps its last value.
            result.properties[Lower(words[w].substr(0, at))] = Unquoted(words[w].substr(at + 1));
        }
        results.push_back(std::move(result));
    }
    return true;
}

// `verdict` is written only on the way to false; on true it keeps whatever the caller had in it.
bool VouchesFor(
    const std::vector<MethodResult>& results, const std::string& fromDomain, std::string& verdict)
{
    std::string from = DomainOf(fromDomain);
    std::vector<std::string> found;
    bool dmarcResult = false;
    for (const MethodResult& result : results) {
        if (result.method != "dmarc" || result.result == "none") continue;
        dmarcResult = true;
        std::string checked = DomainOf(Property(result, "header.from"));
        if (result.result == "pass" && (checked.empty() || checked == from)) return true;
        found.push_back("dmarc=" + result.result
            + (result.result == "pass" ? " for " + checked + ", not " + from : ""));
    }
    // A DMARC result other than "none" settles the matter, so a passing DKIM or SPF cannot
    // outweigh it. Each such result that did not return true added a line, so found[0] exists.
    if (dmarcResult) {
        verdict = found[0];
        return false;
    }
    for (const MethodResult& result : results) {
        std::string domain;
        if (result.method == "dkim") {
            domain = DomainOf(Property(result, "header.d"));
            if (domain.empty()) domain = DomainOf(Property(result, "header.i"));
        } else if (result.method == "spf") {
            domain = DomainOf(Property(result, "smtp.mailfrom"));
        } else {
            continue;
        }
        if (result.result == "pass" && Aligned(domain, from)) return true;
        std::string text = result.method + "=" + result.result;
        if (result.result == "pass")
            text += domain.empty() ? " for no domain" : " for " + domain + ", not " + from;
        found.push_back(text);
    }
    verdict.clear();
    for (const std::string& text : found) verdict += (verdict.empty() ? "" : ", ") + text;
    if (verdict.empty()) verdict = "no SPF, DKIM or DMARC result";
    return false;
}
