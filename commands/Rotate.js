// Rotate: turns the selected objects about the construction plane's normal at a picked centre, by the
// angle typed on the page or else from a first reference point to a second one.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("rotate");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 1, true, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickReferences(picker, factory, 3, readOptions, angleTyped);
    }
    Finish(factory, picked);
}

function readOptions() {
    factory.setInput(5, Option("RotateMakeCopies") == true);
    SetNumberInput(factory, 2, Option("RotateAngle"));
}

// A typed angle needs no reference points.
function angleTyped() {
    return typeof Option("RotateAngle") == "number";
}
