// The notices: posted by kind, the latest of the highest rank shown, the track's gone with the
// track.
#include "Notices.h"

#include "PlayList.h"

#include <algorithm>
#include <cstdio>

namespace {

// clang-format off
const struct {
    NoticeKind kind;
    int rank;         // shown over the notices of lower rank, whenever they came
    bool aboutTrack;  // goes with the track change
    bool toStderr;    // written to stderr when posted
} noticeKinds[] = {
    // kind                  rank  about the track  to stderr
    {NoticeKind::Ballot,     3,    false,           true},   // votes are at stake
    {NoticeKind::Save,       3,    false,           true},
    {NoticeKind::Edit,       2,    false,           true},
    {NoticeKind::Sound,      2,    true,            false},  // the music layer says it there, once
    {NoticeKind::Desktop,    2,    true,            true},
    {NoticeKind::HandIn,     2,    true,            false},
    {NoticeKind::Volume,     2,    true,            false},
    {NoticeKind::Voting,     2,    true,            true},
    {NoticeKind::Folder,     1,    false,           true},   // said at start, for the record
    {NoticeKind::Order,      1,    false,           true},
};
// clang-format on

const auto& RowOf(NoticeKind kind)
{
    for (const auto& row : noticeKinds)
        if (row.kind == kind) return row;
    return noticeKinds[0];
}

bool AboutTrack(NoticeKind kind) { return RowOf(kind).aboutTrack; }

}  // namespace

void PostNotice(PlayList& list, NoticeKind kind, std::string text, std::string target)
{
    if (RowOf(kind).toStderr)
        std::fprintf(
            stderr, "vexomir: %s%s%s\n", text.c_str(), target.empty() ? "" : " ", target.c_str());
    std::erase_if(list.notices, [&](const Notice& n) { return n.kind == kind; });
    list.notices.push_back({kind, std::move(text), std::move(target)});
    list.changed.text = true;
}

void ClearNotice(PlayList& list, NoticeKind kind)
{
    if (std::erase_if(list.notices, [&](const Notice& n) { return n.kind == kind; }) > 0)
        list.changed.text = true;
}

void ClearTrackNotices(PlayList& list)
{
    if (std::erase_if(list.notices, [](const Notice& n) { return AboutTrack(n.kind); }) > 0)
        list.changed.text = true;
}

void SetDesktopNotice(PlayList& list, std::string text, std::string target)
{
    ClearNotice(list, NoticeKind::HandIn);
    PostNotice(list, NoticeKind::Desktop, std::move(text), std::move(target));
}

void ShowDesktopNotice(PlayList& list, std::string text, std::string target)
{
    ClearNotice(list, NoticeKind::Desktop);
    PostNotice(list, NoticeKind::HandIn, std::move(text), std::move(target));
}

void ClearDesktopNotice(PlayList& list)
{
    ClearNotice(list, NoticeKind::Desktop);
    ClearNotice(list, NoticeKind::HandIn);
}

const Notice* ShownNotice(const PlayList& list)
{
    const Notice* shown = nullptr;
    for (const Notice& notice : list.notices)
        if (!shown || RowOf(notice.kind).rank >= RowOf(shown->kind).rank) shown = &notice;
    return shown;
}

const Notice* FindNotice(const PlayList& list, NoticeKind kind)
{
    auto found = std::find_if(
        list.notices.begin(), list.notices.end(), [&](const Notice& n) { return n.kind == kind; });
    return found == list.notices.end() ? nullptr : &*found;
}
