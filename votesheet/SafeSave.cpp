// Saving without ever destroying the ballot: the sheet goes through the atomic file writer,
// so the vote file is either the old one or the new one, whatever happens during the save.
// Only a vote file that may be written in a folder that may not is rewritten in place.
#include "AtomicFile.h"
#include "VoteSheet.h"

bool VoteSheet::IsWritable() const
{
    std::string ignored;
    return loaded && CanReplaceOrRewriteFile(fileName, ignored);
}

bool VoteSheet::Save()
{
    // A ballot that was never read is not replaced by what little the sheet holds.
    if (!loaded) {
        saveError = loadError;
        return false;
    }
    if (!ReplaceOrRewriteFile(fileName, GetText(), saveError)) return false;
    saveError.clear();
    return true;
}

VoteSheet::Scores VoteSheet::GetScores() const { return scores; }
