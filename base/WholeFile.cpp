// Reading a whole file with the C library, so that it builds wherever the layers do.
#include "WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error)
{
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    const bool failed = std::ferror(file);
    const int reason = errno;  // a folder opens, then fails here with EISDIR
    std::fclose(file);
    if (failed) {
        bytes.clear();
        error = std::strerror(reason);
        return false;
    }
    return true;
}
