// The sheet object: construction (which loads the vote file) and the plain accessors.
// The reader is in VoteFileReader.cpp, the writer in VoteFileWriter.cpp, the save in SafeSave.cpp.
#include "VoteSheet.h"

#include <unistd.h>

VoteSheet::VoteSheet(const char* fileName)
    : fileName(fileName)
{
    Load();
}

// Every container frees itself; nothing is saved here, the caller saves first.
VoteSheet::~VoteSheet() = default;

int VoteSheet::GetCategoryCount() const { return categoryCount; }
int VoteSheet::GetEntryCount(int c) const { return entryCounts[c]; }
const char* VoteSheet::GetCategoryName(int c) const { return categoryNames[c].c_str(); }
const char* VoteSheet::GetEntryName(int c, int e) const { return entryNames[c][e].c_str(); }
int VoteSheet::GetScore(int c, int e) const { return scores[c][e]; }

void VoteSheet::SetScore(int c, int e, int score)
{
    if (score >= 0 && score <= 10)
        scores[c][e] = score;
}

bool VoteSheet::IsLoaded() const { return loaded; }
const char* VoteSheet::GetSaveError() const { return saveError.c_str(); }

int VoteSheet::FileHandle::Close()
{
    if (fd < 0)
        return 0;
    int result = close(fd);
    fd = -1;
    return result;
}
