// Writing the ProTracker MOD layout: header, sample table, order list, channel tag, patterns,
// sample data; plus the single-tone test module and the title code page conversion.
#include "ModWriter.h"

#include "Windows1252.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace modwriter {

namespace {

// ProTracker's finetune-0 periods, C-1 to B-3.
constexpr std::uint16_t periods[36] = {
    856,
    808,
    762,
    720,
    678,
    640,
    604,
    570,
    538,
    508,
    480,
    453,
    428,
    404,
    381,
    360,
    339,
    320,
    302,
    285,
    269,
    254,
    240,
    226,
    214,
    202,
    190,
    180,
    170,
    160,
    151,
    143,
    135,
    127,
    120,
    113,
};

// High byte first: 2652 words, 0x0A5C, go out as 0A 5C. Bits above the low 16 are dropped, so
// Encode relies on Check having capped sample data at 65535 words.
void PutBigEndian16(std::vector<std::uint8_t>& out, std::size_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Longer text is cut and shorter text filled up with zeros, so text of the full width has no
// closing zero.
void PutText(std::vector<std::uint8_t>& out, std::string_view text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// The tag must fill exactly four bytes: 6 channels give 6CHN, 12 give 12CH. That works for 1 to 99
// channels, and Check allows at most 32.
std::string ChannelTag(int channels)
{
    if (channels == 4) return "M.K.";
    return std::to_string(channels) + (channels < 10 ? "CHN" : "CH");
}

bool Fail(std::string& error, std::string reason)
{
    error = std::move(reason);
    return false;
}

// Encode indexes patterns and packs fields without further tests, so it depends on the limits held
// here. The first broken one sets error, which is left alone on success. Overlong titles and names
// pass, since PutText cuts them.
bool Check(const Module& module, std::string& error)
{
    if (module.channels < 1 || module.channels > maxChannels)
        return Fail(error, "channel count must be 1 to 32");
    if (module.samples.size() > maxSamples) return Fail(error, "more than 31 samples");
    if (module.patterns.empty() || module.patterns.size() > maxPatterns)
        return Fail(error, "pattern count must be 1 to 64");
    if (module.order.empty() || module.order.size() > 128)
        return Fail(error, "song length must be 1 to 128 positions");
    for (std::uint8_t p : module.order)
        if (p >= module.patterns.size()) return Fail(error, "order list names a missing pattern");
    for (const Sample& s : module.samples) {
        if (s.data.size() % 2 != 0 || s.data.size() > maxSampleBytes)
            return Fail(error, "sample length must be even and at most 131070 bytes");
        if (s.volume > 64 || s.finetune > 15)
            return Fail(error, "sample volume or finetune out of range");
        // A loopLength of 0 means no loop and leaves loopStart unchecked; Encode then writes 0 in
        // its place.
        if (s.loopLength != 0
            && (s.loopStart % 2 != 0 || s.loopLength % 2 != 0
                || s.loopStart + s.loopLength > s.data.size()))
            return Fail(error, "sample loop must be even and lie inside the sample");
    }
    for (const Pattern& p : module.patterns) {
        if (p.channels != module.channels)
            return Fail(error, "pattern width differs from the channels");
        // The file has 12 bits for a period and 4 for an effect. Sample numbers count from 1, with
        // 0 for none, so a number equal to the sample count is still valid.
        for (const Cell& c : p.cells)
            if (c.period > 0xFFF || c.sample > module.samples.size() || c.effect > 0xF)
                return Fail(error, "pattern cell out of range");
    }
    return true;
}

}  // namespace

std::uint16_t NotePeriod(int note) { return periods[std::clamp(note, 0, 35)]; }

std::optional<std::vector<std::uint8_t>> Encode(const Module& module, std::string& error)
{
    if (!Check(module, error)) return std::nullopt;
    std::vector<std::uint8_t> out;
    PutText(out, module.title, titleBytes);
    // The table has 31 entries whatever the module holds; spare ones go out with length 0 and
    // Sample's default volume of 64.
    for (int i = 0; i < maxSamples; ++i) {
        Sample empty;
        const Sample& s = i < static_cast<int>(module.samples.size()) ? module.samples[i] : empty;
        PutText(out, s.name, 22);
        PutBigEndian16(out, s.data.size() / 2);
        out.push_back(s.finetune);
        out.push_back(s.volume);
        PutBigEndian16(out, s.loopLength ? s.loopStart / 2 : 0);
        PutBigEndian16(out, s.loopLength ? s.loopLength / 2 : 1);  // 1 word: no loop
    }
    out.push_back(static_cast<std::uint8_t>(module.order.size()));
    out.push_back(127);  // restart byte as ProTracker writes it
    for (std::size_t i = 0; i < 128; ++i)
        out.push_back(i < module.order.size() ? module.order[i] : 0);
    PutText(out, ChannelTag(module.channels), 4);
    // The layout has no pattern count; readers take it from the highest number in the order list.
    // An order of 0, 2 therefore stores patterns 0 to 2, and patterns beyond that are left out.
    std::size_t storedPatterns = *std::max_element(module.order.begin(), module.order.end()) + 1u;
    for (std::size_t p = 0; p < storedPatterns; ++p)
        for (const Cell& c : module.patterns[p].cells) {
            // The sample number is split between two bytes: sample 17 (0x11), period 856 (0x358),
            // effect 0xC and param 0 become 13 58 1C 00.
            out.push_back(static_cast<std::uint8_t>((c.sample & 0xF0) | (c.period >> 8)));
            out.push_back(static_cast<std::uint8_t>(c.period));
            out.push_back(static_cast<std::uint8_t>(((c.sample & 0x0F) << 4) | c.effect));
            out.push_back(c.param);
        }
    for (const Sample& s : module.samples)
        for (std::int8_t v : s.data) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

bool WriteImage(const std::vector<std::uint8_t>& image, const std::string& path, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return Fail(error, std::strerror(errno));
    bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // fclose may change errno, so the reason for a failed write is kept first. fclose also flushes
    // buffered bytes, so a full disk may show up only there.
    int savedErrno = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (!written) {
        // Opening with "wb" has already emptied any earlier file at this path, so a failure here
        // leaves neither the old file nor the new one.
        std::remove(path.c_str());
        return Fail(error, std::strerror(savedErrno));
    }
    return true;
}

bool Save(const Module& module, const std::string& path, std::string& error)
{
    std::optional<std::vector<std::uint8_t>> image = Encode(module, error);
    return image && WriteImage(*image, path, error);
}

Module MakeTone(std::string_view title, double frequencyHz, int patterns, int volume)
{
    constexpr int toneNote = 24;  // C-3, period 214
    const double rate = amigaClock / NotePeriod(toneNote);
    frequencyHz = std::clamp(frequencyHz, 20.0, 8000.0);
    // About a second of whole cycles, so the loop joins without a click and the pitch is exact.
    double cycles = std::max(1.0, std::round(frequencyHz));
    // Rounding half the length and doubling it keeps the byte count even. The length, not the
    // cycle count, takes up the fraction of the frequency: 20.4 Hz gives 20 cycles in 16250 bytes,
    // which play at about 20.399 Hz.
    std::size_t length = 2 * static_cast<std::size_t>(std::lround(cycles * rate / frequencyHz / 2));
    Sample tone{.name = "sine",
        .data = {},
        .volume = static_cast<std::uint8_t>(std::clamp(volume, 0, 64)),
        .finetune = 0,
        .loopStart = 0,
        .loopLength = length};
    tone.data.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        tone.data[i] = static_cast<std::int8_t>(std::lround(100.0
            * std::sin(2 * std::numbers::pi * cycles * static_cast<double>(i)
                / static_cast<double>(length))));

    Module module;
    module.title = std::string(title);
    module.samples.push_back(std::move(tone));
    patterns = std::clamp(patterns, 1, maxPatterns);
    for (int p = 0; p < patterns; ++p) {
        module.patterns.emplace_back(module.channels);
        module.order.push_back(static_cast<std::uint8_t>(p));
    }
    // Only the first pattern has a note; the looped sample sounds on through the empty ones. A
    // cell holds one effect, so speed and tempo sit on separate channels. Both are effect F, where
    // values below 32 set the speed and those from 32 up the tempo.
    Pattern& first = module.patterns[0];
    first.At(0, 0) = Cell{NotePeriod(toneNote), 1, 0, 0};
    first.At(0, 1) = Cell{0, 0, 0xF, 1};    // speed 1: a row a tick
    first.At(0, 2) = Cell{0, 0, 0xF, 255};  // fastest tempo, 64 rows in 0.63 s
    return module;
}

std::string Utf8ToLatin1(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t code = DecodeUtf8(text, at);
        if (code == notUtf8) {  // a byte that starts no UTF-8 character is kept as it is
            out.push_back(text[start]);
            // Restarting one byte after start, wherever the decoder left at, lets the bytes that
            // follow be tried as characters of their own.
            at = start + 1;
        } else {
            // U+00E9, stored as C3 A9, becomes the single byte E9, while U+20AC lies above 0xFF
            // and becomes '?'.
            out.push_back(code < 0x100 ? static_cast<char>(code) : '?');
        }
    }
    return out;
}

}  // namespace modwriter
