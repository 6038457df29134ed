#pragma once

// Drawing the edit frame's grips in the viewport being rendered: blended sprites without depth test, the
// normal set at "EditFrameOpacity", the highlighted one opaque, and the frame's centre while a grip is
// highlighted; likewise the grips of every shown background image the editor shows them on.  Called by the
// frame pass.  Main thread only.

void DrawGrips();
