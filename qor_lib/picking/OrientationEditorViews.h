#pragma once

// The orientation editor in the viewports: its seam markers drawn as sprites, and (installed when the
// library loads) what lies under the cursor and the drag of a seam along its section.  Main thread only.

#include <memory>
#include <vector>

class OrientationEditor;
class Sprite;

// One marker for each of the editor's sections, drawn at its seam while seams are shown and not while the
// seam is dragged; they follow the editor until they are removed.  The editor must outlive them.
class SeamMarkers
{
public:
    SeamMarkers(const OrientationEditor& editor, size_t sections);
    ~SeamMarkers();
    SeamMarkers(const SeamMarkers&) = delete;
    SeamMarkers& operator=(const SeamMarkers&) = delete;

private:
    std::vector<std::shared_ptr<Sprite>> m_Sprites;
};
