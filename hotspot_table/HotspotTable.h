// The window's face as data: its size, the skin's two resource ids and one row per hotspot.
// No platform header, so the program, the skin generator, the tests and scripts all read it.
#pragma once

// The skin images' resource ids, for LoadBitmapA and the build that binds the images, and the
// program's icon's (the first icon, which Explorer shows for the file).
#define IDB_LIT 101
#define IDB_BACKGROUND 104
#define IDI_VEXOMIR 1

constexpr int windowWidth = 464;
constexpr int windowHeight = 481;

enum {
    HS_NONE = -1,
    HS_CLOSE = 0,
    HS_PREVIOUS,
    HS_PLAY,
    HS_STOP,
    HS_NEXT,
    HS_VOTE_FILE,
    HS_MAIL,
    HS_SCORE_0,  // the button of score s is HS_SCORE_0 + s
    HS_SCORE_1,
    HS_SCORE_2,
    HS_SCORE_3,
    HS_SCORE_4,
    HS_SCORE_5,
    HS_SCORE_6,
    HS_SCORE_7,
    HS_SCORE_8,
    HS_SCORE_9,
    HS_SCORE_10,
    HS_PROGRESS,  // the progress bar: a click's x is the point of the song to go to
    HOTSPOT_COUNT
};

// Client pixels: left, top, right, bottom.
struct PixelRect {
    int left, top, right, bottom;
};

// What a click on a hotspot does; Rate gives the row's argument as the score.
enum class HotspotCommand {
    Close,
    PreviousTrack,
    PlayTrack,
    StopTrack,
    NextTrack,
    OpenVoteFile,
    MailOrganiser,
    Rate,
    Seek,
};

struct Hotspot {
    int id;
    const char* name;  // what tests and scripts call it
    PixelRect rect;
    HotspotCommand command;
    int argument;
};

// Indexed by hotspot id. Ids are not in screen order: the transport row reads previous, stop,
// play, next from left to right.
// clang-format off
inline constexpr Hotspot hotspotTable[HOTSPOT_COUNT] = {
    // id          name        left top right bottom  command                          argument
    {HS_CLOSE,     "close",    {424, 15, 447, 31},    HotspotCommand::Close,           0},
    {HS_PREVIOUS,  "previous", {95, 335, 177, 352},   HotspotCommand::PreviousTrack,   0},
    {HS_PLAY,      "play",     {256, 335, 304, 352},  HotspotCommand::PlayTrack,       0},
    {HS_STOP,      "stop",     {192, 335, 240, 352},  HotspotCommand::StopTrack,       0},
    {HS_NEXT,      "next",     {320, 335, 368, 352},  HotspotCommand::NextTrack,       0},
    {HS_VOTE_FILE, "votefile", {110, 414, 175, 430},  HotspotCommand::OpenVoteFile,    0},  // file name
    {HS_MAIL,      "mail",     {206, 414, 328, 434},  HotspotCommand::MailOrganiser,   0},  // address
    {HS_SCORE_0,   "score0",   {33, 288, 102, 301},   HotspotCommand::Rate,            0},  // no vote
    {HS_SCORE_1,   "score1",   {113, 288, 134, 301},  HotspotCommand::Rate,            1},
    {HS_SCORE_2,   "score2",   {146, 288, 166, 301},  HotspotCommand::Rate,            2},
    {HS_SCORE_3,   "score3",   {177, 288, 198, 301},  HotspotCommand::Rate,            3},
    {HS_SCORE_4,   "score4",   {209, 288, 230, 301},  HotspotCommand::Rate,            4},
    {HS_SCORE_5,   "score5",   {241, 288, 262, 301},  HotspotCommand::Rate,            5},
    {HS_SCORE_6,   "score6",   {273, 288, 294, 301},  HotspotCommand::Rate,            6},
    {HS_SCORE_7,   "score7",   {305, 288, 326, 301},  HotspotCommand::Rate,            7},
    {HS_SCORE_8,   "score8",   {337, 288, 358, 301},  HotspotCommand::Rate,            8},
    {HS_SCORE_9,   "score9",   {369, 288, 390, 301},  HotspotCommand::Rate,            9},
    {HS_SCORE_10,  "score10",  {401, 288, 433, 301},  HotspotCommand::Rate,            10},
    {HS_PROGRESS,  "progress", {93, 356, 371, 363},   HotspotCommand::Seek,            0},  // bar
};
// clang-format on

// The title and the category are drawn here, one 16-pixel line each from the top edge.
inline constexpr PixelRect infoArea = {115, 208, 430, 240};
// A notice (a failed save, no sound, ...) is drawn here, two 16-pixel lines on black over the
// panel of the instructions, so the song and the category stay in view below it.
inline constexpr PixelRect noticeArea = {24, 152, 440, 184};
inline constexpr PixelRect noticeGround = {20, 149, 444, 187};  // the black behind it
// Whether loudness levelling is on, one 16-pixel line right-aligned left of the close mark, when
// the voting folder has a levels.txt.
inline constexpr PixelRect levelsArea = {318, 15, 414, 31};
// How far the voting is ("12 of 30 rated"), one 16-pixel line right-aligned beside the rating
// panel's heading.
inline constexpr PixelRect ratedArea = {312, 262, 440, 278};

// The progress bar's fill, inside its hotspot: lit from its left edge as far as the song has
// played; a click's x in it (or in the hotspot's margin beside it) is the point to go to.
inline constexpr PixelRect progressFill = {95, 358, 369, 361};

// Every row sits at its own id and a score button rates its own score, so a row moved or
// mistyped fails the build.
constexpr bool TableIsConsistent()
{
    for (int id = 0; id < HOTSPOT_COUNT; ++id) {
        const Hotspot& row = hotspotTable[id];
        const bool scoreButton = id >= HS_SCORE_0 && id <= HS_SCORE_10;
        if (row.id != id || (row.command == HotspotCommand::Rate) != scoreButton) return false;
        if (row.command == HotspotCommand::Rate && row.argument != id - HS_SCORE_0) return false;
    }
    return true;
}
static_assert(TableIsConsistent(), "hotspotTable: a row out of id order or a wrong score");
