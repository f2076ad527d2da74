// Files and folders for the organiser's tools: listings in byte order with hidden names left
// out, path kinds, whole-file reads and file identities.
#pragma once

#include "Paths.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

enum class PathKind { Missing, File, Folder, Other };

// Follows symbolic links, as opening the file would.
PathKind KindOf(const std::string& path);

// Every name in `folder` that does not start with '.' (with `hidden`, every name but "." and
// ".."), in byte order.
bool ListFolder(const std::string& folder, std::vector<std::string>& names, std::string& error,
    bool hidden = false);

// The whole file. Anything but a regular file is refused unless `anyKind`: then a pipe (that
// can be read once) is read too, but never a device; so that a FIFO never blocks the tool.
// A file longer than `limit` bytes is refused.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error,
    bool anyKind = false, size_t limit = SIZE_MAX);

// A symbolic link that leads nowhere: replacing it would replace the link itself.
bool IsDanglingLink(const std::string& path);

// The file a path leads to (device and inode, links followed); false when there is none.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator<(const FileId& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
    bool operator==(const FileId& other) const = default;
};
bool IdOf(const std::string& path, FileId& id);

// Equal for two paths that lead to the same file, whether it exists yet or not: its device
// and inode, or the real path of its folder with its name.
std::string FileIdentity(const std::string& path);
