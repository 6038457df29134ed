// Copy: copies the selected objects from a base point to a second point; the originals stay as they are.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("copy");
    factory.setInput(0, objects);
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 1, false, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickInto(picker, factory, 2, false, readOptions);
    }
    Finish(factory, picked);
}

// The page has no options.
function readOptions() {}
