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

    // Replaces the file atomically; false (and the file untouched) when that failed.
    bool Save();

    bool IsLoaded() const;            // the file existed and was read
    bool IsWritable() const;          // the file and its folder may be written
    const char* GetSaveError() const; // why the last Save failed, "" after a good one
};
