#pragma once

// Drawing the edit frame's grips in the viewport being rendered: blended sprites without depth test, the
// normal set at "EditFrameOpacity", the highlighted one opaque, and the point the frame works about while a
// grip is highlighted or dragged; likewise the grips of every shown background image the editor shows them
// on.  While the rotation wheels show, only their centre is drawn, larger under the cursor.  Called by the
// frame pass.  Main thread only.

void DrawGrips();
