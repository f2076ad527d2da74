// Prints the hotspot table and the information rectangle as "name left top right bottom"
// lines, so the end-to-end scripts aim at the same rectangles as the program.
#include <cstdio>

#include "Hotspots.h"

int main()
{
    const char* names[HOTSPOT_COUNT] = {"close", "previous", "play", "stop", "next", "votefile", "mail"};
    for (int id = 0; id < HOTSPOT_COUNT; ++id) {
        const RECT& r = hotspotRects[id];
        if (id >= HS_SCORE_0)
            std::printf("score%d", id - HS_SCORE_0);
        else
            std::printf("%s", names[id]);
        std::printf(" %d %d %d %d\n", int(r.left), int(r.top), int(r.right), int(r.bottom));
    }
    std::printf("info %d %d %d %d\n", int(INFO_RECT.left), int(INFO_RECT.top), int(INFO_RECT.right),
                int(INFO_RECT.bottom));
    return 0;
}
