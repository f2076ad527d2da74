// The face's multiple for a screen: the nearest whole multiple of 96 DPI, never below 1x and
// never larger than the work area holds.
#include "FaceScale.h"

#include <gtest/gtest.h>

namespace {

TEST(FaceScale, NearestWholeMultipleThatFits)
{
    const RECT fullHd{0, 40, 1920, 1080}, small{0, 0, 800, 600}, fourK{0, 0, 3840, 2112};
    const struct {
        UINT dpi;
        RECT work;
        int expected;
    } cases[] = {
        {96, fullHd, 1}, {120, fullHd, 1},   // 125 %
        {143, fullHd, 1}, {144, fullHd, 2},  // 150 %: halves go up
        {192, fullHd, 2}, {288, fullHd, 2},  // 3x is 1443 pixels high: 2x is the largest that fits
        {288, fourK, 3}, {384, fourK, 4}, {192, small, 1},  // not even 2x fits
        {1, small, 1}, {96, {0, 0, 100, 100}, 1},           // smaller than the face: still 1x
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleFor(c.dpi, c.work), c.expected)
            << c.dpi << " dpi on " << c.work.right << " x " << c.work.bottom - c.work.top;
}

}  // namespace
