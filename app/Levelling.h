// Levelling: each entry's gain and the organiser's playback settings, read from the voting
// folder's levels.txt at start-up and given to the music layer at every load. The voter may
// turn levelling off and on for the session; the playback settings stay either way.
#pragma once

extern bool levelsPresent;  // levels.txt was read: the face says whether levelling is on
extern bool levellingOn;

void ReadFolderLevels();                         // with the play list, from the working folder
void ApplyTrackLevels(int category, int entry);  // right after the entry's module is loaded
void ToggleLevelling();                          // for the loaded module too, at once
