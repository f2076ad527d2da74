// The IT layout for a module of texts: header, order list and offset tables, the message, the
// instrument and sample headers (no sample data), the artist in OpenMPT's song extension block
// right after the last sample header (where readers look for it), and one empty pattern.
#include "TextModule.h"

#include "ModWriter.h"

#include <algorithm>
#include <cstring>

namespace modwriter {

namespace {

constexpr std::size_t headerBytes = 192, instrumentBytes = 554, sampleBytes = 80, nameBytes = 26;
constexpr int rows = 64;

void Put16(std::vector<std::uint8_t>& out, std::size_t at, unsigned value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A name field: the text cut to leave room for its terminating zero.
void PutName(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text)
{
    std::size_t length = std::min(text.size(), nameBytes - 1);
    std::memcpy(out.data() + at, text.data(), length);
}

void PutTag(std::vector<std::uint8_t>& out, std::size_t at, const char* tag)
{
    std::memcpy(out.data() + at, tag, 4);
}

}  // namespace

std::vector<std::uint8_t> EncodeTexts(const TextModule& module)
{
    // Readers look for the artist right after the last sample header: an artist without
    // samples gets one nameless sample.
    std::vector<std::string> sampleNames = module.samples;
    if (sampleNames.empty() && !module.artist.empty()) sampleNames.emplace_back();
    const std::size_t instruments = module.instruments.size(), samples = sampleNames.size();
    const std::uint8_t order[] = {0, 255};  // the pattern, then the end of the song
    std::string message = module.message;
    std::replace(message.begin(), message.end(), '\n', '\r');

    std::size_t tables = headerBytes + sizeof order + 4 * (instruments + samples + 1);
    std::size_t messageAt = tables, instrumentsAt = messageAt + message.size() + 1;
    std::size_t samplesAt = instrumentsAt + instrumentBytes * instruments;
    std::size_t extensionAt = samplesAt + sampleBytes * samples;
    std::size_t extensionBytes = module.artist.empty() ? 0 : 4 + 6 + module.artist.size();
    std::size_t patternAt = extensionAt + extensionBytes;
    std::vector<std::uint8_t> out(patternAt + 8 + rows, 0);

    PutTag(out, 0, "IMPM");
    PutName(out, 4, module.title);
    Put16(out, 32, sizeof order);
    Put16(out, 34, static_cast<unsigned>(instruments));
    Put16(out, 36, static_cast<unsigned>(samples));
    Put16(out, 38, 1);
    Put16(out, 40, 0x0214);                         // made with Impulse Tracker 2.14
    Put16(out, 42, 0x0214);                         // readable from 2.14 on
    Put16(out, 44, 1 | 8 | (instruments ? 4 : 0));  // stereo, linear slides, instruments
    Put16(out, 46, message.empty() ? 0 : 1);        // a message is attached
    out[48] = 128;                                  // global volume
    out[49] = 48;                                   // mixing volume
    out[50] = 6;                                    // speed
    out[51] = 125;                                  // tempo
    out[52] = 128;                                  // stereo separation
    Put16(out, 54, static_cast<unsigned>(message.size() + 1));
    Put32(out, 56, static_cast<std::uint32_t>(messageAt));
    for (int channel = 0; channel < 64; ++channel) {
        out[64 + channel] = 32;   // centre
        out[128 + channel] = 64;  // full volume
    }
    std::memcpy(out.data() + headerBytes, order, sizeof order);
    std::size_t table = headerBytes + sizeof order;
    for (std::size_t i = 0; i < instruments; ++i, table += 4)
        Put32(out, table, static_cast<std::uint32_t>(instrumentsAt + i * instrumentBytes));
    for (std::size_t i = 0; i < samples; ++i, table += 4)
        Put32(out, table, static_cast<std::uint32_t>(samplesAt + i * sampleBytes));
    Put32(out, table, static_cast<std::uint32_t>(patternAt));
    std::memcpy(out.data() + messageAt, message.data(), message.size());

    for (std::size_t i = 0; i < instruments; ++i) {
        std::size_t at = instrumentsAt + i * instrumentBytes;
        PutTag(out, at, "IMPI");
        out[at + 24] = 128;  // global volume
        out[at + 25] = 32;   // default pan
        Put16(out, at + 28, 0x0214);
        PutName(out, at + 32, module.instruments[i]);
        for (int note = 0; note < 120; ++note) {  // every note plays the sample of its number
            out[at + 64 + 2 * note] = static_cast<std::uint8_t>(note);
            out[at + 65 + 2 * note] = static_cast<std::uint8_t>(std::min(i + 1, samples));
        }
    }
    for (std::size_t i = 0; i < samples; ++i) {
        std::size_t at = samplesAt + i * sampleBytes;
        PutTag(out, at, "IMPS");
        out[at + 17] = 64;  // global volume
        out[at + 19] = 64;  // volume
        PutName(out, at + 20, sampleNames[i]);
        out[at + 46] = 0x01;  // signed
        Put32(out, at + 60, 8363);
    }
    if (extensionBytes) {
        PutTag(out, extensionAt, "STPM");
        PutTag(out, extensionAt + 4, "AUTH");
        Put16(out, extensionAt + 8, static_cast<unsigned>(module.artist.size()));
        std::memcpy(out.data() + extensionAt + 10, module.artist.data(), module.artist.size());
    }
    Put16(out, patternAt, rows);  // packed length: one end-of-row byte per row
    Put16(out, patternAt + 2, rows);
    return out;
}

bool SaveTexts(const TextModule& module, const std::string& path, std::string& error)
{
    return WriteImage(EncodeTexts(module), path, error);
}

}  // namespace modwriter
