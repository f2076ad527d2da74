// The notices: posted by kind, the latest shown, the track's gone with the track.
#include "Notices.h"

#include "PlayList.h"

#include <algorithm>
#include <cstdio>

namespace {

// clang-format off
const struct {
    NoticeKind kind;
    bool aboutTrack;  // goes with the track change
    bool toStderr;    // written to stderr when posted
} noticeKinds[] = {
    // kind                  about the track  to stderr
    {NoticeKind::Ballot,     false,           true},
    {NoticeKind::Save,       false,           true},
    {NoticeKind::Folder,     false,           true},
    {NoticeKind::Edit,       false,           true},
    {NoticeKind::Sound,      true,            false},  // the music layer says it there, once
    {NoticeKind::Desktop,    true,            true},
    {NoticeKind::Voting,     true,            true},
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

const Notice* ShownNotice(const PlayList& list)
{
    return list.notices.empty() ? nullptr : &list.notices.back();
}

const Notice* FindNotice(const PlayList& list, NoticeKind kind)
{
    auto found = std::find_if(
        list.notices.begin(), list.notices.end(), [&](const Notice& n) { return n.kind == kind; });
    return found == list.notices.end() ? nullptr : &*found;
}
