// The play list and transport over the ballot and the music layer. Start with BuildPlayList,
// then LoadCurrentTrack, which every track change and stop goes through.
#include "PlayList.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "bassmod.h"
#include "Hotspots.h"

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

static const char voteFileName[] = "vote.txt";

static const RECT& ScoreButton(int score)
{
    return hotspotRects[HS_SCORE_0 + score];
}

static void SetNotice(std::string notice)
{
    std::fprintf(stderr, "vexomir: %s\n", notice.c_str());
    ballotNotice = std::move(notice);
    RequestRepaint(INFO_RECT);
}

// Why there is nothing to vote on, or why votes would be lost; "" when the ballot is fine.
static std::string BallotProblem()
{
    if (!voteSheet->IsLoaded()) {
        std::error_code error;
        if (!std::filesystem::exists(voteFileName, error))
            return "No vote.txt in this folder";
        return "vote.txt cannot be read";
    }
    if (trackCount == 0)
        return "vote.txt lists no entries";
    if (!voteSheet->IsWritable())
        return "vote.txt is read-only: votes cannot be saved";
    return "";
}

void BuildPlayList()
{
    voteSheet = std::make_unique<VoteSheet>(voteFileName);
    trackCount = 0;
    for (int c = 0; c < voteSheet->GetCategoryCount(); ++c)
        trackCount += voteSheet->GetEntryCount(c);
    trackCategoryNames.clear();
    trackCategoryNames.reserve(trackCount);
    for (int c = 0; c < voteSheet->GetCategoryCount(); ++c)
        for (int e = 0; e < voteSheet->GetEntryCount(c); ++e)
            trackCategoryNames.emplace_back(voteSheet->GetCategoryName(c));
    ballotNotice.clear();
    if (std::string problem = BallotProblem(); !problem.empty())
        SetNotice(std::move(problem));
}

void LoadCurrentTrack()
{
    if (trackCount == 0)
        return;
    int c = 0;
    int r = currentTrack;
    while (r >= voteSheet->GetEntryCount(c)) {
        r -= voteSheet->GetEntryCount(c);
        ++c;
    }
    currentCategory = c;
    currentEntry = r;
    if (isPlaying == 1)
        BASSMOD_MusicStop();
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
    if (isPlaying == 1)
        StartPlayback();
}

void StartPlayback()
{
    isPlaying = 1;
    BASSMOD_MusicPlay();
}

void PreviousTrack()
{
    if (trackCount == 0)
        return;
    currentTrack = currentTrack == 0 ? trackCount - 1 : currentTrack - 1;
    LoadCurrentTrack();
}

void NextTrack()
{
    if (trackCount == 0)
        return;
    currentTrack = (currentTrack + 1) % trackCount;
    LoadCurrentTrack();
}

void PlayTrack()
{
    if (trackCount == 0 || isPlaying == 1)
        return;
    StartPlayback();
}

void StopTrack()
{
    if (trackCount == 0)
        return;
    isPlaying = 0;
    BASSMOD_MusicStop();
    LoadCurrentTrack();
}

void RateCurrentTrack(int score)
{
    if (trackCount == 0)
        return;
    RequestRepaint(ScoreButton(litScore));
    voteSheet->SetScore(currentCategory, currentEntry, score);
    litScore = score;
    RequestRepaint(ScoreButton(litScore));
}

bool SaveVotes()
{
    if (voteSheet->Save()) {
        if (!ballotNotice.empty() && voteSheet->IsWritable()) {
            ballotNotice.clear();
            RequestRepaint(INFO_RECT);
        }
        return true;
    }
    SetNotice(std::string(voteFileName) + " was not saved: " + voteSheet->GetSaveError());
    return false;
}

bool SaveAndFreePlayList()
{
    bool saved = trackCount == 0 || SaveVotes();
    FreePlayList();
    return saved;
}

void FreePlayList()
{
    voteSheet.reset();
    trackCategoryNames.clear();
    trackCategoryNames.shrink_to_fit();
    trackCount = 0;
    moduleTitle = nullptr;
}
