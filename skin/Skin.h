// The two faces of the window: the skin and the lit skin, drawn from the hotspot table.
#pragma once

#include "Bitmap.h"

#include <string>

// The build's settings, as Windows-1252 text.
struct SkinSettings {
    std::string competitionName;
    std::string organiserEmail;
};

// What kept the skin from being drawn: the CMake name of the setting whose text does not fit
// its place (empty for a fault of the layout itself) and why.
struct SkinProblem {
    std::string setting;
    std::string reason;
};

// Draws the skin (256 colours) and the lit skin (16 colours), 464 x 481 each.
bool DrawSkin(const SkinSettings& settings, PaletteImage& background, PaletteImage& lit,
    SkinProblem& problem);

// The program's icon: the banner's sun over its grid floor, without the name, in the skin's
// colours; iconArt x iconArt pixels.
constexpr int iconArt = 64;
PaletteImage DrawIconArt();
