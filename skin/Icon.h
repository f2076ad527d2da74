// The program's icon files from its art: the Windows .ico (16, 32, 48 and 256 pixels) and one
// large BMP for the Linux window.
#pragma once

#include "Bitmap.h"

#include <string>

// Each pixel a scale x scale block, as the window shows the face at 2x and 3x.
PaletteImage Enlarged(const PaletteImage& image, int scale);

// An .ico of the art, square: 256 pixels in its palette, each art pixel a block; 48, 32 and 16
// as 32-bit colour, each pixel the average of the art it covers. False with `error` for art
// that is not square or does not divide into those sizes.
bool IcoBytes(const PaletteImage& art, std::string& bytes, std::string& error);
