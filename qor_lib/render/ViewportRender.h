#pragma once

// One frame of one viewport: the frame's view set-up, the per-frame state, the static display buffers
// brought up to date, the renderer view, and the fixed sequence of passes queued as draw callbacks and run
// when the frame is submitted.  The viewport's camera is exactly as before afterwards.  Not re-entrant; main
// thread only.

class FrameBuffer;
class Viewport;

// target is the viewport's own window frame buffer, or an off-screen one (which never draws object-snap
// markers, the borders or the rubber band, and never refreshes the hit-test map).
void RenderViewport(Viewport& viewport, FrameBuffer& target);
