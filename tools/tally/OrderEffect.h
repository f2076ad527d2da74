// The order effect (vexomir-tally --order-effect): per category, the mean score by the position an
// entry was heard in, and how much a score moves per position, with its 95 % interval. The
// positions are each voter's own where the mail names them ("Play order:" line, FolderOrder.h),
// else the ballot's, but in a shuffled folder, where a ballot without its order is left out. See
// OrderEffect.cpp.
#pragma once

#include "FolderOrder.h"
#include "Messages.h"
#include "Tally.h"
#include "Voters.h"

#include <string>
#include <vector>

struct PositionScores {
    long long votes = 0;
    double mean = 0;
};

struct CategoryOrderEffect {
    std::string name;
    std::vector<PositionScores> positions;  // from the first position heard
    long long votes = 0, ballots = 0;
    double mean = 0;
    // The positions of each entry varied (voters' own orders): the slope compares each entry
    // with itself. Otherwise every ballot had one order, and the slope compares entries with
    // one another, their merit and their position together.
    bool withinEntries = false;
    bool hasSlope = false;     // two positions with votes at least
    bool hasInterval = false;  // and votes from two ballots at least
    double slope = 0, low = 0, high = 0;
};

struct OrderEffect {
    std::vector<CategoryOrderEffect> categories;
    long long withoutOrder = 0;  // counted ballots whose order is not known: left out
};

// The voting folder's order, from shuffle.txt beside the master (when the master is a file).
FolderOrder MasterFolderOrder(const std::string& masterPath, Messages& messages);

// From the rows the count left, each counted one with its scores as counted (`scores`).
OrderEffect MeasureOrderEffect(const std::vector<BallotRow>& rows,
    const std::vector<CategoryResult>& results, FolderOrder folderOrder, Messages& messages);

// The --order-effect file: a row per position of each category, then the category's slope
// (CR LF line ends). It starts with this header's first cells.
constexpr const char* orderEffectHeader = "play order,category,position,";
std::string OrderEffectCsv(const OrderEffect& effect);

// The Student t distribution's quantile: the t with P(T <= t) = p, for `freedom` degrees.
double StudentQuantile(double p, double freedom);
