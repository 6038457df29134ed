// Mirror: mirrors the selected objects across the upright plane through two picked points.  The page's
// "Delete inputs" replaces the originals instead of keeping them.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("mirror");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 1, true, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickInto(picker, factory, 2, false, readOptions);
    }
    Finish(factory, picked);
}

function readOptions() {
    factory.setInput(3, Option("MirrorDeleteInputs") == true);
}
