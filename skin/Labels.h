// The hotspots' labels, shared by both faces: the ink of each, where it lies on the face.
#pragma once

#include "HotspotTable.h"
#include "PixelText.h"
#include "Skin.h"

#include <vector>

struct Label {
    int hotspot;
    Mask ink;
    int x, y;  // the mask's top-left corner on the face
};

// The links' glyph cells start on this row, the sentence around them too.
constexpr int linkCellTop = 415;

// The ink's bounding box on the face; right and bottom outside.
struct InkBox {
    int left, top, right, bottom;
    bool empty;
};
InkBox BoxOf(const Label& label);

// One label a hotspot, each inside its rectangle clear of the edges; empty, with the problem
// set, when the organiser's address does not fit the mail button.
std::vector<Label> LayOutLabels(const SkinSettings& settings, SkinProblem& problem);
