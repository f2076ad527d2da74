// Each voter's own order of the entries, in a folder the organiser marked for it
// (shuffle.txt): drawn at the first start from the system's random source and kept in
// play-order.txt beside vote.txt, so that the voter hears the same order after a restart.
// In any other folder the order is the ballot's. See PlayOrder.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VoteSheet;
struct PlayList;

constexpr const char* playOrderFileName = "play-order.txt";

// A track is an entry counted along the ballot from 0 (its first category's first entry 0).
struct ArrangedOrder {
    std::vector<int> tracks;  // the ballot's tracks in the order the voter hears them
    bool own = false;         // the voter's own order, not the ballot's
    // What the voter is told (a notice): an order drawn again, or one that could not be kept;
    // empty when there is nothing to say.
    std::string notice;
};

// The order for the ballot in the working folder. In a shuffled folder: the one kept in
// play-order.txt; when that is missing (but for the first start, before any vote), cannot be
// read or does not fit the ballot, a new one drawn, kept and said. Categories keep the
// ballot's order; only the entries within each are drawn.
ArrangedOrder ArrangePlayOrder(const VoteSheet& sheet);

// The entries of each category in an order drawn from `next`, a source of uniform 64-bit
// numbers: Fisher-Yates, each draw without bias.
std::vector<int> DrawOrder(const VoteSheet& sheet, uint64_t (*next)(void* state), void* state);

// The line a hand-in mail carries to name the voter's order ("Play order: 3 1 2 / 2 1 3",
// FolderOrder.h); "" when the voter hears the ballot's order.
std::string PlayOrderMailLine(const PlayList& list);
