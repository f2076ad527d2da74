// Prints the hotspot table, the information area, the rated count's area and the notice's as
// "name left top right bottom" lines, in id order, so scripts aim at the same rectangles as the
// program.
#include "HotspotTable.h"

#include <cstdio>

int main()
{
    for (const Hotspot& hotspot : hotspotTable) {
        const PixelRect& r = hotspot.rect;
        std::printf("%s %d %d %d %d\n", hotspot.name, r.left, r.top, r.right, r.bottom);
    }
    std::printf("info %d %d %d %d\n", infoArea.left, infoArea.top, infoArea.right, infoArea.bottom);
    std::printf(
        "rated %d %d %d %d\n", ratedArea.left, ratedArea.top, ratedArea.right, ratedArea.bottom);
    std::printf("notice %d %d %d %d\n", noticeArea.left, noticeArea.top, noticeArea.right,
        noticeArea.bottom);
    return 0;
}
