// The order a voting folder plays its entries in: the organiser's mark (shuffle.txt, which
// vexomir-ballot make --order shuffled writes) and the one line a hand-in mail carries to name
// a voter's own order. The program, vexomir-ballot and vexomir-tally all read them here.
//
//   shuffle.txt:  comment lines (#), then the one setting line "order shuffled"
//   mail line:    Play order: 3 1 2 / 2 1 3
//
// The mail line holds, for each category in the ballot's order, the numbers its entries have on
// the ballot (from 1) in the order the voter heard them, categories separated by " / " (an
// empty category leaves its place empty). A mail program may wrap it: lines right after it that
// hold only numbers, spaces and slashes continue it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr const char* shuffleFileName = "shuffle.txt";

enum class FolderOrder { Ballot, Shuffled };

// The mark's whole text, with a comment saying what it does.
std::string ShuffleFileText();

// The order of the voting folder `folder` ("" for the working folder): Shuffled when it holds
// shuffle.txt saying so. False, with the reason, when shuffle.txt is there but cannot be read
// or says something else; `order` is then Ballot.
bool ReadFolderOrder(const std::string& folder, FolderOrder& order, std::string& error);

// order[c][p]: the entry (from 0, in ballot order) of category c heard at position p.
using EntryOrder = std::vector<std::vector<int>>;

// "Play order: 3 1 2 / 2 1 3", without a line end.
std::string FormatPlayOrderLine(const EntryOrder& order);

// The play order line of a mail's text, with its wrapped continuation joined on; "" when the
// text has none. Quoted lines ("> ...") are no part of it.
std::string FindPlayOrderLine(std::string_view text);

// Reads a play order line against the ballot's categories (`entryCounts[c]` entries each):
// false, with the reason, unless it names every entry of every category exactly once.
bool ParsePlayOrderLine(std::string_view line, const std::vector<int>& entryCounts,
    EntryOrder& order, std::string& problem);
