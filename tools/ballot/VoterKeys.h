// The keys the voter's README.txt names, kept apart so that the program's key test can hold
// them to its key table (app/Keys.cpp) without linking the tool.
#pragma once

inline constexpr const char* voterKeysLines[] = {
    "Keys: Space play/pause, arrows previous/next, 1-9 0 score, U next unrated,",
    "B the ballot sheet (look over every score of a category), + and - the volume.",
};
// Only in a folder that gets a levels.txt.
inline constexpr char voterLevelsLine[]
    = "Every entry plays at the same loudness; L turns that off and on.";
