// Move: moves the selected objects from a base point to a second point.  The page's "Make copies" keeps
// the originals.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("move");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 1, false, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickInto(picker, factory, 2, false, readOptions);
    }
    Finish(factory, picked);
}

function readOptions() {
    factory.setInput(3, Option("MoveMakeCopies") == true);
}
