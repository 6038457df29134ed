#pragma once

// The hit-test map of each viewport, made on first use and gone with the viewport, and the operations over
// all of them: invalidating, keeping across harmless database changes, releasing.  Installed when the
// library loads into the services of the lower subsystems that ask for them (object changes, factories'
// previews, scene edits, click selection, select-visible, the frame's snap markers, renderer shutdown).
// Main thread only.

#include <cstdint>

class HitTestMap;
class Viewport;

HitTestMap& GetViewportHitTestMap(Viewport& viewport);
// Every viewport's map becomes out of date.
void InvalidateHitTestMaps();
// Every map made at or after the revision stays valid across the database changes since.
void PreserveHitTestMaps(uint64_t revision);
// Every map frees its buffers.
void ReleaseHitTestMaps();
// Diagnostics: the active viewport's map as an image on the clipboard, each id as the pixel's colour bytes.
void CopyHitTestMapToClipboard();
