// The order effect from the counted ballots. The slope is least squares of score on position;
// with varied orders, within each entry (its own mean score and mean position taken away), so
// that an entry's merit is not read as an effect of where it was heard. Its interval is
// clustered by ballot, as one voter's scores are not independent of one another, with Student's
// t on one less than the ballots.
#include "OrderEffect.h"

#include "Folders.h"
#include "Paths.h"

#include <cmath>
#include <cstdio>

namespace {

// Turns the counted rows into one list of votes per category, each vote with its ballot, entry and
// position heard, then fits a line through each list and writes the outcome as CSV.
// MeasureOrderEffect gathers the votes of all rows first, since the means, the slope and the
// interval need a category's complete list. Slope then fills in the CategoryOrderEffect that
// already holds the means, and StudentQuantile gives it the width of the interval by bisecting
// StudentCdf, which rests on IncompleteBeta. `hasSlope` and `hasInterval` say which numbers exist,
// and OrderEffectCsv leaves the cells of the others empty.
struct Vote {
    int ballot, entry, position;  // position from 1
    double score;
};

// The regularised incomplete beta function, by its continued fraction (Lentz's method).
double IncompleteBeta(double a, double b, double x)
{
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // The fraction converges fast below this bound, so a larger x goes through the symmetry I(x;
    // a, b) = 1 - I(1 - x; b, a). There 1 - x lies below (b + 1) / (a + b + 2), so the function
    // calls itself once at most.
    if (x > (a + 1) / (a + b + 2)) return 1 - IncompleteBeta(b, a, 1 - x);
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b)
                             + a * std::log(x) + b * std::log(1 - x))
        / a;
    // Takes the place of a d or c near zero, as both are divided by.
    const double tiny = 1e-300;
    double f = 1, c = 1, d = 0;
    for (int i = 0; i <= 400; ++i) {
        const int m = i / 2;
        double numerator;
        // The first numerator of 1 puts the whole fraction behind a leading 1, which the return
        // takes off again as f - 1.
        if (i == 0)
            numerator = 1;
        else if (i % 2 == 0)
            numerator = (m * (b - m) * x) / ((a + 2 * m - 1) * (a + 2 * m));
        else
            numerator = -((a + m) * (a + b + m) * x) / ((a + 2 * m) * (a + 2 * m + 1));
        d = 1 + numerator * d;
        if (std::fabs(d) < tiny) d = tiny;
        d = 1 / d;
        c = 1 + numerator / c;
        if (std::fabs(c) < tiny) c = tiny;
        const double step = c * d;
        f *= step;
        if (std::fabs(1 - step) < 1e-14) break;
    }
    return front * (f - 1);
}

// The beta function gives the two tails beyond |t| together, so half of it is one tail. At t = 0
// its argument is 1 and the result 0.5.
double StudentCdf(double t, double freedom)
{
    const double tail = 0.5 * IncompleteBeta(freedom / 2, 0.5, freedom / (freedom + t * t));
    return t > 0 ? 1 - tail : tail;
}

std::string Number(double value, int decimals, bool sign = false)
{
    char text[64];
    std::snprintf(text, sizeof text, sign ? "%+.*f" : "%.*f", decimals, value);
    return text;
}

// The slope of score on position over `votes`, within entries or across them.
void Slope(const std::vector<Vote>& votes, int entries, int ballots, CategoryOrderEffect& effect)
{
    std::vector<double> positionSum(static_cast<size_t>(entries)),
        scoreSum(static_cast<size_t>(entries));
    std::vector<long long> count(static_cast<size_t>(entries));
    double allPositions = 0, allScores = 0;
    for (const Vote& vote : votes) {
        positionSum[static_cast<size_t>(vote.entry)] += vote.position;
        scoreSum[static_cast<size_t>(vote.entry)] += vote.score;
        ++count[static_cast<size_t>(vote.entry)];
        allPositions += vote.position;
        allScores += vote.score;
    }
    const double n = static_cast<double>(votes.size());
    // Sets x and y to the vote's distance from its entry's means, or from those of all votes.
    // count[e] is at least 1 here, as the vote itself was counted above.
    auto centred = [&](const Vote& vote, bool within, double& x, double& y) {
        const size_t e = static_cast<size_t>(vote.entry);
        x = vote.position
            - (within ? positionSum[e] / static_cast<double>(count[e]) : allPositions / n);
        y = vote.score - (within ? scoreSum[e] / static_cast<double>(count[e]) : allScores / n);
    };
    // Tries the entries' own means first. When each entry was heard at one position throughout,
    // every x is 0 and nothing can be compared within entries; an entry heard once at 1 and once
    // at 3 has mean 2 and adds 1 + 1.
    double sxx = 0;
    for (const Vote& vote : votes) {
        double x, y;
        centred(vote, true, x, y);
        sxx += x * x;
    }
    effect.withinEntries = sxx > 1e-9;
    // Summed anew, because the fit may now centre on the means of all votes instead.
    sxx = 0;
    double sxy = 0;
    for (const Vote& vote : votes) {
        double x, y;
        centred(vote, effect.withinEntries, x, y);
        sxx += x * x;
        sxy += x * y;
    }
    // With no votes, or a single entry, the positions do not spread and there is nothing to divide
    // by: `hasSlope` stays false.
    if (sxx <= 1e-9) return;
    effect.hasSlope = true;
    // An entry scored 8 at position 1 and 6 at position 2 has x of -0.5 and 0.5, y of 1 and -1:
    // sxy is -1, sxx 0.5 and the slope -2.
    effect.slope = sxy / sxx;

    // Each ballot's share of the slope's error, summed and squared per ballot.
    std::vector<double> share(static_cast<size_t>(ballots));
    std::vector<bool> voted(static_cast<size_t>(ballots));
    for (const Vote& vote : votes) {
        double x, y;
        centred(vote, effect.withinEntries, x, y);
        // Added up within a ballot before squaring, so that errors one voter's scores have in
        // common do not cancel as independent ones would.
        share[static_cast<size_t>(vote.ballot)] += x * (y - effect.slope * x);
        voted[static_cast<size_t>(vote.ballot)] = true;
    }
    double spread = 0, clusters = 0;
    // A ballot without a vote in this category has a share of 0 and is no cluster.
    for (size_t b = 0; b < share.size(); ++b) {
        spread += share[b] * share[b];
        clusters += voted[b];
    }
    int fitted = 1;  // the slope, and the means taken away
    if (effect.withinEntries) {
        // One mean was estimated for each entry that got votes.
        for (long long c : count) fitted += c > 0;
    } else {
        ++fitted;
    }
    // Keeps both divisors below, clusters - 1 and n - fitted, above zero.
    if (clusters < 2 || n <= fitted) return;
    // The cluster-robust variance with its small-sample factor. Two ballots that score the same
    // two entries in swapped orders give n = 4, fitted = 3 and clusters = 2, so a factor of 2 / 1
    // * 3 / 1 = 6.
    const double variance
        = clusters / (clusters - 1) * (n - 1) / (n - fitted) * spread / (sxx * sxx);
    const double half = StudentQuantile(0.975, clusters - 1) * std::sqrt(variance);
    effect.hasInterval = true;
    effect.low = effect.slope - half;
    effect.high = effect.slope + half;
}

}  // namespace

double StudentQuantile(double p, double freedom)
{
    if (p == 0.5) return 0;
    if (p < 0.5) return -StudentQuantile(1 - p, freedom);
    // `high` doubles until it passes the quantile, then the bracket is halved: for p = 0.975 and
    // one degree of freedom it goes 1, 2, 4, 8, 16, around the answer of 12.706. The cap ends the
    // doubling when p is 1.
    double low = 0, high = 1;
    while (StudentCdf(high, freedom) < p && high < 1e12) high *= 2;
    for (int i = 0; i < 200 && high - low > 1e-12 * high; ++i) {
        const double middle = (low + high) / 2;
        (StudentCdf(middle, freedom) < p ? low : high) = middle;
    }
    return (low + high) / 2;
}

FolderOrder MasterFolderOrder(const std::string& masterPath, Messages& messages)
{
    FolderOrder order = FolderOrder::Ballot;
    if (KindOf(masterPath) != PathKind::File) return order;
    const size_t slash = masterPath.rfind('/');
    // Keeps the slash, so "votes/master.txt" gives "votes/" and a bare "master.txt" gives "".
    const std::string folder = slash == std::string::npos ? "" : masterPath.substr(0, slash + 1);
    std::string error;
    if (!ReadFolderOrder(folder, order, error))
        messages.Warning(JoinPath(folder, shuffleFileName),
            error + ": the order effect takes the ballot's order for ballots without their own");
    return order;
}

OrderEffect MeasureOrderEffect(const std::vector<BallotRow>& rows,
    const std::vector<CategoryResult>& results, FolderOrder folderOrder, Messages& messages)
{
    OrderEffect effect;
    std::vector<int> entryCounts;
    for (const CategoryResult& category : results)
        entryCounts.push_back(static_cast<int>(category.entries.size()));
    std::vector<std::vector<Vote>> votes(results.size());
    // Numbers the ballots taken in without gaps, as skipped rows use no number; Slope indexes its
    // shares by it.
    int ballots = 0;
    for (const BallotRow& row : rows) {
        if (row.status != BallotRow::Counted && row.status != BallotRow::CountedInPart) continue;
        EntryOrder order;
        std::string problem;
        if (!row.playOrder.empty()) {
            // A line that does not fit leaves the ballot out. Falling back to the ballot's order
            // would record positions that contradict what the voter named.
            if (!ParsePlayOrderLine(row.playOrder, entryCounts, order, problem)) {
                messages.Warning(Where(row),
                    "its play order line does not fit the ballot sent out (" + problem
                        + "): left out of the order effect");
                ++effect.withoutOrder;
                continue;
            }
        } else if (folderOrder == FolderOrder::Shuffled) {
            ++effect.withoutOrder;
            continue;
        } else {
            for (int count : entryCounts) {
                order.emplace_back();
                for (int e = 0; e < count; ++e) order.back().push_back(e);
            }
        }
        size_t first = 0;  // the category's first entry in `counted`
        for (size_t c = 0; c < order.size(); ++c) {
            for (size_t p = 0; p < order[c].size(); ++p) {
                const int entry = order[c][p];
                const size_t at = first + static_cast<size_t>(entry);
                // A score of 0 is no vote and a negative one was not counted, so neither may enter
                // a mean.
                if (at < row.scores.size() && row.scores[at] > 0)
                    votes[c].push_back({ballots, entry, static_cast<int>(p) + 1,
                        static_cast<double>(row.scores[at])});
            }
            // With 3 entries in the first category, the second one's scores start at 3.
            first += order[c].size();
        }
        ++ballots;
    }
    if (effect.withoutOrder > 0 && folderOrder == FolderOrder::Shuffled)
        messages.Warning("--order-effect",
            std::to_string(effect.withoutOrder)
                + (effect.withoutOrder == 1 ? " counted ballot names" : " counted ballots name")
                + " no play order of its own, as the voting folder is shuffled: left out of the "
                  "order effect");

    for (size_t c = 0; c < results.size(); ++c) {
        CategoryOrderEffect category;
        category.name = results[c].name;
        category.positions.resize(results[c].entries.size());
        std::vector<bool> fromBallot(static_cast<size_t>(ballots));
        double sum = 0;
        for (const Vote& vote : votes[c]) {
            PositionScores& at = category.positions[static_cast<size_t>(vote.position - 1)];
            at.mean += vote.score;  // summed here, divided below
            ++at.votes;
            sum += vote.score;
            // Tested before it is set, so a ballot counts once however many entries it scored.
            if (!fromBallot[static_cast<size_t>(vote.ballot)]) ++category.ballots;
            fromBallot[static_cast<size_t>(vote.ballot)] = true;
        }
        for (PositionScores& at : category.positions)
            if (at.votes > 0) at.mean /= static_cast<double>(at.votes);
        category.votes = static_cast<long long>(votes[c].size());
        if (category.votes > 0) category.mean = sum / static_cast<double>(category.votes);
        // `ballots` is the number over all categories, because the votes carry ballot numbers from
        // that whole range.
        Slope(votes[c], static_cast<int>(results[c].entries.size()), ballots, category);
        effect.categories.push_back(std::move(category));
    }
    return effect;
}

std::string OrderEffectCsv(const OrderEffect& effect)
{
    std::string csv = std::string(orderEffectHeader)
        + "votes,mean score,slope per position,slope 95% low,slope 95% high,ballots,"
          "the slope compares\r\n";
    for (const CategoryOrderEffect& category : effect.categories) {
        const std::string name = CsvField(category.name);
        for (size_t p = 0; p < category.positions.size(); ++p) {
            const PositionScores& at = category.positions[p];
            // The five commas after the mean keep this row at the header's ten cells. A position
            // without votes gets an empty mean, as 0.00 would read as a score.
            csv += "position," + name + "," + std::to_string(p + 1) + "," + std::to_string(at.votes)
                + "," + (at.votes > 0 ? Number(at.mean, 2) : "") + ",,,,,\r\n";
        }
        csv += "slope," + name + ",all," + std::to_string(category.votes) + ","
            + (category.votes > 0 ? Number(category.mean, 2) : "") + ","
            + (category.hasSlope ? Number(category.slope, 3, true) : "") + ","
            + (category.hasInterval ? Number(category.low, 3, true) : "") + ","
            + (category.hasInterval ? Number(category.high, 3, true) : "") + ","
            + std::to_string(category.ballots) + ","
            + CsvField(!category.hasSlope ? ""
                    : category.withinEntries
                    ? "each entry with itself, heard at other positions"
                    : "entries with one another: one order for all, so merit and position are "
                      "mixed")
            + "\r\n";
    }
    return csv;
}
