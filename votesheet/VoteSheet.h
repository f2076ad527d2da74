// The ballot in memory: categories, their entries (module file names) and one score each,
// read from and written back to the vote file. Start with the constructor in VoteSheet.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

class VoteSheet {
public:
    explicit VoteSheet(const char* fileName);
    ~VoteSheet();
    VoteSheet(const VoteSheet&) = delete;
    VoteSheet& operator=(const VoteSheet&) = delete;

    int GetCategoryCount() const;
    int GetEntryCount(int c) const;
    const char* GetCategoryName(int c) const;
    const char* GetEntryName(int c, int e) const;
    int GetScore(int c, int e) const;
    void SetScore(int c, int e, int score);  // ignores scores outside 0..10

    // Replaces the file atomically; false (and the file untouched) when that failed. In a
    // folder that may not be written, a vote file that may is rewritten in place instead.
    bool Save();

    bool IsLoaded() const;            // the file existed and was read
    bool IsWritable() const;          // the file and its folder may be written
    const char* GetSaveError() const; // why the last Save failed, "" after a good one

private:
    // A POSIX file descriptor, closed when it goes out of use.
    class FileHandle {
    public:
        FileHandle() = default;
        ~FileHandle() { Close(); }
        FileHandle(const FileHandle&) = delete;
        FileHandle& operator=(const FileHandle&) = delete;
        void Reset(int newFd) { Close(); fd = newFd; }
        int Get() const { return fd; }
        int Close();  // close's result, 0 when nothing was open
    private:
        int fd = -1;
    };

    // VoteFileReader.cpp
    void Load();
    bool ReadWholeFile(std::string& text);
    size_t ReadLine(const std::string& text, size_t pos, bool& hasLineEnd);
    void ReadCategories(const std::string& text, std::vector<size_t>& headerStarts);
    void ReadEntries(const std::string& text, const std::vector<size_t>& headerStarts);

    // VoteFileWriter.cpp: the file's bytes; false with errno set when a write failed
    bool WriteSheet(int fd) const;
    size_t SheetSize() const;  // how many bytes WriteSheet writes

    // SafeSave.cpp
    bool Fail(const std::string& reason);
    bool FailWithErrno();
    std::string SaveTarget() const;
    bool SaveInPlace(const std::string& target);

    std::string fileName;
    int categoryCount = 0;
    std::vector<int> entryCounts;
    std::vector<std::string> categoryNames;
    std::vector<std::vector<std::string>> entryNames;
    std::vector<std::vector<int>> scores;
    FileHandle stream;        // open only during one load or one save
    std::string lineBuffer;   // the line being read, without its line end
    bool loaded = false;
    std::string loadError;    // why the file could not be read
    std::string saveError;
};
