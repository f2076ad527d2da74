// The gains and settings of levels.txt as music attributes. Without the file, or for an entry
// the file does not name, nothing is set and the entry plays as the music layer plays it.
#include "Levelling.h"

#include <cmath>

#include "Hotspots.h"
#include "LevelsFile.h"
#include "PlayList.h"
#include "bassmod.h"

bool levelsPresent = false;
bool levellingOn = true;

static Levels folderLevels;
static int loadedGain = 0;  // the loaded module's gain in hundredths of a decibel

void ReadFolderLevels()
{
    std::string error;
    folderLevels = {};
    levelsPresent = ReadLevelsFile(levelsFileName, folderLevels, error);
    levellingOn = true;
    loadedGain = 0;
}

void ApplyTrackLevels(int category, int entry)
{
    loadedGain = 0;
    if (!levelsPresent || !BASSMOD_MusicGetName()) return;
    LevelsSound sound = folderLevels.SoundFor(
        voteSheet->GetCategoryName(category), voteSheet->GetEntryName(category, entry));
    if (sound.separation) BASSMOD_MusicSetAttribute(BASSMOD_ATTRIB_PANSEP, *sound.separation);
    if (sound.interpolation)
        BASSMOD_MusicSetAttribute(
            BASSMOD_ATTRIB_INTERPOLATION, static_cast<int>(*sound.interpolation));
    if (sound.amiga) BASSMOD_MusicSetAttribute(BASSMOD_ATTRIB_AMIGA, *sound.amiga ? 1 : 0);
    if (sound.gainDb) loadedGain = static_cast<int>(std::lround(*sound.gainDb * 100));
    if (levellingOn && loadedGain != 0) BASSMOD_MusicSetAttribute(BASSMOD_ATTRIB_GAIN, loadedGain);
}

void ToggleLevelling()
{
    if (!levelsPresent) return;
    levellingOn = !levellingOn;
    BASSMOD_MusicSetAttribute(BASSMOD_ATTRIB_GAIN, levellingOn ? loadedGain : 0);
}
