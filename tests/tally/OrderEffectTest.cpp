// The order effect on generated ballots whose position effect is known: the slope comes out
// within its interval, compares each entry with itself when orders vary, and leaves out what
// has no order; and the play order line's forms.
#include "OrderEffect.h"

#include "FolderOrder.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

namespace {

struct Generated {
    std::vector<BallotRow> rows;
    std::vector<CategoryResult> results;
};

// `voters` ballots of one category of 8 entries, each entry better than the one before by
// `merit`, every later position adding `effect`: own orders (named in the mail) or all the
// ballot's. A fixed seed: the same ballots every run.
Generated Ballots(int voters, double effect, double merit, bool ownOrders, unsigned seed = 7)
{
    constexpr int entries = 8;
    Generated generated;
    generated.results.push_back({"Mix", {}});
    for (int e = 0; e < entries; ++e)
        generated.results[0].entries.push_back({"e" + std::to_string(e) + ".mod"});
    std::mt19937 random(seed);
    std::normal_distribution<double> harshness(0, 0.7), noise(0, 1);
    for (int v = 0; v < voters; ++v) {
        std::vector<int> order(entries);
        std::iota(order.begin(), order.end(), 0);
        if (ownOrders) std::shuffle(order.begin(), order.end(), random);
        BallotRow row;
        row.source = "ballot" + std::to_string(v);
        row.status = BallotRow::Counted;
        row.scores.assign(entries, 0);
        const double own = harshness(random);
        for (int p = 0; p < entries; ++p) {
            const double score = 4 + merit * order[p] + effect * p + own + noise(random);
            row.scores[order[p]]
                = static_cast<signed char>(std::clamp(std::lround(score), 1L, 10L));
        }
        if (ownOrders) row.playOrder = FormatPlayOrderLine({order});
        generated.rows.push_back(std::move(row));
    }
    return generated;
}

TEST(OrderEffect, SlopeOfAKnownEffectLiesWithinItsInterval)
{
    struct {
        double effect, merit;
        bool ownOrders;
        double expected;  // what the slope measures
        bool withinEntries;
    } cases[] = {
        {0.25, 0.3, true, 0.25, true},  // own orders: the merit drops out
        {0.0, 0.3, true, 0.0, true},
        {-0.2, 0.0, true, -0.2, true},
        // One order for all: merit and position together, 0.25 + 0.3 per place.
        {0.25, 0.3, false, 0.55, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(
            "effect " + std::to_string(test.effect) + (test.ownOrders ? " own" : " fixed"));
        Generated generated = Ballots(150, test.effect, test.merit, test.ownOrders);
        Messages messages;
        OrderEffect effect
            = MeasureOrderEffect(generated.rows, generated.results, FolderOrder::Ballot, messages);
        ASSERT_EQ(effect.categories.size(), 1u);
        const CategoryOrderEffect& mix = effect.categories[0];
        ASSERT_TRUE(mix.hasInterval);
        EXPECT_EQ(mix.withinEntries, test.withinEntries);
        EXPECT_EQ(mix.ballots, 150);
        EXPECT_EQ(mix.votes, 150 * 8);
        EXPECT_LE(mix.low, test.expected);
        EXPECT_GE(mix.high, test.expected);
        // Narrow enough to tell an effect of 0.2 per position from none.
        EXPECT_LT(mix.high - mix.low, 0.15);
        // The mean by position rises with the effect: last against first.
        EXPECT_NEAR(mix.positions[7].mean - mix.positions[0].mean,
            7 * (test.ownOrders ? test.effect : test.effect + test.merit), 0.6);
    }
}

TEST(OrderEffect, BallotsWithoutTheirOrderInAShuffledFolderAreLeftOut)
{
    Generated generated = Ballots(40, 0.25, 0.3, true);
    for (size_t i = 0; i < 10; ++i) generated.rows[i].playOrder.clear();
    generated.rows[10].playOrder = "Play order: 1 2 3";  // not the ballot's 8 entries
    generated.rows[11].status = BallotRow::Rejected;
    Messages messages;
    OrderEffect effect
        = MeasureOrderEffect(generated.rows, generated.results, FolderOrder::Shuffled, messages);
    EXPECT_EQ(effect.withoutOrder, 11);
    EXPECT_EQ(effect.categories[0].ballots, 40 - 12);
    EXPECT_EQ(messages.warnings, 2);  // the line that does not fit, and the count
    // In a folder of one order, a ballot without a line was heard in the ballot's order.
    OrderEffect fixed
        = MeasureOrderEffect(generated.rows, generated.results, FolderOrder::Ballot, messages);
    EXPECT_EQ(fixed.withoutOrder, 1);
    EXPECT_EQ(fixed.categories[0].ballots, 40 - 2);
    const std::string csv = OrderEffectCsv(effect);
    EXPECT_EQ(csv.rfind("play order,category,position,votes,mean score,", 0), 0u);
    EXPECT_NE(csv.find("\r\nposition,Mix,8,28,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\nslope,Mix,all,224,"), std::string::npos) << csv;
}

TEST(OrderEffect, StudentQuantiles)
{
    // Tables of Student's t at 97.5 %.
    struct {
        double freedom, t;
    } cases[]
        = {{1, 12.7062}, {2, 4.3027}, {5, 2.5706}, {10, 2.2281}, {30, 2.0423}, {1000, 1.9623}};
    for (const auto& test : cases) EXPECT_NEAR(StudentQuantile(0.975, test.freedom), test.t, 5e-4);
    EXPECT_NEAR(StudentQuantile(0.025, 10), -2.2281, 5e-4);
}

TEST(PlayOrderLine, FormsReadAndRefused)
{
    const std::vector<int> counts = {3, 0, 2};
    EXPECT_EQ(FormatPlayOrderLine({{2, 0, 1}, {}, {1, 0}}), "Play order: 3 1 2 / / 2 1");
    struct {
        const char* text;
        bool fits;
    } lines[] = {
        {"Play order: 3 1 2 / / 2 1", true},
        {"  play ORDER:3 1 2//2 1", true},
        {"Play order: 3 1 2 / / 2 2", false},  // an entry twice
        {"Play order: 3 1 / / 2 1", false},    // one left out
        {"Play order: 3 1 2 4 / / 2 1", false},
        {"Play order: 3 1 2 / 2 1", false},  // a category short
        {"Play order: 3 1 2 / / 2 1 / ", false},
        {"Play order: 3 1 x / / 2 1", false},
        {"Play order: 0 1 2 / / 2 1", false},
    };
    for (const auto& test : lines) {
        EntryOrder order;
        std::string problem;
        EXPECT_EQ(ParsePlayOrderLine(test.text, counts, order, problem), test.fits) << test.text;
        if (test.fits) {
            EXPECT_EQ(order, (EntryOrder{{2, 0, 1}, {}, {1, 0}}));
        }
    }
    // Found in a mail's text, wrapped by the mail program, never in a quoted reply.
    EXPECT_EQ(FindPlayOrderLine("Hi,\r\n\r\nPlay order: 3 1\r\n 2 / / 2\r\n1\r\n\r\nBye\r\n"),
        "Play order: 3 1 2 / / 2 1");
    EXPECT_EQ(FindPlayOrderLine("> Play order: 3 1 2 / / 2 1\r\n"), "");
    EXPECT_EQ(FindPlayOrderLine("no order here"), "");
}

}  // namespace
