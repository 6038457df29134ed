// Orient: carries the selected objects from a frame picked at a first point to a frame picked at a second
// point (each oriented like the surface or construction plane under it).
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("orient");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 1, true, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickInto(picker, factory, 2, true, readOptions);
    }
    Finish(factory, picked);
}

function readOptions() {
    factory.setInput(3, Option("OrientMakeCopies") == true);
}
