// Saving without ever destroying the ballot, on Windows: the sheet goes to a temporary file in
// the same folder, which is flushed to disk and then moved over the vote file in one step.
#include "VoteSheet.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace {

// Temporary files are ".<name>.save-XXXXXX" beside the vote file.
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

// The system's own words for an error, without the closing full stop.
std::string SystemMessage(DWORD error)
{
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n'
                                || message.back() == '.' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? "Windows error " + std::to_string(error) : message;
}

// Removes the temporary files of saves that were killed before their move. A save in
// progress keeps its file open without sharing, so another program's running save stays.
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

// A new temporary file beside the vote file, open for writing and shared with nobody.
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
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Whether a file may be made in the folder: tried, since permissions are access lists here.
bool FolderTakesFiles(const std::string& folder, const std::string& baseName)
{
    std::string path;
    HANDLE probe = CreateTempFile(folder, baseName, path);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(probe);
    DeleteFileA(path.c_str());
    return true;
}

// Why the existing file may not be replaced, or "" when it may.
std::string ReplaceProblem(const std::string& target, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return std::strerror(EISDIR);
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return "File is read-only";
    HANDLE file = CreateFileA(target.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_ACCESS_DENIED ? "File is read-only" : SystemMessage(error);
    }
    CloseHandle(file);
    return "";
}

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND; }

} // namespace

bool VoteSheet::Fail(const std::string& reason)
{
    saveError = reason;
    return false;
}

bool VoteSheet::FailWithErrno() { return Fail(std::strerror(errno)); }

// Windows ballots are plain files; the name is the file.
std::string VoteSheet::SaveTarget() const { return fileName; }

bool VoteSheet::IsWritable() const
{
    if (!loaded)
        return false;
    std::string target = SaveTarget(), folder, baseName;
    SplitPath(target, folder, baseName);
    DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!IsMissing(GetLastError()))
            return false;
    } else if (!ReplaceProblem(target, attributes).empty()) {
        return false;
    }
    return FolderTakesFiles(folder, baseName);
}

bool VoteSheet::Save()
{
    // A ballot that was never read is not replaced by what little the sheet holds.
    if (!loaded)
        return Fail(loadError);

    std::string target = SaveTarget(), folder, baseName;
    SplitPath(target, folder, baseName);

    // Checked before the move, which alone might replace a file the user may not write.
    DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (std::string problem = ReplaceProblem(target, attributes); !problem.empty())
            return Fail(problem);
    } else if (DWORD error = GetLastError(); !IsMissing(error)) {
        return Fail(SystemMessage(error));
    }
    // A missing file was removed while the program ran: it is written anew.

    RemoveStaleTempFiles(folder, baseName);

    std::string tempPath;
    HANDLE temp = CreateTempFile(folder, baseName, tempPath);
    if (temp == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return Fail(error == ERROR_ACCESS_DENIED ? "Folder is read-only" : SystemMessage(error));
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(temp), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        CloseHandle(temp);
        DeleteFileA(tempPath.c_str());
        return FailWithErrno();
    }
    stream.Reset(fd);

    bool written = WriteSheet(stream.Get());
    int writeError = errno;
    bool flushed = written && FlushFileBuffers(temp);
    DWORD flushError = GetLastError();
    stream.Close();
    bool moved = flushed
        && MoveFileExA(tempPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    DWORD moveError = GetLastError();
    if (moved) {
        saveError.clear();
        return true;
    }
    DeleteFileA(tempPath.c_str());
    if (!written) {
        errno = writeError;
        return FailWithErrno();
    }
    if (!flushed)
        return Fail(SystemMessage(flushError));
    return Fail(moveError == ERROR_ACCESS_DENIED ? "File is read-only" : SystemMessage(moveError));
}
