// Impulse Tracker files that carry every text a module can: title, artist, song message, sample
// and instrument names, around one silent pattern. For tests of what reads those texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modwriter {

struct TextModule {
    std::string title;                 // at most 25 bytes are kept
    std::string artist;                // kept whole, as the OpenMPT extension block stores it
    std::string message;               // lines end in '\n'; stored with CR, as Impulse Tracker does
    std::vector<std::string> samples;  // at most 25 bytes each
    std::vector<std::string> instruments;  // at most 25 bytes each; none: sample mode
};

// The IT file image.
std::vector<std::uint8_t> EncodeTexts(const TextModule& module);
bool SaveTexts(const TextModule& module, const std::string& path, std::string& error);

}  // namespace modwriter
