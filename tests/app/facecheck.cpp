// Compares parts of a screenshot of the window's face (PPM) with the skin images (PPM), for
// the end-to-end scripts. Usage:
//   facecheck FACE LIT PLAIN CHECK...   exit 0 when every CHECK holds
//   facecheck FACE cut SPOT OUT         writes the spot's rectangle of FACE to OUT
// CHECK is lit:SPOT (as in the lit skin) or plain:SPOT (as in the plain skin); SPOT is a
// hotspot id 0..17, "info", "notice", "said" (both, and the panel edges between them),
// "levels" or "banner" (the face's top, below the close mark, where nothing is ever drawn over
// the skin). A failing check is named on stderr.
#include "HotspotTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool ReadPpm(const char* path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    if (!in || magic != "P6" || maxValue != 255) return false;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), image.rgb.size());
    return static_cast<bool>(in);
}

constexpr PixelRect banner = {0, 36, windowWidth, 136};

bool SpotRect(const std::string& spot, PixelRect& rect)
{
    if (spot == "info" || spot == "banner") {
        rect = spot == "info" ? infoArea : banner;
        return true;
    }
    if (spot == "levels") {
        rect = levelsArea;
        return true;
    }
    if (spot == "notice" || spot == "said") {
        rect = noticeGround;
        if (spot == "said") rect.bottom = infoArea.bottom;
        return true;
    }
    char* end = nullptr;
    long id = std::strtol(spot.c_str(), &end, 10);
    if (*end || id < 0 || id >= HOTSPOT_COUNT) return false;
    rect = hotspotTable[id].rect;
    return true;
}

bool SameIn(const Image& a, const Image& b, const PixelRect& r)
{
    if (a.width < r.right || b.width < r.right || a.height < r.bottom || b.height < r.bottom)
        return false;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (std::memcmp(&a.rgb[(y * a.width + x) * 3], &b.rgb[(y * b.width + x) * 3], 3) != 0)
                return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Image face;
    if (argc < 3 || !ReadPpm(argv[1], face)) {
        std::fprintf(stderr, "facecheck: cannot read the face\n");
        return 2;
    }
    PixelRect r;
    if (std::strcmp(argv[2], "cut") == 0) {
        if (argc != 5 || !SpotRect(argv[3], r)) return 2;
        std::ofstream out(argv[4], std::ios::binary);
        out << "P6\n" << (r.right - r.left) << " " << (r.bottom - r.top) << "\n255\n";
        for (int y = r.top; y < r.bottom; ++y)
            out.write(reinterpret_cast<const char*>(&face.rgb[(y * face.width + r.left) * 3]),
                (r.right - r.left) * 3);
        return out ? 0 : 2;
    }
    Image lit, plain;
    if (argc < 4 || !ReadPpm(argv[2], lit) || !ReadPpm(argv[3], plain)) {
        std::fprintf(stderr, "facecheck: cannot read the skin images\n");
        return 2;
    }
    int failed = 0;
    for (int i = 4; i < argc; ++i) {
        std::string check = argv[i];
        size_t colon = check.find(':');
        std::string kind = check.substr(0, colon),
                    spot = colon == std::string::npos ? "" : check.substr(colon + 1);
        if ((kind != "lit" && kind != "plain") || !SpotRect(spot, r)) {
            std::fprintf(stderr, "facecheck: bad check %s\n", check.c_str());
            return 2;
        }
        if (!SameIn(face, kind == "lit" ? lit : plain, r)) ++failed;
    }
    return failed ? 1 : 0;
}
