// Reading a whole file into memory, for the build tools and the test helpers.
#pragma once

#include <string>

// All the file's bytes; false with the system's reason in `error` when it cannot be opened
// or read (a folder, say).
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);
