// Replacing a file in one step, so that a failure or a crash leaves it either old or new, never
// half written. Used for the ballot by the program and for every file the tools write.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

struct AtomicFileOptions {
    mode_t newFileMode = 0666;  // for a file that does not exist yet, less the umask
    // Sees the finished temporary file before the rename and may refuse it, with a reason.
    std::function<bool(const std::string& tempPath, std::string& error)> verify;
    // Windows only: called each time another program's hold on the target (the desktop's
    // opener reading it) makes the writer wait before trying again.
    std::function<void()> onHold;
};

// Writes through `write` to a temporary file beside the target, flushes it to disk, renames it
// over the target and flushes the folder. A symbolic link is written through to the file it
// points to and stays a link; an existing file keeps its permission bits. Anything but a
// regular file is refused. False, with the reason in `error`, leaves the target untouched.
// On Windows (AtomicFileWindows.cpp) the file is flushed with FlushFileBuffers and moved with a
// write-through move; a file with the read-only attribute is refused, and there are no modes.
bool ReplaceFile(const std::string& path, const std::function<bool(int fd)>& write,
    std::string& error, const AtomicFileOptions& options = {});
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error,
    const AtomicFileOptions& options = {});

// Whether ReplaceFile could replace `path` now: the same checks, nothing written.
bool CanReplaceFile(const std::string& path, std::string& error);

// For a file that may be written in a folder that may not (a shared folder), where ReplaceFile
// cannot make its temporary file: the file is then rewritten where it stands. That rewrite is
// not atomic. Its growth is written and flushed first, so that a full disk fails before a byte
// of the old file changes, but a crash or a failing disk during the rest can leave it half
// written. Everything else is ReplaceFile's.
bool ReplaceOrRewriteFile(const std::string& path, std::string_view bytes, std::string& error);
// Whether ReplaceOrRewriteFile could write `path` now.
bool CanReplaceOrRewriteFile(const std::string& path, std::string& error);

// Every byte of `bytes` to `fd`; false with errno set when a write failed.
bool WriteAll(int fd, std::string_view bytes);
