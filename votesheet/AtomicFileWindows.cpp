// The one atomic file writer on Windows: a temporary file in the target's folder, written,
// flushed to disk (FlushFileBuffers) and moved over the target with a write-through move.
#include "AtomicFile.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
// <windows.h> names its own ReplaceFile (ReplaceFileA); ours is the writer's.
#undef ReplaceFile

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

namespace {

// Temporary files are ".<name>.save-XXXXXX" beside the target.
std::string TempPrefix(const std::string& baseName) { return "." + baseName + ".save-"; }
constexpr size_t tempSuffixLength = 6;

void SplitPath(const std::string& path, std::string& folder, std::string& baseName)
{
    size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        folder = ".";
        baseName = path;
    } else {
        folder = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
        baseName = path.substr(slash + 1);
    }
}

bool Fail(std::string& error, const std::string& reason)
{
    error = reason;
    return false;
}

// The system's own words for an error, without the closing full stop.
std::string SystemMessage(DWORD code)
{
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n'
                                || message.back() == '.' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? "Windows error " + std::to_string(code) : message;
}

// Whether the target may be replaced: checked before the move, which alone might replace a
// file the user may not write. A missing target is written anew.
bool CheckTarget(const std::string& target, std::string& error)
{
    DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || Fail(error, SystemMessage(code));
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return Fail(error, std::strerror(EISDIR));
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return Fail(error, "File is read-only");
    HANDLE file = CreateFileA(target.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        return Fail(error, code == ERROR_ACCESS_DENIED ? "File is read-only" : SystemMessage(code));
    }
    bool regular = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return regular || Fail(error, "Not a regular file");
}

// Removes the temporary files of writes that were killed before their move. A write in
// progress keeps its file open without letting it be deleted, so a running write stays.
void RemoveStaleTempFiles(const std::string& folder, const std::string& baseName)
{
    std::string prefix = TempPrefix(baseName);
    WIN32_FIND_DATAA item;
    HANDLE search = FindFirstFileA((folder + "\\" + prefix + "*").c_str(), &item);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = item.cFileName;
        if (name.size() == prefix.size() + tempSuffixLength && name.compare(0, prefix.size(), prefix) == 0
            && !(item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileA((folder + "\\" + name).c_str());
    } while (FindNextFileA(search, &item));
    FindClose(search);
}

// A new temporary file beside the target, open for writing; others may read it (a check of
// the finished file does) but neither write nor delete it.
HANDLE CreateTempFile(const std::string& folder, const std::string& baseName, std::string& path)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "\\" + TempPrefix(baseName);
        for (size_t i = 0; i < tempSuffixLength; ++i)
            path += letters[pick(random)];
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

std::string FolderProblem(DWORD code)
{
    return code == ERROR_ACCESS_DENIED ? "Folder is read-only" : SystemMessage(code);
}

// Whether a file may be made in the folder: tried, since permissions are access lists here.
bool CheckFolder(const std::string& folder, const std::string& baseName, std::string& error)
{
    std::string path;
    HANDLE probe = CreateTempFile(folder, baseName, path);
    if (probe == INVALID_HANDLE_VALUE)
        return Fail(error, FolderProblem(GetLastError()));
    CloseHandle(probe);
    DeleteFileA(path.c_str());
    return true;
}

} // namespace

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        unsigned int chunk = bytes.size() > INT_MAX ? INT_MAX : static_cast<unsigned int>(bytes.size());
        int wrote = _write(fd, bytes.data(), chunk);
        if (wrote < 0)
            return false;
        if (wrote == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

bool CanReplaceFile(const std::string& path, std::string& error)
{
    std::string folder, baseName;
    SplitPath(path, folder, baseName);
    if (baseName.empty())
        return Fail(error, std::strerror(EISDIR));
    return CheckTarget(path, error) && CheckFolder(folder, baseName, error);
}

bool ReplaceFile(const std::string& path, const std::function<bool(int fd)>& write,
                 std::string& error, const AtomicFileOptions& options)
{
    std::string folder, baseName;
    SplitPath(path, folder, baseName);
    if (baseName.empty())
        return Fail(error, std::strerror(EISDIR));
    if (!CheckTarget(path, error))
        return false;

    RemoveStaleTempFiles(folder, baseName);

    std::string tempPath;
    HANDLE temp = CreateTempFile(folder, baseName, tempPath);
    if (temp == INVALID_HANDLE_VALUE)
        return Fail(error, FolderProblem(GetLastError()));
    // The bytes as they are: binary mode, no CR added before LF.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(temp), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        error = std::strerror(errno);
        CloseHandle(temp);
        DeleteFileA(tempPath.c_str());
        return false;
    }

    bool written = write(fd);
    if (!written)
        error = std::strerror(errno);
    bool flushed = written && FlushFileBuffers(temp);
    if (written && !flushed)
        error = SystemMessage(GetLastError());
    bool verified = flushed && (!options.verify || options.verify(tempPath, error));
    _close(fd);
    bool moved = verified
        && MoveFileExA(tempPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (verified && !moved) {
        DWORD code = GetLastError();
        error = code == ERROR_ACCESS_DENIED ? "File is read-only" : SystemMessage(code);
    }
    if (!moved) {
        DeleteFileA(tempPath.c_str());
        return false;
    }
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error,
                 const AtomicFileOptions& options)
{
    return ReplaceFile(path, [bytes](int fd) { return WriteAll(fd, bytes); }, error, options);
}
