// Cut: copies the selection to the clipboard as the copy command does, then deletes what it copied; undo
// brings it back.
#include "include/ClipboardSelection.js"
var objects = ClipboardSelection();
if (objects) {
    qor.geometryDatabase.copyToClipboardCommand(objects);
    var factory = qor.command.createFactory("delete");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
