// What a receiving server's Authentication-Results header says of a sender, as Gmail,
// Fastmail, Microsoft and a Postfix server with OpenDKIM and OpenDMARC write it.
#include "Authentication.h"

#include <gtest/gtest.h>

namespace {

// Each header goes through ReadAuthenticationResults and the results it fills go straight to
// VouchesFor, so a row checks parsing and judgement together, always for a sender at example.org.
TEST(Authentication, ProvidersHeaders)
{
    struct {
        // Semicolons also stand inside parentheses and quotes here, as in "(1024-bit key;
        // unprotected)" and "good; signature"; splitting there would lose the header.d that
        // follows and with it the expected pass.
        const char* value;
        const char* authservId;  // null: the header names none
        bool vouches;            // for example.org
        // Compared only in rows that name a server and do not vouch; elsewhere the empty string is
        // just a filler.
        const char* verdict;
    } cases[] = {
        {"mx.google.com;\r\n       dkim=pass header.i=@example.org header.s=s1 header.b=Ab1;\r\n"
         "       spf=pass (google.com: domain of alice@example.org designates 192.0.2.1 as "
         "permitted sender) smtp.mailfrom=alice@example.org;\r\n"
         "       dmarc=pass (p=NONE sp=NONE dis=NONE) header.from=example.org",
            "mx.google.com", true, ""},
        {"mx.google.com; dkim=none; spf=softfail (google.com: domain of transitioning "
         "alice@example.org does not designate 203.0.113.9; as permitted sender) "
         "smtp.mailfrom=alice@example.org; dmarc=fail (p=QUARANTINE) header.from=example.org",
            "mx.google.com", false, "dmarc=fail"},
        // DMARC passes for another domain than the From's.
        {"mx.google.com; dmarc=pass header.from=evil.example", "mx.google.com", false,
            "dmarc=pass for evil.example, not example.org"},
        {"mx3.messagingengine.com;\r\n    dkim=pass (2048-bit rsa key sha256) header.d=example.org "
         "header.i=@example.org header.b=Xyz header.a=rsa-sha256 header.s=fm1 x-bits=2048;\r\n"
         "    dmarc=none (p=none,has-list-id=no,d=none) header.from=example.org;\r\n"
         "    iprev=pass smtp.remote-ip=192.0.2.1 (mail.example.org);\r\n"
         "    spf=pass smtp.mailfrom=alice@example.org smtp.helo=mail.example.org",
            "mx3.messagingengine.com", true, ""},
        // A subdomain signs for its parent's owner; another domain's signature vouches nothing.
        {"mx3.messagingengine.com; dkim=pass header.d=mail.example.org", "mx3.messagingengine.com",
            true, ""},
        {"mx3.messagingengine.com; dkim=pass header.d=bulk.example; spf=none "
         "smtp.mailfrom=example.org",
            "mx3.messagingengine.com", false,
            "dkim=pass for bulk.example, not example.org, spf=none"},
        {"mx3.messagingengine.com; dkim=pass header.d=org; spf=pass smtp.mailfrom=evilexample.org",
            "mx3.messagingengine.com", false,
            "dkim=pass for org, not example.org, spf=pass for evilexample.org, not example.org"},
        {"mail.party.example; dmarc=fail (p=reject dis=none) header.from=example.org",
            "mail.party.example", false, "dmarc=fail"},
        {"mail.party.example 1; dkim=pass reason=\"good; signature\" (1024-bit key; unprotected) "
         "header.d=example.org header.b=\"AbCd\"",
            "mail.party.example", true, ""},
        {"mail.party.example; none", "mail.party.example", false, "no SPF, DKIM or DMARC result"},
        {"spf=pass (sender IP is 192.0.2.1) smtp.mailfrom=example.org; dkim=pass (signature was "
         "verified) header.d=example.org;dmarc=pass action=none header.from=example.org",
            nullptr, false, ""},
    };
    for (const auto& test : cases) {
        // Declared inside the loop so that no case sees the name or results of the one before.
        std::string id;
        std::vector<MethodResult> results;
        bool named = ReadAuthenticationResults(test.value, id, results);
        // An ASSERT, since going on with a null authservId would compare a std::string with a null
        // pointer; a mismatch ends the whole test, later rows included.
        ASSERT_EQ(named, test.authservId != nullptr) << test.value;
        // The last row ends here: its value opens with spf=pass instead of a server name, so its
        // three passes for example.org are never judged.
        if (!named) continue;
        EXPECT_EQ(id, test.authservId) << test.value;
        std::string verdict;
        // The match respects label borders: mail.example.org vouches for example.org, while org
        // and evilexample.org do not, though the latter ends in the same letters.
        EXPECT_EQ(VouchesFor(results, "example.org", verdict), test.vouches) << test.value;
        if (!test.vouches) {
            // The wording is matched exactly: a failed DMARC stands alone, without the softfail
            // beside it, while without a DMARC result DKIM comes before SPF.
            EXPECT_EQ(verdict, test.verdict) << test.value;
        }
    }
}

}  // namespace
