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

// What is wrong with the ballot: missing, empty, unreadable, held by another running copy,
// read-only, or not saved. Shown alone when there is nothing to vote on, else on the first
// line above the category, in its short form; empty when all is well.
extern std::string ballotNotice;
extern std::string ballotNoticeLine;

// The desktop could not open the ballot or start the mail: what failed, and the file's path or
// the address, for the voter to do it by hand. Shown on the two lines until the track changes,
// a hand-over works or the ballot has news; both empty when there is none.
extern std::string desktopNotice;
extern std::string desktopNoticeTarget;
void SetDesktopNotice(std::string notice, std::string target);
void ClearDesktopNotice();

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

// The save of a close the voter asked for (the close mark, the window manager's close). False
// when it failed and the voter has not yet seen why: the window then stays. A second close
// within the same failure (no save has worked since) is let through.
bool SaveBeforeClose();

// The end of the run: saves the ballot (unless there was none to vote on, or the close has
// just saved it), then releases it, the play list and the lock. False when the votes could
// not be saved.
bool SaveAndFreePlayList();
void FreePlayList();  // the same without saving
