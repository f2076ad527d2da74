// The system's fixed-pitch font: 8 x 16 glyphs for every Windows-1252 byte, generated at build
// time from the Terminus console font (Terminus Font, SIL Open Font License: see FONT-LICENSE).
#pragma once

// Indexed by the Windows-1252 byte; one byte a row from the top, bit 7 is the leftmost pixel.
// Control bytes are blank; the five bytes that Windows-1252 leaves undefined show the font's
// replacement glyph.
extern const unsigned char systemFontGlyphs[256][16];
