// The play list: every entry of the ballot in play order, the current track, the transport
// (previous, next, play, stop) and the rating of the current track. Each operation notes what
// it changed on the face; the window takes the notes and repaints. See PlayList.cpp.
#pragma once

#include "BallotSaver.h"
#include "Notices.h"
#include "PlaybackLevels.h"
#include "VoteSheet.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class VoteFileLock;

// What an operation changed on the face, for the window to repaint.
struct PlayListChange {
    bool text = false;        // title, category or the notice shown
    bool playButton = false;  // the play button's light
    int unlitScore = -1;      // the score button lit before, when the lit one changed; else -1
    int litScore = -1;        // the score button lit now, when it changed; else -1
    bool votes = false;       // a score changed: the ballot on disk is behind
    bool time = false;        // the position moved other than by playing on (a seek, a load)
    bool levels = false;      // loudness levelling was turned off or on

    bool Any() const { return text || playButton || litScore >= 0 || votes || time || levels; }
};

struct PlayList {
    PlayList();
    ~PlayList();
    PlayList(const PlayList&) = delete;
    PlayList& operator=(const PlayList&) = delete;

    std::unique_ptr<VoteSheet> voteSheet;
    int trackCount = 0;
    std::vector<std::string> trackCategoryNames;  // one copy of its category's name per track
    // The tracks in play order: playOrder[t] is the ballot's track (its entries counted along
    // the ballot from 0) heard t-th. The ballot's own order, 0, 1, 2, ..., but in a shuffled
    // folder, where each category's entries come in the voter's own order (PlayOrder.h).
    std::vector<int> playOrder;
    bool ownOrder = false;  // the voter's own order: the face says where in the category it is
    int currentTrack = 0;   // in play order
    int currentCategory = 0;
    int currentEntry = 0;
    bool isPlaying = false;             // while the voter wants the current track to sound
    bool isPaused = false;              // silent, keeping the position for the next play
    const char* moduleTitle = nullptr;  // held by the music layer until the next free; may be null
    int litScore = 0;                   // the score whose button was last shown lit
    std::vector<bool> heard;            // by play order: played since the program started
    // The titles of the tracks loaded so far, each with its tracks: two entries of one title
    // show their file names too.
    std::unordered_map<std::string, std::vector<int>> titledTracks;

    // What the voter is told beside the track (Notices.h): what is wrong with the ballot, a
    // save that failed, the desktop that could not open a file, no sound, ...
    Notices notices;

    // Each entry's gain and playback settings from levels.txt (Levelling.cpp).
    Levelling levelling;

    // The saves' bookkeeping (PlayList.cpp); the saver exists while there is a ballot to save.
    std::unique_ptr<VoteFileLock> voteFileLock;
    std::unique_ptr<BallotSaver> saver;
    bool closeRefused = false;   // a close was kept back for a save failure not yet mended
    bool savedForClose = false;  // the close has saved: the shutdown need not repeat it
    bool lastSaveFailed = false;

    // What changed since the window last took it.
    PlayListChange changed;
    PlayListChange TakeChange();
};

// `saveFinished` is called on the saver's thread after each save of the ballot (the window
// posts itself a message there, to take the result with TakeSaveResult). When another running
// copy holds the ballot, `toOtherCopy` is given that copy's process id (0 when unknown) and
// returns whether it took over (brought its window forward); the list is then left empty
// without a word, else it says that another copy runs.
void BuildPlayList(PlayList& list, std::function<void()> saveFinished = {},
    const std::function<bool(unsigned long process)>& toOtherCopy = {});
// The ballot's category and entry of the track heard at `position` in play order (0 to
// trackCount - 1): what a list of the entries in the voter's order walks.
void TrackAddress(const PlayList& list, int position, int& category, int& entry);
void LoadCurrentTrack(PlayList& list);
void StartPlayback(PlayList& list);
void PreviousTrack(PlayList& list);
void NextTrack(PlayList& list);
void PlayTrack(PlayList& list);
void StopTrack(PlayList& list);
void RateCurrentTrack(PlayList& list, int score);
// Turns loudness levelling off or on for the session, for the playing entry at once; nothing
// without a levels.txt.
void ToggleTrackLevels(PlayList& list);

// A score for any entry of the ballot (the current one's lights its button); where a
// category's entries start in play order (each category's are together there, in the ballot's
// order of categories); a move to the track at a position in play order.
void RateEntry(PlayList& list, int category, int entry, int score);
int CategoryStart(const PlayList& list, int category);
void GoToTrack(PlayList& list, int position);

// The music's volume up or down by `steps` of volumeStep percent, within 0..100, said in the
// desktop's notice.
constexpr int volumeStep = 10;
void ChangeVolume(PlayList& list, int steps);
void ClearVolumeNotice(PlayList& list);  // when the notice shown is still the volume's

// Beside the transport of the buttons: pause (position kept; play resumes), play or pause by
// the state, the first and the last track, and the next track in play order (wrapping) that
// has no vote, false when every track has one.
void PauseTrack(PlayList& list);
void PlayOrPauseTrack(PlayList& list);
void FirstTrack(PlayList& list);
void LastTrack(PlayList& list);
bool NextUnratedTrack(PlayList& list);
int RatedTrackCount(const PlayList& list);
// Another track loaded so far has the current track's title.
bool TitleIsShared(const PlayList& list);
// Where the current track is in its category's play order, from 1, and how many it has.
int TrackInCategory(const PlayList& list);
int CategoryTrackCount(const PlayList& list);

// Seeking in the current track: to `seconds` from its start, or by `seconds` from where it
// is, within the track. Nothing without a loaded module.
void SeekTo(PlayList& list, double seconds);
void SeekBy(PlayList& list, double seconds);

// The current track's length once through and where it is, in seconds: both -1 when it did not
// load; a length of 0 is one the module cannot tell. The position keeps within the length.
double TrackLength(const PlayList& list);
double TrackPosition(const PlayList& list);

// Compares the ballot with the category folders: modules it lacks and entries without a file
// are said in a notice (how many, and the first) and in full on stderr. Nothing is changed.
void CheckFolders(PlayList& list);

// Writes the ballot, after any save under way; on failure says so on stderr and in a notice.
bool SaveVotes(PlayList& list);
// Asks the saver for a save of the scores as they are now, and returns at once.
void RequestSave(PlayList& list);
// Takes the result of the saves asked for, when it is in: true then. A failure is noticed
// as SaveVotes' is, and lastSaveFailed says it.
bool TakeSaveResult(PlayList& list);

// The save of a close the voter asked for (the close mark, the window manager's close). False
// when it failed and the voter has not yet seen why: the window then stays. A second close
// within the same failure (no save has worked since) is let through.
bool SaveBeforeClose(PlayList& list);

// The end of the run: saves the ballot (unless there was none to vote on, or the close has
// just saved it), then releases it, the play list and the lock. False when the votes could
// not be saved.
bool SaveAndFreePlayList(PlayList& list);
void FreePlayList(PlayList& list);  // the same without saving
