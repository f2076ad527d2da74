// The play list: every entry of the ballot in play order, the current track, the transport
// (previous, next, play, stop) and the rating of the current track. See PlayList.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "VoteSheet.h"

extern std::unique_ptr<VoteSheet> voteSheet;
extern int trackCount;
extern std::vector<std::string> trackCategoryNames;  // one copy of its category's name per track
extern int currentTrack;
extern int currentCategory;
extern int currentEntry;
extern int isPlaying;            // 1 while the voter wants the current track to sound
extern const char* moduleTitle;  // held by the music layer until the next free; may be null
extern int litScore;             // the score whose button was last shown lit

// Shown in the information area instead of the title when the ballot is missing, empty,
// read-only or could not be saved; empty when all is well.
extern std::string ballotNotice;

void BuildPlayList();
void LoadCurrentTrack();
void StartPlayback();
void PreviousTrack();
void NextTrack();
void PlayTrack();
void StopTrack();
void RateCurrentTrack(int score);

// Writes the ballot; on failure says so on stderr and in the information area.
bool SaveVotes();

// The end of the run: saves the ballot (unless there was none to vote on), then releases it
// and the play list. False when the votes could not be saved.
bool SaveAndFreePlayList();
void FreePlayList();  // the same without saving
