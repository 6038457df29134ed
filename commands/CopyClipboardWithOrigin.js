// CopyClipboardWithOrigin: copies the selection as the copy command does, with the picked point as the
// origin it was copied from, so that pasting it as a part places it by that point.
#include "include/ClipboardSelection.js"
var objects = ClipboardSelection();
if (objects) {
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent())
        qor.geometryDatabase.copyToClipboardCommand(objects, picker.pt);
}
