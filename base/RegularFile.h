// Opening a file to read only when it is a regular file: a FIFO, a device or a folder at the
// name is refused without blocking and without reading it.
#pragma once

#include <string>
#include <sys/stat.h>

// A descriptor open for reading, with `info` filled from what was opened; -1 with errno set
// when the file cannot be opened, EISDIR for a folder and ENODEV for anything else that is not
// a regular file. A device is not even opened (opening some has effects of its own); the name
// is checked again on what was opened, in case it was replaced in between. The descriptor is
// not inherited by programs started later, and reads its bytes as they are.
int OpenRegularFile(const char* path, struct stat& info);

// The one wording of that reason, wherever a file is refused for it.
inline constexpr char notRegularFile[] = "not a regular file";

// The reason for errno after OpenRegularFile: notRegularFile for ENODEV.
std::string OpenFileError(int error);
