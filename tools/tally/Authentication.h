// What the organiser's receiving server found of a sender, from its Authentication-Results
// header (RFC 8601: SPF, DKIM and DMARC results under the server's authserv-id).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// One method's result: "dkim=pass header.d=example.org" as {dkim, pass, {header.d: ...}}.
struct MethodResult {
    std::string method;                             // lower-cased, without its version
    std::string result;                             // lower-cased
    std::map<std::string, std::string> properties;  // "header.d", "smtp.mailfrom", ...
};

// The header's value (comments and folding allowed): its authserv-id, as written, and each
// method's result. False when the value names no authserv-id (Microsoft's servers write none).
bool ReadAuthenticationResults(
    std::string_view value, std::string& authservId, std::vector<MethodResult>& results);

// Whether the results vouch for `fromDomain`: DMARC passes for it; or, without a DMARC result
// (none counts as none), DKIM passes with a d= aligned to it, or SPF passes with an aligned
// mail-from. Aligned: the same domain, or one a subdomain of the other. Otherwise `verdict`
// says what was found ("dmarc=fail", "dkim=pass for other.example, spf=none").
bool VouchesFor(
    const std::vector<MethodResult>& results, const std::string& fromDomain, std::string& verdict);
