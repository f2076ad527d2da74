// `vexomir-ballot check --entrants FILE`: looks for the entrants' names, and for any e-mail
// address or URL, in every entry's texts, so that an anonymous competition stays anonymous.
#pragma once

#include <string>
#include <vector>

// One line of the entrants file: the names one entrant goes by (handles, real names, addresses),
// separated by commas.
struct Entrant {
    int line = 0;
    std::vector<std::string> names;
};

// Empty lines and lines starting with '#' are skipped. False when the file cannot be read or
// names nobody.
bool ReadEntrants(const std::string& path, std::vector<Entrant>& entrants, std::string& error);

// Letters and digits only, ASCII letters in lower case: "Dj-Blip" and "by djblip" meet as
// "djblip" in "bydjblip". Bytes outside ASCII are kept as they are.
std::string SearchForm(const std::string& text);

// A hit in the texts of one entry: which field ("title", "sample 3", "message line 2", ...),
// its text, and whom or what it names.
struct TextHit {
    std::string field;
    std::string text;
    std::string what;  // "entrant 'Dj-Blip' (line 2)", "an e-mail address", "a URL"
};

// The texts as pieces of one field kind, each piece with its label: a title is one piece, the
// sample names one piece each, so that a name spread over two of them is found too.
struct TextField {
    std::vector<std::string> labels;
    std::vector<std::string> pieces;
};

std::vector<TextHit> FindHits(const TextField& field, const std::vector<Entrant>& entrants);

// Checks each entry of DIR/vote.txt: its file name, title, artist, message, sample and
// instrument names. Every hit is reported; exitProblems when there was one. Writes nothing.
int RunAnonymityCheck(const std::string& dir, const std::string& entrantsFile);
