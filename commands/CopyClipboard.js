// CopyClipboard: puts the selection on the clipboard (faces as one-face polysurfaces), or, with no object
// selected, the selected control points as point objects; other programs are offered it as 3DM.
#include "include/ClipboardSelection.js"
var objects = ClipboardSelection();
if (objects)
    qor.geometryDatabase.copyToClipboardCommand(objects);
