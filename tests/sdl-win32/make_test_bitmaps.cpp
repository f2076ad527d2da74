// Writes the test images of test_bitmaps.h: make_test_bitmaps EIGHT_BIT.bmp FOUR_BIT.bmp
#include "test_bitmaps.h"

#include <cstdio>

// Generates the 8-bit picture into the first path and the 4-bit one into the second, and stops
// with status 1 at the first that cannot be written.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_test_bitmaps EIGHT_BIT.bmp FOUR_BIT.bmp\n");
        return 2;
    }
    for (int i = 0; i < 2; ++i) {
        const auto bytes = testbitmaps::Bmp(i == 0 ? 8 : 4);
        std::FILE* out = std::fopen(argv[1 + i], "wb");
        // Buffered bytes may fail to reach the disk until fclose.
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()
            || std::fclose(out) != 0) {
            std::fprintf(stderr, "make_test_bitmaps: cannot write %s\n", argv[1 + i]);
            return 1;
        }
    }
    return 0;
}
