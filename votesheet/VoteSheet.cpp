// The sheet object: construction (which loads the vote file) and the plain accessors.
// The reader is in VoteFileReader.cpp, the writer in VoteFileWriter.cpp, the save in SafeSave.cpp
// (on fileio/AtomicFile.cpp, which the tools use too).
#include "VoteSheet.h"

#include "VoteFile.h"

// Builds a sheet from a file, from bytes in memory or from plain names, and then serves it by
// index. The per-category vectors run in parallel: the same c, and within it the same e, must mean
// the same category and entry in each of them. The accessors do not check their indexes, so
// callers stay below GetCategoryCount and GetEntryCount. A failed load shows only through
// IsLoaded.
VoteSheet::VoteSheet(const char* path) : fileName(path) { Load(); }

// Touches no file and leaves loaded false; the two factories below fill the sheet themselves.
VoteSheet::VoteSheet(const char* path, Unloaded) : fileName(path) { }

std::unique_ptr<VoteSheet> VoteSheet::FromBytes(const char* fileName, std::string_view bytes)
{
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<VoteSheet> sheet(new VoteSheet(fileName, Unloaded{}));
    sheet->Read(bytes);
    return sheet;
}

std::unique_ptr<VoteSheet> VoteSheet::FromCategories(
    const char* fileName, const std::vector<Category>& categories)
{
    std::unique_ptr<VoteSheet> sheet(new VoteSheet(fileName, Unloaded{}));
    // Save refuses a sheet that is not loaded, so this is what lets a new ballot be written.
    sheet->loaded = true;
    sheet->categoryCount = static_cast<int>(categories.size());
    for (const Category& category : categories) {
        sheet->categoryNames.push_back(category.name);
        sheet->entryCounts.push_back(static_cast<int>(category.entries.size()));
        sheet->entryNames.push_back(category.entries);
        sheet->scores.emplace_back(category.entries.size(), 0);
        // File lines count from 1, so 0 marks a name that came from no file.
        sheet->categoryLines.push_back(0);
        sheet->entryLines.emplace_back(category.entries.size(), 0);
        sheet->entryMarks.emplace_back(category.entries.size(), std::string(noVoteMark));
    }
    return sheet;
}

// Every container frees itself; nothing is saved here, the caller saves first.
VoteSheet::~VoteSheet() = default;

int VoteSheet::GetCategoryCount() const { return categoryCount; }
int VoteSheet::GetEntryCount(int c) const { return entryCounts[c]; }
// The pointer refers to the sheet's own string and must not outlive the sheet.
const char* VoteSheet::GetCategoryName(int c) const { return categoryNames[c].c_str(); }
const char* VoteSheet::GetEntryName(int c, int e) const { return entryNames[c][e].c_str(); }
int VoteSheet::GetScore(int c, int e) const { return scores[c][e]; }

void VoteSheet::SetScore(int c, int e, int score)
{
    // An invalid score leaves the old one standing; 0 takes a vote back.
    if (score >= 0 && score <= 10) scores[c][e] = score;
}

int VoteSheet::GetVoteCount() const
{
    int votes = 0;
    // The comparison adds 1 for each score above 0, so 7, 0 and 10 count as two votes.
    for (const std::vector<int>& category : scores)
        for (int score : category) votes += score > 0;
    return votes;
}

bool VoteSheet::IsLoaded() const { return loaded; }
// The next Save may change this text, so copy it if it is needed longer.
const char* VoteSheet::GetSaveError() const { return saveError.c_str(); }
int VoteSheet::GetCategoryLine(int c) const { return categoryLines[c]; }
int VoteSheet::GetEntryLine(int c, int e) const { return entryLines[c][e]; }
// SetScore does not touch the marks, so this can differ from the current score.
const char* VoteSheet::GetEntryMark(int c, int e) const { return entryMarks[c][e].c_str(); }
bool VoteSheet::HadByteOrderMark() const { return hadByteOrderMark; }
