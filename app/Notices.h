// What the window tells the voter beside the track: notices, each of a kind, shown one at a
// time (the latest of the most urgent kind) on a line of their own above the song and
// category, and in full on stderr.
// Any part of the program posts one with PostNotice. See Notices.cpp.
#pragma once

#include <string>
#include <vector>

struct PlayList;

// What a notice is about. A new notice of a kind replaces the one before it; the kinds about
// the track in hand go with the track change (noticeKinds in Notices.cpp says which).
enum class NoticeKind {
    Ballot,   // no ballot, an unreadable or read-only one, another copy holds it
    Save,     // the last save failed; it is being retried
    Folder,   // the ballot and the category folders do not agree
    Order,    // the organiser's play order could not be followed
    Edit,     // vote.txt was changed by another program and that copy was kept
    Sound,    // no sound output
    Desktop,  // the desktop could not open the file or the mail, the ballot was not copied
    HandIn,   // how a hand-in or a copy went, and what to do next (the window only)
    Volume,   // the volume just set (the window only, for a moment)
    Voting,   // about the voting at this point (every entry has a vote)
};

struct Notice {
    NoticeKind kind;
    std::string text;    // as the voter reads it, and stderr after "vexomir: "
    std::string target;  // a path or an address to act on by hand, on the second line; or ""
};

// Oldest first.
using Notices = std::vector<Notice>;

// Shows the notice (replacing the one of its kind) and writes it whole to stderr, but for
// what the music layer writes there itself.
void PostNotice(PlayList& list, NoticeKind kind, std::string text, std::string target = "");
// Takes the notice of the kind away, if there is one; another shows again.
void ClearNotice(PlayList& list, NoticeKind kind);
// The track changed: the notices about the one before go.
void ClearTrackNotices(PlayList& list);
// The desktop's hand-over: SetDesktopNotice for what went wrong (stderr too), ShowDesktopNotice
// for what went right (a mail opened, the ballot copied), in the window alone; either takes the
// other's place, and ClearDesktopNotice takes both away.
void SetDesktopNotice(PlayList& list, std::string text, std::string target);
void ShowDesktopNotice(PlayList& list, std::string text, std::string target);
void ClearDesktopNotice(PlayList& list);
// The notice shown, or null; and the one of a kind, or null.
const Notice* ShownNotice(const PlayList& list);
const Notice* FindNotice(const PlayList& list, NoticeKind kind);
