// The ballot in memory: categories, their entries (module file names) and one score each,
// read from and written back to the vote file. Start with the constructor in VoteSheet.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class VoteSheet {
public:
    explicit VoteSheet(const char* path);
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
    // folder that may not be written, a vote file that may is rewritten in place instead,
    // which is not atomic.
    bool Save();

    // Every entry's score, by category: a copy for a save on another thread, which writes it
    // with GetText(scores), the sheet's names and structure being fixed once it is read.
    using Scores = std::vector<std::vector<int>>;
    Scores GetScores() const;

    bool IsLoaded() const;             // the file existed and was read
    bool IsWritable() const;           // Save may write the file
    const char* GetSaveError() const;  // why the last Save failed, "" after a good one

    // For the organiser's tools: a sheet read from bytes already in memory (a mail attachment),
    // named `fileName` for Save; and a sheet of plain names, every score 0, written by Save.
    struct Category {
        std::string name;
        std::vector<std::string> entries;
    };
    static std::unique_ptr<VoteSheet> FromBytes(const char* fileName, std::string_view bytes);
    static std::unique_ptr<VoteSheet> FromCategories(
        const char* fileName, const std::vector<Category>& categories);

    // Where the reader took each name from (file lines counted from 1), each entry's score mark
    // as it stands in the file (from its last '['), and whether the file began with a UTF-8
    // byte-order mark, which the reader skips.
    int GetCategoryLine(int c) const;
    int GetEntryLine(int c, int e) const;
    const char* GetEntryMark(int c, int e) const;
    bool HadByteOrderMark() const;

    std::string GetText() const;  // the vote file's bytes for the sheet as it is now
    std::string GetText(const Scores& given) const;  // the same with these scores

private:
    // A POSIX file descriptor, closed when it goes out of use.
    class FileHandle {
    public:
        FileHandle() = default;
        ~FileHandle() { Close(); }
        FileHandle(const FileHandle&) = delete;
        FileHandle& operator=(const FileHandle&) = delete;
        void Reset(int newFd)
        {
            Close();
            fd = newFd;
        }
        int Get() const { return fd; }
        int Close();  // close's result, 0 when nothing was open
    private:
        int fd = -1;
    };

    struct Unloaded { };
    VoteSheet(const char* path, Unloaded);

    // VoteFileReader.cpp
    void Load();
    void Read(std::string_view text);
    bool ReadWholeFile(std::string& text);
    size_t ReadLine(std::string_view text, size_t pos, bool& hasLineEnd);
    void ReadCategories(std::string_view text, size_t start, std::vector<size_t>& headerStarts);
    void ReadEntries(std::string_view text, size_t start, const std::vector<size_t>& headerStarts);

    std::string fileName;
    int categoryCount = 0;
    std::vector<int> entryCounts;
    std::vector<std::string> categoryNames;
    std::vector<std::vector<std::string>> entryNames;
    std::vector<std::vector<int>> scores;
    FileHandle stream;       // open only while the file is read
    std::string lineBuffer;  // the line being read, without its line end
    bool loaded = false;
    std::string loadError;  // why the file could not be read
    std::string saveError;
    std::vector<int> categoryLines;
    std::vector<std::vector<int>> entryLines;
    std::vector<std::vector<std::string>> entryMarks;
    bool hadByteOrderMark = false;
};
