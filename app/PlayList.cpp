// The play list and transport over the ballot and the music layer. Start with BuildPlayList,
// then LoadCurrentTrack, which every track change and stop goes through.
#include "PlayList.h"

#include "FolderCheck.h"
#include "PlayOrder.h"
#include "VoteFile.h"
#include "VoteFileLock.h"
#include "VotingFolder.h"
#include "bassmod.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

// Both are defined here because PlayList.h only forward-declares VoteFileLock, and the unique_ptr
// that holds one needs the complete type to destroy it.
PlayList::PlayList() = default;
PlayList::~PlayList() = default;

// Hands over what has gathered since the last take and starts afresh, so that no change is
// reported twice.
PlayListChange PlayList::TakeChange()
{
    PlayListChange taken = changed;
    changed = {};
    return taken;
}

// The score button lit on the face becomes the one of `score`.
static void LightScore(PlayList& list, int score)
{
    // Several changes between two takes keep the first unlit button: with 3 lit, scores of 5 and
    // then 7 leave unlitScore at 3 and litScore at 7. A negative litScore means that none is noted
    // yet.
    if (list.changed.litScore < 0) list.changed.unlitScore = list.litScore;
    list.litScore = score;
    list.changed.litScore = score;
}

// NoticeSaveResult compares a shown notice with this very text to withdraw it once a save works,
// so both places must use the one string.
static const std::string readOnlyNotice
    = std::string(voteFileName) + " is read-only: votes cannot be saved";

// Why there is nothing to vote on, or why votes would be lost; "" when the ballot is fine.
static std::string BallotProblem(const PlayList& list)
{
    // The tests go from the gravest problem down, and only the first is told: the count and the
    // write access mean something only for a sheet that loaded.
    if (!list.voteSheet->IsLoaded()) {
        // Anything at the name, even a link leading nowhere or in a loop, is a ballot that
        // cannot be read, not a missing one.
        std::error_code error;
        // symlink_status looks at the link itself instead of following it, and the error_code
        // overload reports a failed look-up without throwing.
        if (!std::filesystem::exists(std::filesystem::symlink_status(voteFileName, error)))
            return MissingBallotNotice();
        return std::string(voteFileName) + " cannot be read";
    }
    if (list.trackCount == 0) return std::string(voteFileName) + " lists no entries";
    if (!list.voteSheet->IsWritable()) return readOnlyNotice;
    return "";
}

void BuildPlayList(PlayList& list, std::function<void()> saveFinished,
    const std::function<bool(unsigned long process)>& toOtherCopy)
{
    // The saver was built on the sheet that the next line replaces, so it has to go first.
    list.saver.reset();
    list.voteSheet = std::make_unique<VoteSheet>(voteFileName);
    list.trackCount = 0;
    list.trackCategoryNames.clear();
    list.titledTracks.clear();
    list.notices.clear();
    list.changed.text = true;
    list.playOrder.clear();
    list.ownOrder = false;
    list.closeRefused = list.savedForClose = list.lastSaveFailed = false;
    VoteSheet& sheet = *list.voteSheet;
    // Two copies on one ballot would each overwrite the other's votes: the second one offers
    // nothing to vote on and writes nothing.
    if (sheet.IsLoaded()) {
        list.voteFileLock = std::make_unique<VoteFileLock>(voteFileName);
        if (list.voteFileLock->HeldByAnother()) {
            if (!toOtherCopy || !toOtherCopy(list.voteFileLock->HolderProcess()))
                PostNotice(list, NoticeKind::Ballot, "Vexomir is already running in this folder");
            // The list stays at no tracks and no saver here, so the transport does nothing and
            // SaveVotes returns false without writing.
            return;
        }
    }
    for (int c = 0; c < sheet.GetCategoryCount(); ++c) list.trackCount += sheet.GetEntryCount(c);
    list.trackCategoryNames.reserve(list.trackCount);
    // Indexed by place in play order, like currentTrack, not by place in the ballot.
    list.heard.assign(static_cast<std::size_t>(list.trackCount), false);
    // Filled in ballot order yet read by play position. That agrees because a play order keeps
    // each category's tracks together: with categories of 3 and 2 entries, positions 0 to 2 are
    // the first category's and 3 to 4 the second's, however the entries are shuffled within them.
    for (int c = 0; c < sheet.GetCategoryCount(); ++c)
        for (int e = 0; e < sheet.GetEntryCount(c); ++e)
            list.trackCategoryNames.emplace_back(sheet.GetCategoryName(c));
    ReadFolderLevels(list.levelling);
    ArrangedOrder order;
    if (list.trackCount > 0) order = ArrangePlayOrder(sheet);
    list.playOrder = std::move(order.tracks);
    list.ownOrder = order.own;
    // A problem with the ballot takes precedence: the play order's own notice is posted only when
    // there is none.
    if (std::string problem = BallotProblem(list); !problem.empty())
        PostNotice(list, NoticeKind::Ballot, std::move(problem));
    else if (!order.notice.empty())
        PostNotice(list, NoticeKind::Order, std::move(order.notice));
    if (list.trackCount > 0)
        list.saver = std::make_unique<BallotSaver>(sheet, voteFileName, std::move(saveFinished));
}

void TrackAddress(const PlayList& list, int position, int& category, int& entry)
{
    const VoteSheet& sheet = *list.voteSheet;
    category = 0;
    entry = list.playOrder[static_cast<size_t>(position)];
    // Takes off whole categories until the rest falls inside one. With categories of 3 and 2
    // entries, ballot track 4 becomes 4 - 3 = 1, which is entry 1 of category 1. An empty category
    // is stepped over, as 0 >= 0 holds. Nothing stops the walk at the last category, so the
    // position must be a valid one.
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
    ClearTrackNotices(list);
    // isPlaying stays set through the stop, and the end of this function reads it to start the new
    // track. So playing carries on across a track change, while a stopped or paused list stays
    // silent.
    if (list.isPlaying) BASSMOD_MusicStop();
    // The one place a module's path is built: <category>/<entry>, from the voting folder.
    std::string modulePath = sheet.GetCategoryName(c);
    modulePath += '/';
    modulePath += sheet.GetEntryName(c, r);
    // The old moduleTitle is no longer valid from here on; it is replaced just after the load.
    BASSMOD_MusicFree();
    BASSMOD_MusicLoad(0 /* from a file */, modulePath.c_str(), 0, 0,
        BASSMOD_MUSIC_RAMPS | BASSMOD_MUSIC_LOOP | BASSMOD_MUSIC_POSRESET);
    // A null title marks a track that did not load: the seeks then do nothing, and TrackLength and
    // TrackPosition return -1.
    list.moduleTitle = BASSMOD_MusicGetName();
    // Empty titles are not recorded, so two untitled modules never count as sharing one.
    if (list.moduleTitle && *list.moduleTitle) {
        std::vector<int>& tracks = list.titledTracks[list.moduleTitle];
        // A track is entered once however often it is loaded; a second entry would make
        // TitleIsShared report a track as sharing its title with itself.
        if (std::find(tracks.begin(), tracks.end(), list.currentTrack) == tracks.end())
            tracks.push_back(list.currentTrack);
    }
    list.isPaused = false;  // a track loaded afresh starts from its beginning
    ApplyTrackLevels(list.levelling, sheet, c, r);
    list.changed.text = true;
    list.changed.time = true;
    LightScore(list, sheet.GetScore(c, r));
    if (list.isPlaying) StartPlayback(list);
}

// The play button is lit while isPlaying. Without a sound output the window says so at each
// play, as a double-clicked program has no stderr to read.
void StartPlayback(PlayList& list)
{
    list.isPlaying = true;
    list.isPaused = false;
    BASSMOD_MusicPlay();
    list.changed.playButton = true;
    if (const char* error = BASSMOD_GetOutputError())
        PostNotice(list, NoticeKind::Sound, std::string("No sound output: ") + error);
    list.heard[static_cast<std::size_t>(list.currentTrack)] = true;
}

void PreviousTrack(PlayList& list)
{
    if (list.trackCount == 0) return;
    // Wraps around at the start: with 5 tracks, the one before track 0 is track 4.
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
    // A paused track has isPlaying false, so it passes this test and goes on through
    // StartPlayback.
    if (list.trackCount == 0 || list.isPlaying) return;
    StartPlayback(list);
}

void StopTrack(PlayList& list)
{
    if (list.trackCount == 0) return;
    // Cleared before the reload below, which would otherwise start the track again. The reload is
    // what takes a stopped track back to its beginning and ends a pause.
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
    // Compared before the new score is stored, as afterwards the old one is gone. Giving the same
    // score again leaves votes unset.
    if (sheet.GetScore(list.currentCategory, list.currentEntry) != score) list.changed.votes = true;
    sheet.SetScore(list.currentCategory, list.currentEntry, score);
    LightScore(list, score);
}

void RateEntry(PlayList& list, int category, int entry, int score)
{
    if (list.trackCount == 0) return;
    // The current entry takes the other path so that its lit score button changes too.
    if (category == list.currentCategory && entry == list.currentEntry) {
        RateCurrentTrack(list, score);
        return;
    }
    VoteSheet& sheet = *list.voteSheet;
    // A score outside 0 to 10, or the one the entry already has, changes nothing and notes no
    // change.
    if (score < 0 || score > 10 || sheet.GetScore(category, entry) == score) return;
    sheet.SetScore(category, entry, score);
    list.changed.votes = true;
}

// Sums the entries of the categories before this one: with 3, 2 and 4 entries, category 2 starts
// at position 5. This holds in the voter's own order too, since shuffling stays within a category.
int CategoryStart(const PlayList& list, int category)
{
    int position = 0;
    for (int c = 0; c < category; ++c) position += list.voteSheet->GetEntryCount(c);
    return position;
}

void GoToTrack(PlayList& list, int position)
{
    // Going to the track already current must not reload it, as that would send it back to its
    // beginning.
    if (position < 0 || position >= list.trackCount || position == list.currentTrack) return;
    list.currentTrack = position;
    LoadCurrentTrack(list);
}

static const std::string volumeNotice = "Volume ";

void ChangeVolume(PlayList& list, int steps)
{
    // The volume is made signed before the sum, so that a step down can pass below 0 and be
    // clamped: 5 with one step down gives -5, then 0, where an unsigned value would wrap to a huge
    // one.
    const int volume
        = std::clamp(static_cast<int>(BASSMOD_GetVolume()) + steps * volumeStep, 0, 100);
    BASSMOD_SetVolume(static_cast<unsigned>(volume));
    PostNotice(list, NoticeKind::Volume, volumeNotice + std::to_string(volume) + "%",
        volume == 0 ? "+ turns it up again" : "");
}

void ClearVolumeNotice(PlayList& list) { ClearNotice(list, NoticeKind::Volume); }

void PauseTrack(PlayList& list)
{
    if (list.trackCount == 0 || !list.isPlaying) return;
    // Pausing does not go through LoadCurrentTrack, whose reload would lose the position.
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

// Unlike GoToTrack, this reloads even when the first track is already the current one, so it then
// starts over.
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
        // A score of 0 stands for no vote.
        if (score != 0) return;
        if (track > list.currentTrack && after < 0) after = track;
        // The current track counts among those before, so it is found last of all after a full
        // turn. With 5 tracks, the current one 2, and 0 and 2 unrated, nothing comes after, and
        // the move goes to 0.
        if (track <= list.currentTrack && before < 0) before = track;
    });
    const int next = after >= 0 ? after : before;
    if (next < 0) return false;
    if (next == list.currentTrack) return true;  // the one left is this one: it goes on
    list.currentTrack = next;
    LoadCurrentTrack(list);
    return true;
}

bool TitleIsShared(const PlayList& list)
{
    if (list.trackCount == 0 || !list.moduleTitle) return false;
    const auto found = list.titledTracks.find(list.moduleTitle);
    // Each track is listed once under its title, so more than one means a different track.
    return found != list.titledTracks.end() && found->second.size() > 1;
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
    // With categories of 3 and 2 entries, current track 4 has 3 before it and is number 4 - 3 + 1
    // = 2 in its category.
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
    // SeekTo notes the change of time, so it is not noted here.
    SeekTo(list, BASSMOD_MusicGetPositionSeconds() + seconds);
}

// "3 modules", "the first Mix/a.mod": how many, and the first by name.
static std::string CountAndFirst(
    const std::vector<std::string>& names, const char* one, const char* many)
{
    // The first name is read without a test, so the list must not be empty; CheckFolders calls
    // this only for lists that have something in them.
    if (names.size() == 1) return "1 " + std::string(one) + ": " + names[0];
    return std::to_string(names.size()) + " " + many + ", the first " + names[0];
}

void CheckFolders(PlayList& list)
{
    if (list.trackCount == 0) return;
    // The category folders are looked for in the current directory, the same place
    // LoadCurrentTrack's relative paths start from.
    const FolderDifferences differences = CompareWithFolders(*list.voteSheet, ".");
    if (!differences.Any()) return;
    std::string notice;
    if (!differences.unlisted.empty())
        notice = std::string(voteFileName) + " lacks "
            + CountAndFirst(
                differences.unlisted, "module of the folders", "modules of the folders");
    if (!differences.missing.empty())
        notice += (notice.empty() ? "" : "; ") + std::string("no file for ")
            + CountAndFirst(differences.missing, "entry", "entries");
    PostNotice(list, NoticeKind::Folder, std::move(notice));
    for (const std::string& name : differences.unlisted)
        std::fprintf(stderr, "vexomir: %s lacks %s\n", voteFileName, name.c_str());
    for (const std::string& name : differences.missing)
        std::fprintf(stderr, "vexomir: no file for the entry %s\n", name.c_str());
}

// What a save's result says to the voter: a failure until a save works, and another
// program's vote.txt kept aside. A retry that fails as the save before it did says nothing new.
static void NoticeSaveResult(PlayList& list, const BallotSaver::Result& result, bool retry)
{
    // Told before the result is looked at, so the voter learns of the kept copy even when the save
    // itself failed.
    if (!result.keptCopy.empty())
        PostNotice(list, NoticeKind::Edit,
            std::string(voteFileName) + " was changed by another program: that copy is kept as "
                + result.keptCopy);
    if (result.saved) {
        list.lastSaveFailed = false;
        // A save that worked ends the failure, so a later one can hold back a close again.
        list.closeRefused = false;
        ClearNotice(list, NoticeKind::Save);
        ClearNotice(list, NoticeKind::Order);  // the new play order is kept with the votes
        // A ballot made writable again is one that saves.
        if (const Notice* ballot = FindNotice(list, NoticeKind::Ballot);
            ballot && ballot->text == readOnlyNotice)
            ClearNotice(list, NoticeKind::Ballot);
        return;
    }
    std::string notice = std::string(voteFileName) + " was not saved: " + result.error;
    const Notice* shown = FindNotice(list, NoticeKind::Save);
    // Stays silent only when a background save fails with the same text as the notice still shown.
    // A save made by SaveVotes, a different error or a notice gone since posts it again.
    if (!(retry && list.lastSaveFailed && shown && shown->text == notice))
        PostNotice(list, NoticeKind::Save, std::move(notice));
    // Set after the test above, which needs to know how the save before this one ended.
    list.lastSaveFailed = true;
}

bool SaveVotes(PlayList& list)
{
    // There is no saver when the ballot has no entries or another copy holds it.
    if (!list.saver) return false;
    const BallotSaver::Result result = list.saver->SaveNow(list.voteSheet->GetScores());
    NoticeSaveResult(list, result, false);
    return result.saved;
}

void RequestSave(PlayList& list)
{
    if (list.saver) list.saver->Request(list.voteSheet->GetScores());
}

bool TakeSaveResult(PlayList& list)
{
    BallotSaver::Result result;
    if (!list.saver || !list.saver->TakeResult(result)) return false;
    NoticeSaveResult(list, result, true);
    return true;
}

bool SaveBeforeClose(PlayList& list)
{
    if (list.trackCount == 0) return true;
    // The first failed close gives false and sets closeRefused, so the window stays. If the next
    // one fails too, closeRefused makes savedForClose true and the close goes through. SaveVotes
    // must come first in the test, so that each close tries again.
    list.savedForClose = SaveVotes(list) || list.closeRefused;
    list.closeRefused = !list.savedForClose;
    return list.savedForClose;
}

bool SaveAndFreePlayList(PlayList& list)
{
    // savedForClose can also mean a close let through after a failure, so lastSaveFailed decides
    // the result then, without another try at saving. The result is worked out before the list is
    // freed, as SaveVotes needs the saver and the sheet.
    bool saved
        = list.trackCount == 0 || (list.savedForClose ? !list.lastSaveFailed : SaveVotes(list));
    FreePlayList(list);
    return saved;
}

void FreePlayList(PlayList& list)
{
    list.saver.reset();  // before the sheet it saves from
    list.voteSheet.reset();
    // The lock goes after the saver and the sheet, so the ballot stays held for as long as this
    // copy could still write it.
    list.voteFileLock.reset();
    list.trackCategoryNames.clear();
    list.trackCategoryNames.shrink_to_fit();
    list.titledTracks.clear();
    list.playOrder.clear();
    list.ownOrder = false;
    // With no tracks left, the operations that test trackCount first do nothing if they are called
    // after this.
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
    // A negative position is shown as the start, and one past a known length as the end: 95
    // seconds into a track of 90 gives 90. Without a known length the position is passed on as it
    // is.
    if (position < 0) return 0;
    return length > 0 && position > length ? length : position;
}
