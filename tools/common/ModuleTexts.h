// The texts a module carries, as libopenmpt reads them (UTF-8): what the results call an entry
// and what the anonymity check searches.
#pragma once

#include <string>
#include <vector>

struct ModuleTexts {
    std::string title;
    std::string artist;
    std::string message;  // the song message as stored, empty when the format has none
    std::vector<std::string> samples;
    std::vector<std::string> instruments;
};

// False, with the reason, when the file cannot be read or is no module libopenmpt loads.
bool ReadModuleTexts(const std::string& path, ModuleTexts& texts, std::string& problem);
