// Reading a whole file into memory: the one reader of the program, the tools, the build tools
// and the test helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Only a regular file is read (see OpenRegularFile), so that a FIFO or a device at the name
// never blocks the reader; RegularOrPipe reads a pipe too (a ballot piped in, read once), but
// still never a device.
enum class FileKinds { Regular, RegularOrPipe };

// All the file's bytes; false with the reason in `error` when it cannot be opened or read: the
// system's (strerror), "not a regular file" (or "not a regular file or pipe"), or "longer than
// ..." for a file of more than `limit` bytes. errno is kept from the failure.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error,
    FileKinds kinds = FileKinds::Regular, std::size_t limit = SIZE_MAX);
