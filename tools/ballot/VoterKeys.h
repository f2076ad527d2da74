// The keys the voter's README.txt names, kept apart so that the program's key test can hold
// them to its key table (app/Keys.cpp) without linking the tool.
#pragma once

inline constexpr char voterKeysLine[]
    = "Keys: Space play/pause, arrows previous/next, 1-9 0 score, U next unrated.";
// Only in a folder that gets a levels.txt.
inline constexpr char voterLevelsLine[]
    = "Every entry plays at the same loudness; L turns that off and on.";
