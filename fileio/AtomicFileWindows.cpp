// The one atomic file writer on Windows: a temporary file in the target's folder, written,
// flushed to disk (FlushFileBuffers) and moved over the target with a write-through move.
#include "AtomicFile.h"

#include "RegularFile.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
// <windows.h> names its own ReplaceFile (ReplaceFileA); ours is the writer's.
#undef ReplaceFile

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>

namespace {

// The reason given when no temporary file can be made beside the target; after the target's
// own checks passed, so a file that exists may then be written where it stands.
constexpr const char* folderReadOnly = "Folder is read-only";

// Another program's brief hold on the target is waited out this long (10 x 50 ms).
constexpr int holdRetries = 10;
constexpr DWORD holdRetryMs = 50;
constexpr const char* fileInUse = "File is in use by another program";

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
    while (!message.empty()
        && (message.back() == '\r' || message.back() == '\n' || message.back() == '.'
            || message.back() == ' '))
        message.pop_back();
    return message.empty() ? "Windows error " + std::to_string(code) : message;
}

// Whether the target may be replaced: checked before the move, which alone might replace a
// file the user may not write. A missing target is written anew.
bool CheckTarget(
    const std::string& target, std::string& error, const AtomicFileOptions& options = {})
{
    DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || Fail(error, SystemMessage(code));
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(error, std::strerror(EISDIR));
    if (attributes & FILE_ATTRIBUTE_READONLY) return Fail(error, "File is read-only");
    // Another program reading the file without letting it be written (the desktop's opener)
    // holds it briefly: tried again for half a second.
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
        file = CreateFileA(target.c_str(), GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) break;
        DWORD code = GetLastError();
        if (code != ERROR_SHARING_VIOLATION)
            return Fail(
                error, code == ERROR_ACCESS_DENIED ? "File is read-only" : SystemMessage(code));
        if (attempt == holdRetries) return Fail(error, fileInUse);
        if (options.onHold) options.onHold();
        Sleep(holdRetryMs);
    }
    bool regular = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return regular || Fail(error, notRegularFile);
}

// The temporary file's name is longer than the target's, so in a folder as deep as the target
// may be, its path passes MAX_PATH, where the ANSI functions stop. It is reached through the
// wide functions and the "\\?\" form of its absolute path, which have no such limit.
std::wstring Widened(const std::string& text)
{
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::wstring LongForm(const std::string& path)
{
    std::wstring relative = Widened(path);
    std::wstring absolute(MAX_PATH, L'\0');
    DWORD length;
    while ((length = GetFullPathNameW(
                relative.c_str(), DWORD(absolute.size()), absolute.data(), nullptr))
        >= absolute.size())
        absolute.resize(length);
    absolute.resize(length);
    if (absolute.rfind(L"\\\\?\\", 0) == 0) return absolute;
    if (absolute.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + absolute.substr(2);
    return L"\\\\?\\" + absolute;
}

// A temporary file: its path as the target's folder was named (for the verify callback) and
// in the long form (for everything the writer does with it).
struct TempFile {
    std::string path;
    std::wstring longPath;
};

// Removes the temporary files of writes that were killed before their move. A write in
// progress keeps its file open without letting it be deleted, so a running write stays.
void RemoveStaleTempFiles(const std::wstring& folder, const std::string& baseName)
{
    const std::wstring prefix = Widened(TempPrefix(baseName));
    WIN32_FIND_DATAW item;
    HANDLE search = FindFirstFileW((folder + L"\\" + prefix + L"*").c_str(), &item);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = item.cFileName;
        if (name.size() == prefix.size() + tempSuffixLength
            && name.compare(0, prefix.size(), prefix) == 0
            && !(item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((folder + L"\\" + name).c_str());
    } while (FindNextFileW(search, &item));
    FindClose(search);
}

// A new temporary file beside the target, open for writing; others may read it (a check of
// the finished file does) but neither write nor delete it.
HANDLE CreateTempFile(const std::string& folder, const std::wstring& longFolder,
    const std::string& baseName, TempFile& temp)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TempPrefix(baseName);
        for (size_t i = 0; i < tempSuffixLength; ++i) name += letters[pick(random)];
        temp = {folder + "\\" + name, longFolder + L"\\" + Widened(name)};
        HANDLE file = CreateFileW(temp.longPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

std::string FolderProblem(DWORD code)
{
    return code == ERROR_ACCESS_DENIED ? folderReadOnly : SystemMessage(code);
}

// Whether a file may be made in the folder: tried, since permissions are access lists here.
bool CheckFolder(const std::string& folder, const std::string& baseName, std::string& error)
{
    TempFile temp;
    HANDLE probe = CreateTempFile(folder, LongForm(folder), baseName, temp);
    if (probe == INVALID_HANDLE_VALUE) return Fail(error, FolderProblem(GetLastError()));
    CloseHandle(probe);
    DeleteFileW(temp.longPath.c_str());
    return true;
}

bool WriteAt(HANDLE file, long long offset, std::string_view bytes)
{
    LARGE_INTEGER position;
    position.QuadPart = offset;
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return false;
    while (!bytes.empty()) {
        DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD wrote = 0;
        if (!WriteFile(file, bytes.data(), chunk, &wrote, nullptr) || wrote == 0) return false;
        bytes.remove_prefix(wrote);
    }
    return true;
}

bool CutAt(HANDLE file, long long length)
{
    LARGE_INTEGER position;
    position.QuadPart = length;
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Where the file grows, the new tail goes first beyond the old end and is flushed, so that
// when the disk is full the old file is cut back to its length, unchanged. Then the rest
// over the old bytes, which takes no new space, and the file cut to the new length.
bool RewriteInPlace(const std::string& target, std::string_view bytes, std::string& error)
{
    HANDLE file = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail(error, SystemMessage(GetLastError()));
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) {
        error = SystemMessage(GetLastError());
        CloseHandle(file);
        return false;
    }
    size_t oldSize = static_cast<size_t>(size.QuadPart);
    if (bytes.size() > oldSize) {
        if (!WriteAt(file, size.QuadPart, bytes.substr(oldSize)) || !FlushFileBuffers(file)) {
            error = SystemMessage(GetLastError());
            if (CutAt(file, size.QuadPart)) FlushFileBuffers(file);
            CloseHandle(file);
            return false;
        }
    }
    bool done = WriteAt(file, 0, bytes.substr(0, oldSize))
        && CutAt(file, static_cast<long long>(bytes.size())) && FlushFileBuffers(file);
    if (!done) error = SystemMessage(GetLastError());
    CloseHandle(file);
    return done;
}

// Moves the finished file over the target. The target was checked just before, so a refusal
// now means another program has it open without letting it be replaced (a virus scanner, the
// desktop's opener reading it): such a hold is brief, and the move is tried again.
bool MoveOver(const std::wstring& tempPath, const std::wstring& target, std::string& error,
    const AtomicFileOptions& options)
{
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(tempPath.c_str(), target.c_str(),
                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD code = GetLastError();
        bool held = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
        if (!held) return Fail(error, SystemMessage(code));
        if (attempt == holdRetries) return Fail(error, fileInUse);
        if (options.onHold) options.onHold();
        Sleep(holdRetryMs);
    }
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        unsigned int chunk
            = bytes.size() > INT_MAX ? INT_MAX : static_cast<unsigned int>(bytes.size());
        int wrote = _write(fd, bytes.data(), chunk);
        if (wrote < 0) return false;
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
    if (baseName.empty()) return Fail(error, std::strerror(EISDIR));
    return CheckTarget(path, error) && CheckFolder(folder, baseName, error);
}

bool ReplaceFile(const std::string& path, const std::function<bool(int fd)>& write,
    std::string& error, const AtomicFileOptions& options)
{
    std::string folder, baseName;
    SplitPath(path, folder, baseName);
    if (baseName.empty()) return Fail(error, std::strerror(EISDIR));
    if (!CheckTarget(path, error, options)) return false;

    const std::wstring longFolder = LongForm(folder);
    RemoveStaleTempFiles(longFolder, baseName);

    TempFile tempFile;
    HANDLE temp = CreateTempFile(folder, longFolder, baseName, tempFile);
    if (temp == INVALID_HANDLE_VALUE) return Fail(error, FolderProblem(GetLastError()));
    // The bytes as they are: binary mode, no CR added before LF.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(temp), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        error = std::strerror(errno);
        CloseHandle(temp);
        DeleteFileW(tempFile.longPath.c_str());
        return false;
    }

    bool written = write(fd);
    if (!written) error = std::strerror(errno);
    bool flushed = written && FlushFileBuffers(temp);
    if (written && !flushed) error = SystemMessage(GetLastError());
    bool verified = flushed && (!options.verify || options.verify(tempFile.path, error));
    _close(fd);
    bool moved = verified && MoveOver(tempFile.longPath, LongForm(path), error, options);
    if (!moved) {
        DeleteFileW(tempFile.longPath.c_str());
        return false;
    }
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error,
    const AtomicFileOptions& options)
{
    return ReplaceFile(
        path, [bytes](int fd) { return WriteAll(fd, bytes); }, error, options);
}

bool ReplaceOrRewriteFile(const std::string& path, std::string_view bytes, std::string& error)
{
    if (ReplaceFile(path, bytes, error)) return true;
    // A missing file is not made in a folder that may not be written.
    if (error != folderReadOnly || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    return RewriteInPlace(path, bytes, error);
}

bool CanReplaceOrRewriteFile(const std::string& path, std::string& error)
{
    if (CanReplaceFile(path, error)) return true;
    return error == folderReadOnly && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
