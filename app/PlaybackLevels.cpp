// The gains and settings of levels.txt as music attributes. Without the file, or for an entry
// the file does not name, nothing is set and the entry plays as the music layer plays it.
#include "PlaybackLevels.h"

#include "VoteSheet.h"
#include "bassmod.h"

#include <cmath>
#include <string>

void ReadFolderLevels(Levelling& levelling)
{
    std::string error;
    levelling = {};
    levelling.present = ReadLevelsFile(levelsFileName, levelling.folderLevels, error);
}

void ApplyTrackLevels(Levelling& levelling, const VoteSheet& sheet, int category, int entry)
{
    levelling.loadedGain = 0;
    if (!levelling.present) return;
    LevelsSound sound = levelling.folderLevels.SoundFor(
        sheet.GetCategoryName(category), sheet.GetEntryName(category, entry));
    if (sound.separation) BASSMOD_MusicSetAttribute(BASSMOD_ATTRIB_PANSEP, *sound.separation);
    if (sound.interpolation)
        BASSMOD_MusicSetAttribute(
            BASSMOD_ATTRIB_INTERPOLATION, static_cast<int>(*sound.interpolation));
    if (sound.amiga) BASSMOD_MusicSetAttribute(BASSMOD_ATTRIB_AMIGA, *sound.amiga ? 1 : 0);
    if (sound.gainDb) levelling.loadedGain = static_cast<int>(std::lround(*sound.gainDb * 100));
    if (levelling.on && levelling.loadedGain != 0)
        BASSMOD_MusicSetAttribute(BASSMOD_ATTRIB_GAIN, levelling.loadedGain);
}

void ToggleLevelling(Levelling& levelling)
{
    if (!levelling.present) return;
    levelling.on = !levelling.on;
    BASSMOD_MusicSetAttribute(BASSMOD_ATTRIB_GAIN, levelling.on ? levelling.loadedGain : 0);
}
