// The anonymity check's search of texts: entrants' names, addresses and URLs.
#include "Anonymity.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Hits(const TextField& field, const std::vector<Entrant>& entrants)
{
    std::vector<std::string> found;
    for (const TextHit& hit : FindHits(field, entrants))
        found.push_back(hit.field + ": " + hit.what);
    return found;
}

TEST(Anonymity, FindsNamesAndAddresses)
{
    std::vector<Entrant> entrants = {{2, {"Dj-Blip", "Bob Smith", "bob@example.org"}}, {5, {"Jo"}}};
    using List = std::vector<std::string>;
    struct {
        TextField field;
        List hits;
    } cases[] = {
        {{{"title"}, {"by djblip"}}, {"title: entrant 'Dj-Blip' (line 2)"}},
        {{{"title"}, {"D.J. B.L.I.P."}}, {"title: entrant 'Dj-Blip' (line 2)"}},
        {{{"artist"}, {"BOBSMITH"}}, {"artist: entrant 'Dj-Blip' (line 2) as 'Bob Smith'"}},
        // spread over two sample names
        {{{"sample 1", "sample 2", "sample 3"}, {"greets: dj", "blip!", "x"}},
            {"sample 1 to sample 2: entrant 'Dj-Blip' (line 2)"}},
        // a short name only as a whole word
        {{{"title"}, {"Jolly Joker"}}, {}},
        {{{"title"}, {"hi jo!"}}, {"title: entrant 'Jo' (line 5)"}},
        // addresses and URLs whoever they are
        {{{"message line 1"}, {"mail me: x.y@host.example.net"}},
            {"message line 1: an e-mail address"}},
        {{{"message line 1"}, {"see WWW.example.org/me"}}, {"message line 1: a URL"}},
        {{{"message line 1"}, {"https://x.example"}}, {"message line 1: a URL"}},
        {{{"title"}, {"bob@example.org"}},
            {"title: entrant 'Dj-Blip' (line 2) as 'bob@example.org'", "title: an e-mail address"}},
        {{{"title"}, {"Neon Pulse 2027"}}, {}},
        // what is no address or URL
        {{{"title"}, {"me@home, @ the party, x@y..org"}}, {}},
        {{{"title"}, {"http:// and awww.example and ftp:/"}}, {}},
        {{{"title"}, {"write to ME@Example.ORG."}}, {"title: an e-mail address"}},
        {{{"file name"}, {"djblip-song.mod"}}, {"file name: entrant 'Dj-Blip' (line 2)"}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Hits(test.field, entrants), test.hits) << test.field.pieces[0];
    EXPECT_EQ(SearchForm("Dj-Blip!"), "djblip");
}

}  // namespace
