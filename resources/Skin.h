// The two faces of the window: the skin and the lit skin, drawn from the hotspot table.
#pragma once

#include "Bitmap.h"

#include <string>

// The build's settings, as Windows-1252 text.
struct SkinSettings {
    std::string competitionName;
    std::string organiserEmail;
};

// Draws the skin (256 colours) and the lit skin (16 colours), 464 x 481 each. Fails with a
// message naming the setting when its text does not fit its place.
bool DrawSkin(const SkinSettings& settings, PaletteImage& background, PaletteImage& lit,
              std::string& error);
