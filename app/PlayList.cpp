// The play list and transport over the ballot and the music layer. Start with BuildPlayList,
// then LoadCurrentTrack, which every track change and stop goes through.
#include "PlayList.h"

#include "PlayOrder.h"
#include "VoteFile.h"
#include "VoteFileLock.h"
#include "VotingFolder.h"
#include "bassmod.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

PlayList::PlayList() = default;
PlayList::~PlayList() = default;

PlayListChange PlayList::TakeChange()
{
    PlayListChange taken = changed;
    changed = {};
    return taken;
}

// The score button lit on the face becomes the one of `score`.
static void LightScore(PlayList& list, int score)
{
    if (list.changed.litScore < 0) list.changed.unlitScore = list.litScore;
    list.litScore = score;
    list.changed.litScore = score;
}

// The short form goes above the category, where one line of about 39 characters shows.
static void SetNotice(PlayList& list, std::string notice, std::string shortForm = "")
{
    std::fprintf(stderr, "vexomir: %s\n", notice.c_str());
    list.ballotNoticeLine = shortForm.empty() ? notice : std::move(shortForm);
    list.ballotNotice = std::move(notice);
    list.desktopNotice.clear();  // the ballot's news comes first
    list.desktopNoticeTarget.clear();
    list.changed.text = true;
}

void SetDesktopNotice(PlayList& list, std::string notice, std::string target)
{
    std::fprintf(stderr, "vexomir: %s %s\n", notice.c_str(), target.c_str());
    ShowDesktopNotice(list, std::move(notice), std::move(target));
}

void ShowDesktopNotice(PlayList& list, std::string notice, std::string target)
{
    list.desktopNotice = std::move(notice);
    list.desktopNoticeTarget = std::move(target);
    list.changed.text = true;
}

void ClearDesktopNotice(PlayList& list)
{
    if (list.desktopNotice.empty()) return;
    list.desktopNotice.clear();
    list.desktopNoticeTarget.clear();
    list.changed.text = true;
}

static const std::string readOnlyNotice
    = std::string(voteFileName) + " is read-only: votes cannot be saved";

// Why there is nothing to vote on, or why votes would be lost; "" when the ballot is fine.
static std::string BallotProblem(const PlayList& list)
{
    if (!list.voteSheet->IsLoaded()) {
        // Anything at the name, even a link leading nowhere or in a loop, is a ballot that
        // cannot be read, not a missing one.
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(voteFileName, error)))
            return MissingBallotNotice();
        return std::string(voteFileName) + " cannot be read";
    }
    if (list.trackCount == 0) return std::string(voteFileName) + " lists no entries";
    if (!list.voteSheet->IsWritable()) return readOnlyNotice;
    return "";
}

void BuildPlayList(PlayList& list)
{
    list.voteSheet = std::make_unique<VoteSheet>(voteFileName);
    list.trackCount = 0;
    list.trackCategoryNames.clear();
    list.playOrder.clear();
    list.ownOrder = false;
    list.ballotNotice.clear();
    list.ballotNoticeLine.clear();
    ClearDesktopNotice(list);
    list.closeRefused = list.savedForClose = list.lastSaveFailed = false;
    VoteSheet& sheet = *list.voteSheet;
    // Two copies on one ballot would each overwrite the other's votes: the second one offers
    // nothing to vote on and writes nothing.
    if (sheet.IsLoaded()) {
        list.voteFileLock = std::make_unique<VoteFileLock>(voteFileName);
        if (list.voteFileLock->HeldByAnother()) {
            SetNotice(list, "Vexomir is already running in this folder");
            return;
        }
    }
    for (int c = 0; c < sheet.GetCategoryCount(); ++c) list.trackCount += sheet.GetEntryCount(c);
    list.trackCategoryNames.reserve(list.trackCount);
    list.heard.assign(static_cast<std::size_t>(list.trackCount), false);
    for (int c = 0; c < sheet.GetCategoryCount(); ++c)
        for (int e = 0; e < sheet.GetEntryCount(c); ++e)
            list.trackCategoryNames.emplace_back(sheet.GetCategoryName(c));
    ReadFolderLevels(list.levelling);
    ArrangedOrder order;
    if (list.trackCount > 0) order = ArrangePlayOrder(sheet);
    list.playOrder = std::move(order.tracks);
    list.ownOrder = order.own;
    if (std::string problem = BallotProblem(list); problem == readOnlyNotice)
        SetNotice(list, problem, std::string(voteFileName) + " is read-only: votes not saved");
    else if (!problem.empty())
        SetNotice(list, std::move(problem));
    else if (!order.notice.empty())
        SetNotice(list, std::move(order.notice), std::move(order.noticeLine));
}

void TrackAddress(const PlayList& list, int position, int& category, int& entry)
{
    const VoteSheet& sheet = *list.voteSheet;
    category = 0;
    entry = list.playOrder[static_cast<size_t>(position)];
    while (entry >= sheet.GetEntryCount(category)) {
        entry -= sheet.GetEntryCount(category);
        ++category;
    }
}

void LoadCurrentTrack(PlayList& list)
{
    if (list.trackCount == 0) return;
    const VoteSheet& sheet = *list.voteSheet;
    int c, r;
    TrackAddress(list, list.currentTrack, c, r);
    list.currentCategory = c;
    list.currentEntry = r;
    ClearDesktopNotice(list);
    if (list.isPlaying) BASSMOD_MusicStop();
    // The one place a module's path is built: <category>/<entry>, from the voting folder.
    std::string modulePath = sheet.GetCategoryName(c);
    modulePath += '/';
    modulePath += sheet.GetEntryName(c, r);
    BASSMOD_MusicFree();
    BASSMOD_MusicLoad(0 /* from a file */, modulePath.c_str(), 0, 0,
        BASSMOD_MUSIC_RAMPS | BASSMOD_MUSIC_LOOP | BASSMOD_MUSIC_POSRESET);
    list.moduleTitle = BASSMOD_MusicGetName();
    list.isPaused = false;  // a track loaded afresh starts from its beginning
    ApplyTrackLevels(list.levelling, sheet, c, r);
    list.changed.text = true;
    list.changed.time = true;
    LightScore(list, sheet.GetScore(c, r));
    if (list.isPlaying) StartPlayback(list);
}

// The play button is lit while isPlaying.
void StartPlayback(PlayList& list)
{
    list.isPlaying = true;
    list.isPaused = false;
    BASSMOD_MusicPlay();
    list.changed.playButton = true;
    list.heard[static_cast<std::size_t>(list.currentTrack)] = true;
}

void PreviousTrack(PlayList& list)
{
    if (list.trackCount == 0) return;
    list.currentTrack = list.currentTrack == 0 ? list.trackCount - 1 : list.currentTrack - 1;
    LoadCurrentTrack(list);
}

void NextTrack(PlayList& list)
{
    if (list.trackCount == 0) return;
    list.currentTrack = (list.currentTrack + 1) % list.trackCount;
    LoadCurrentTrack(list);
}

void PlayTrack(PlayList& list)
{
    if (list.trackCount == 0 || list.isPlaying) return;
    StartPlayback(list);
}

void StopTrack(PlayList& list)
{
    if (list.trackCount == 0) return;
    list.isPlaying = false;
    BASSMOD_MusicStop();
    list.changed.playButton = true;
    LoadCurrentTrack(list);
}

void ToggleTrackLevels(PlayList& list)
{
    if (list.trackCount == 0 || !list.levelling.present) return;
    ToggleLevelling(list.levelling);
    list.changed.levels = true;
}

void RateCurrentTrack(PlayList& list, int score)
{
    if (list.trackCount == 0) return;
    VoteSheet& sheet = *list.voteSheet;
    if (sheet.GetScore(list.currentCategory, list.currentEntry) != score) list.changed.votes = true;
    sheet.SetScore(list.currentCategory, list.currentEntry, score);
    LightScore(list, score);
}

void RateEntry(PlayList& list, int category, int entry, int score)
{
    if (list.trackCount == 0) return;
    if (category == list.currentCategory && entry == list.currentEntry) {
        RateCurrentTrack(list, score);
        return;
    }
    VoteSheet& sheet = *list.voteSheet;
    if (score < 0 || score > 10 || sheet.GetScore(category, entry) == score) return;
    sheet.SetScore(category, entry, score);
    list.changed.votes = true;
}

int CategoryStart(const PlayList& list, int category)
{
    int position = 0;
    for (int c = 0; c < category; ++c) position += list.voteSheet->GetEntryCount(c);
    return position;
}

void GoToTrack(PlayList& list, int position)
{
    if (position < 0 || position >= list.trackCount || position == list.currentTrack) return;
    list.currentTrack = position;
    LoadCurrentTrack(list);
}

static const std::string volumeNotice = "Volume ";

void ChangeVolume(PlayList& list, int steps)
{
    const int volume
        = std::clamp(static_cast<int>(BASSMOD_GetVolume()) + steps * volumeStep, 0, 100);
    BASSMOD_SetVolume(static_cast<unsigned>(volume));
    ShowDesktopNotice(list, volumeNotice + std::to_string(volume) + "%",
        volume == 0 ? "+ turns it up again" : "");
}

void ClearVolumeNotice(PlayList& list)
{
    if (list.desktopNotice.starts_with(volumeNotice)) ClearDesktopNotice(list);
}

void PauseTrack(PlayList& list)
{
    if (list.trackCount == 0 || !list.isPlaying) return;
    BASSMOD_MusicPause();
    list.isPlaying = false;
    list.isPaused = true;
    list.changed.playButton = true;
}

void PlayOrPauseTrack(PlayList& list)
{
    if (list.isPlaying)
        PauseTrack(list);
    else
        PlayTrack(list);
}

void FirstTrack(PlayList& list)
{
    if (list.trackCount == 0) return;
    list.currentTrack = 0;
    LoadCurrentTrack(list);
}

void LastTrack(PlayList& list)
{
    if (list.trackCount == 0) return;
    list.currentTrack = list.trackCount - 1;
    LoadCurrentTrack(list);
}

// Each track's score, in play order.
template <typename Visit> static void ForEachScore(const PlayList& list, Visit visit)
{
    for (int t = 0; t < list.trackCount; ++t) {
        int c, e;
        TrackAddress(list, t, c, e);
        visit(t, list.voteSheet->GetScore(c, e));
    }
}

bool NextUnratedTrack(PlayList& list)
{
    if (list.trackCount == 0) return false;
    int after = -1, before = -1;  // the first unrated track after the current one, and before
    ForEachScore(list, [&](int track, int score) {
        if (score != 0) return;
        if (track > list.currentTrack && after < 0) after = track;
        if (track <= list.currentTrack && before < 0) before = track;
    });
    const int next = after >= 0 ? after : before;
    if (next < 0) return false;
    if (next == list.currentTrack) return true;  // the one left is this one: it goes on
    list.currentTrack = next;
    LoadCurrentTrack(list);
    return true;
}

int RatedTrackCount(const PlayList& list)
{
    if (list.trackCount == 0) return 0;
    int rated = 0;
    ForEachScore(list, [&](int, int score) { rated += score != 0; });
    return rated;
}

// Categories keep the ballot's order, so a category's tracks follow one another.
int TrackInCategory(const PlayList& list)
{
    int before = 0;
    for (int c = 0; c < list.currentCategory; ++c) before += list.voteSheet->GetEntryCount(c);
    return list.currentTrack - before + 1;
}

int CategoryTrackCount(const PlayList& list)
{
    return list.voteSheet->GetEntryCount(list.currentCategory);
}

void SeekTo(PlayList& list, double seconds)
{
    if (list.trackCount == 0 || !list.moduleTitle) return;
    BASSMOD_MusicSetPositionSeconds(seconds);
    list.changed.time = true;
}

void SeekBy(PlayList& list, double seconds)
{
    if (list.trackCount == 0 || !list.moduleTitle) return;
    SeekTo(list, BASSMOD_MusicGetPositionSeconds() + seconds);
}

bool SaveVotes(PlayList& list)
{
    VoteSheet& sheet = *list.voteSheet;
    if (sheet.Save()) {
        list.lastSaveFailed = false;
        list.closeRefused = false;
        if (!list.ballotNotice.empty() && sheet.IsWritable()) {
            list.ballotNotice.clear();
            list.ballotNoticeLine.clear();
            list.changed.text = true;
        }
        return true;
    }
    list.lastSaveFailed = true;
    SetNotice(list, std::string(voteFileName) + " was not saved: " + sheet.GetSaveError(),
        std::string("Not saved: ") + sheet.GetSaveError());
    return false;
}

bool SaveBeforeClose(PlayList& list)
{
    if (list.trackCount == 0) return true;
    list.savedForClose = SaveVotes(list) || list.closeRefused;
    list.closeRefused = !list.savedForClose;
    return list.savedForClose;
}

bool SaveAndFreePlayList(PlayList& list)
{
    bool saved
        = list.trackCount == 0 || (list.savedForClose ? !list.lastSaveFailed : SaveVotes(list));
    FreePlayList(list);
    return saved;
}

void FreePlayList(PlayList& list)
{
    list.voteSheet.reset();
    list.voteFileLock.reset();
    list.trackCategoryNames.clear();
    list.trackCategoryNames.shrink_to_fit();
    list.playOrder.clear();
    list.ownOrder = false;
    list.trackCount = 0;
    list.moduleTitle = nullptr;
}

double TrackLength(const PlayList& list)
{
    if (list.trackCount == 0 || !list.moduleTitle) return -1;
    return BASSMOD_MusicGetLengthSeconds();
}

double TrackPosition(const PlayList& list)
{
    if (list.trackCount == 0 || !list.moduleTitle) return -1;
    const double length = BASSMOD_MusicGetLengthSeconds();
    const double position = BASSMOD_MusicGetPositionSeconds();
    if (position < 0) return 0;
    return length > 0 && position > length ? length : position;
}
