// Levelling: each entry's gain and the organiser's playback settings, read from the voting
// folder's levels.txt with the play list and given to the music layer at every load. The voter
// may turn levelling off and on for the session; the playback settings stay either way.
#pragma once

#include "LevelsFile.h"

class VoteSheet;

struct Levelling {
    Levels folderLevels;
    bool present = false;  // levels.txt was read: the face says whether levelling is on
    bool on = true;
    int loadedGain = 0;  // the loaded module's gain, in hundredths of a decibel
};

void ReadFolderLevels(Levelling& levelling);  // from the working folder
// Right after the entry's module is loaded.
void ApplyTrackLevels(Levelling& levelling, const VoteSheet& sheet, int category, int entry);
void ToggleLevelling(Levelling& levelling);  // for the loaded module too, at once
