#pragma once

// The label pass of a viewport frame: the frame's labels laid out, placed and made into quads kept between
// the viewport's frames (see LabelDrawing.h).  Labels that changed since the last frame are drawn straight
// into the frame; in the first frame they rest they are drawn into the viewport's label layer, and the
// layer is laid over this and every further frame while they stay (see LabelLayer.h).  A frame that can
// have no layer (its view is the layers' own, or no target is made) gets the kept quads straight.  Main
// thread only, while a viewport's frame is queued (the frame state set for it).

#include "render/LabelDrawing.h"

#include <string>
#include <vector>

// Queues the labels of the frame being drawn: tags from the picture, texts in textColor (0x00RRGGBB).
// Without labels nothing is queued and the viewport's kept labels are forgotten.
void QueueLabels(std::vector<LabelInfo>& labels, const std::wstring& picture, bool toLeft, uint32_t textColor);
