// The play list and transport over the ballot and the music layer. Start with BuildPlayList,
// then LoadCurrentTrack, which every track change and stop goes through.
#include "PlayList.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "bassmod.h"
#include "Hotspots.h"
#include "VoteFile.h"
#include "VoteFileLock.h"

std::unique_ptr<VoteSheet> voteSheet;
int trackCount = 0;
std::vector<std::string> trackCategoryNames;
int currentTrack = 0;
int currentCategory = 0;
int currentEntry = 0;
int isPlaying = 0;
const char* moduleTitle = nullptr;
int litScore = 0;
std::string ballotNotice;
std::string ballotNoticeLine;
std::string desktopNotice;
std::string desktopNoticeTarget;

static std::unique_ptr<VoteFileLock> voteFileLock;
static bool closeRefused = false;   // a close was kept back for a save failure not yet mended
static bool savedForClose = false;  // the close has saved: the shutdown need not repeat it
static bool lastSaveFailed = false;

static const RECT& ScoreButton(int score) { return hotspotRects[HS_SCORE_0 + score]; }

// The short form goes above the category, where one line of about 39 characters shows.
static void SetNotice(std::string notice, std::string shortForm = "")
{
    std::fprintf(stderr, "vexomir: %s\n", notice.c_str());
    ballotNoticeLine = shortForm.empty() ? notice : std::move(shortForm);
    ballotNotice = std::move(notice);
    desktopNotice.clear();  // the ballot's news comes first
    desktopNoticeTarget.clear();
    RequestRepaint(INFO_RECT);
}

void SetDesktopNotice(std::string notice, std::string target)
{
    std::fprintf(stderr, "vexomir: %s %s\n", notice.c_str(), target.c_str());
    desktopNotice = std::move(notice);
    desktopNoticeTarget = std::move(target);
    RequestRepaint(INFO_RECT);
}

void ClearDesktopNotice()
{
    if (desktopNotice.empty()) return;
    desktopNotice.clear();
    desktopNoticeTarget.clear();
    RequestRepaint(INFO_RECT);
}

static const std::string readOnlyNotice
    = std::string(voteFileName) + " is read-only: votes cannot be saved";

// Why there is nothing to vote on, or why votes would be lost; "" when the ballot is fine.
static std::string BallotProblem()
{
    if (!voteSheet->IsLoaded()) {
        // Anything at the name, even a link leading nowhere or in a loop, is a ballot that
        // cannot be read, not a missing one.
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(voteFileName, error)))
            return std::string("No ") + voteFileName + " in this folder";
        return std::string(voteFileName) + " cannot be read";
    }
    if (trackCount == 0) return std::string(voteFileName) + " lists no entries";
    if (!voteSheet->IsWritable()) return readOnlyNotice;
    return "";
}

void BuildPlayList()
{
    voteSheet = std::make_unique<VoteSheet>(voteFileName);
    trackCount = 0;
    trackCategoryNames.clear();
    ballotNotice.clear();
    ballotNoticeLine.clear();
    ClearDesktopNotice();
    closeRefused = savedForClose = lastSaveFailed = false;
    // Two copies on one ballot would each overwrite the other's votes: the second one offers
    // nothing to vote on and writes nothing.
    if (voteSheet->IsLoaded()) {
        voteFileLock = std::make_unique<VoteFileLock>(voteFileName);
        if (voteFileLock->HeldByAnother()) {
            SetNotice("Vexomir is already running in this folder");
            return;
        }
    }
    for (int c = 0; c < voteSheet->GetCategoryCount(); ++c)
        trackCount += voteSheet->GetEntryCount(c);
    trackCategoryNames.reserve(trackCount);
    for (int c = 0; c < voteSheet->GetCategoryCount(); ++c)
        for (int e = 0; e < voteSheet->GetEntryCount(c); ++e)
            trackCategoryNames.emplace_back(voteSheet->GetCategoryName(c));
    if (std::string problem = BallotProblem(); problem == readOnlyNotice)
        SetNotice(problem, std::string(voteFileName) + " is read-only: votes not saved");
    else if (!problem.empty())
        SetNotice(std::move(problem));
}

void LoadCurrentTrack()
{
    if (trackCount == 0) return;
    int c = 0;
    int r = currentTrack;
    while (r >= voteSheet->GetEntryCount(c)) {
        r -= voteSheet->GetEntryCount(c);
        ++c;
    }
    currentCategory = c;
    currentEntry = r;
    ClearDesktopNotice();
    if (isPlaying == 1) BASSMOD_MusicStop();
    // The one place a module's path is built: <category>/<entry>, from the voting folder.
    std::string modulePath = voteSheet->GetCategoryName(c);
    modulePath += '/';
    modulePath += voteSheet->GetEntryName(c, r);
    BASSMOD_MusicFree();
    BASSMOD_MusicLoad(FALSE, modulePath.c_str(), 0, 0,
        BASSMOD_MUSIC_RAMPS | BASSMOD_MUSIC_LOOP | BASSMOD_MUSIC_POSRESET);
    moduleTitle = BASSMOD_MusicGetName();
    RequestRepaint(INFO_RECT);
    RequestRepaint(ScoreButton(litScore));
    litScore = voteSheet->GetScore(c, r);
    RequestRepaint(ScoreButton(litScore));
    if (isPlaying == 1) StartPlayback();
}

// The play button is lit while isPlaying is 1.
void StartPlayback()
{
    isPlaying = 1;
    BASSMOD_MusicPlay();
    RequestRepaint(hotspotRects[HS_PLAY]);
}

void PreviousTrack()
{
    if (trackCount == 0) return;
    currentTrack = currentTrack == 0 ? trackCount - 1 : currentTrack - 1;
    LoadCurrentTrack();
}

void NextTrack()
{
    if (trackCount == 0) return;
    currentTrack = (currentTrack + 1) % trackCount;
    LoadCurrentTrack();
}

void PlayTrack()
{
    if (trackCount == 0 || isPlaying == 1) return;
    StartPlayback();
}

void StopTrack()
{
    if (trackCount == 0) return;
    isPlaying = 0;
    BASSMOD_MusicStop();
    RequestRepaint(hotspotRects[HS_PLAY]);
    LoadCurrentTrack();
}

void RateCurrentTrack(int score)
{
    if (trackCount == 0) return;
    RequestRepaint(ScoreButton(litScore));
    voteSheet->SetScore(currentCategory, currentEntry, score);
    litScore = score;
    RequestRepaint(ScoreButton(litScore));
}

bool SaveVotes()
{
    if (voteSheet->Save()) {
        lastSaveFailed = false;
        closeRefused = false;
        if (!ballotNotice.empty() && voteSheet->IsWritable()) {
            ballotNotice.clear();
            ballotNoticeLine.clear();
            RequestRepaint(INFO_RECT);
        }
        return true;
    }
    lastSaveFailed = true;
    SetNotice(std::string(voteFileName) + " was not saved: " + voteSheet->GetSaveError(),
        std::string("Not saved: ") + voteSheet->GetSaveError());
    return false;
}

bool SaveBeforeClose()
{
    if (trackCount == 0) return true;
    savedForClose = SaveVotes() || closeRefused;
    closeRefused = !savedForClose;
    return savedForClose;
}

bool SaveAndFreePlayList()
{
    bool saved = trackCount == 0 || (savedForClose ? !lastSaveFailed : SaveVotes());
    FreePlayList();
    return saved;
}

void FreePlayList()
{
    voteSheet.reset();
    voteFileLock.reset();
    trackCategoryNames.clear();
    trackCategoryNames.shrink_to_fit();
    trackCount = 0;
    moduleTitle = nullptr;
}
