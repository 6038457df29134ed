// CopyClipboardWithOrigin: copies the selection as the copy command does, with the picked point as the
// origin it was copied from, so that pasting it as a part places it by that point.  Cancelling the pick
// copies nothing.
#include "include/ClipboardSelection.js"
var objects = ClipboardSelection();
if (objects) {
    var picker = qor.ui.createPointPicker();
    while (picker.waitForEvent()) {
        if (picker.event == "finished") {
            qor.geometryDatabase.copyToClipboardCommand(objects, picker.pt);
            break;
        }
    }
}
