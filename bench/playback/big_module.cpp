// Writes an XM module of about the size asked for, nearly all of it 16-bit sample data (a
// slow sine in each of up to 16 samples), for the benchmarks of big loads.
// Usage: big_module FILE MEGABYTES
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutText(std::string& out, const char* text, std::size_t width)
{
    std::string field(text, std::min(std::strlen(text), width));
    field.resize(width, '\0');
    out += field;
}

}  // namespace

int main(int argc, char** argv)
{
    long megabytes = argc == 3 ? std::atol(argv[2]) : 0;
    if (megabytes <= 0 || megabytes > 1000) {
        std::fputs("usage: big_module FILE MEGABYTES\n", stderr);
        return 2;
    }
    constexpr int sampleCount = 16;
    const std::uint32_t sampleBytes
        = static_cast<std::uint32_t>(megabytes * 1024 * 1024 / sampleCount) & ~1u;

    std::string out;
    out += "Extended Module: ";
    PutText(out, "Big Module", 20);
    out += '\x1A';
    PutText(out, "vexomir bench", 20);
    Put16(out, 0x0104);
    Put32(out, 276);                // header size from here
    Put16(out, 1);                  // song length
    Put16(out, 0);                  // restart position
    Put16(out, 4);                  // channels
    Put16(out, 1);                  // patterns
    Put16(out, 1);                  // instruments
    Put16(out, 1);                  // linear frequencies
    Put16(out, 6);                  // speed
    Put16(out, 125);                // tempo
    out += std::string(256, '\0');  // order 0: pattern 0

    // One pattern of 64 rows: C-4 of instrument 1 on the first row of channel 0, nothing else.
    std::string rows;
    rows += '\x83';
    rows += static_cast<char>(49);
    rows += '\x01';
    for (int cell = 1; cell < 64 * 4; ++cell) rows += '\x80';
    Put32(out, 9);
    out += '\0';
    Put16(out, 64);
    Put16(out, static_cast<unsigned>(rows.size()));
    out += rows;

    // One instrument holding every sample, the first one over the whole keyboard.
    Put32(out, 263);
    PutText(out, "sines", 22);
    out += '\0';
    Put16(out, sampleCount);
    Put32(out, 40);
    out += std::string(96, '\0');       // keymap: sample 0 everywhere
    out += std::string(48 + 48, '\0');  // envelopes
    out += std::string(14, '\0');       // envelope counts, loops, types, vibrato
    Put16(out, 0);                      // fadeout
    out += std::string(22, '\0');
    for (int s = 0; s < sampleCount; ++s) {
        Put32(out, sampleBytes);
        Put32(out, 0);
        Put32(out, sampleBytes);  // the whole sample loops
        out += '\x40';            // volume 64
        out += '\0';              // finetune
        out += '\x11';            // forward loop, 16-bit
        out += '\x80';            // centre
        out += '\0';              // relative note
        out += '\0';
        PutText(out, "sine", 22);
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
        std::perror(argv[1]);
        return 1;
    }
    // Sample data, delta coded: a sine of 512 frames a cycle.
    std::vector<std::int16_t> deltas(sampleBytes / 2);
    std::int16_t last = 0;
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        auto value = static_cast<std::int16_t>(std::lround(
            12000 * std::sin(2 * std::numbers::pi * static_cast<double>(i % 512) / 512.0)));
        deltas[i] = static_cast<std::int16_t>(value - last);
        last = value;
    }
    for (int s = 0; s < sampleCount; ++s)
        if (std::fwrite(deltas.data(), 2, deltas.size(), file) != deltas.size()) {
            std::perror(argv[1]);
            return 1;
        }
    return std::fclose(file) == 0 ? 0 : 1;
}
