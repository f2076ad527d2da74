// `vexomir-ballot check --entrants FILE [--allow FILE]`: looks for the entrants' names, and for
// any e-mail address or URL, in every entry's texts, so that an anonymous competition stays
// anonymous; one line per entry, place and name found, and exit 1 only for what the organiser
// has not cleared.
#pragma once

#include <string>
#include <vector>

// One line of the entrants file: the names one entrant goes by (handles, real names, addresses),
// separated by commas, each with its folded words (SearchText.h).
struct Entrant {
    int line = 0;
    std::vector<std::string> names;
    std::vector<std::vector<std::u32string>> words;  // of each name
};

Entrant EntrantOf(int line, const std::vector<std::string>& names);

// Empty lines and lines starting with '#' are skipped. False when the file cannot be read or
// names nobody.
bool ReadEntrants(const std::string& path, std::vector<Entrant>& entrants, std::string& error);

// The texts of one kind of an entry, piece by piece in their order: the title is one piece,
// the sample names one each and then the instrument names, so that a name spread over
// neighbouring pieces is found too. A piece's place is its kind and number ("sample", 3), the
// number 0 for a kind of one piece ("title").
struct TextField {
    struct Piece {
        std::string kind;
        int number = 0;
        std::string text;  // UTF-8, decoded as ModuleText does
    };
    std::vector<Piece> pieces;
};

// One hit: the pieces it spans, what it is, and its entrant (-1 for an address or a URL).
struct TextHit {
    size_t first = 0, last = 0;
    int entrant = -1;
    std::string what;  // "entrant 'Dj-Blip' (line 2)", "... as 'Bob Smith'", "an e-mail address"
};

// Names of three letters or fewer (folded) are found only as whole words ("DJ X" in "dj-x" and
// "djx"), longer ones inside words too ("djblip" in "by-djblip"); both across neighbouring
// pieces.
std::vector<TextHit> FindHits(const TextField& field, const std::vector<Entrant>& entrants);

// One line for each name or kind of hit in a field: the places ("samples 1-31"), what, how
// many times and the first text: "samples 1-31: entrant 'Reg' (line 2) x31: 'MUSIC BY REG 01'".
struct HitLine {
    int entrant = -1;
    std::string kind;  // "e-mail address" or "URL" for those
    std::string text;
};
std::vector<HitLine> HitLines(const TextField& field, const std::vector<TextHit>& hits);

// Checks each entry of DIR/vote.txt: its file name, title, artist, message, sample and
// instrument names. Every hit that `allowFile` (empty for none) does not clear is reported;
// exitProblems when there was one. Writes nothing.
int RunAnonymityCheck(
    const std::string& dir, const std::string& entrantsFile, const std::string& allowFile);
