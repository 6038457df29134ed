// RotateAxis: turns the selected objects about an axis through two picked points, by the angle typed on
// the page or else from a first reference point to a second one.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("rotateaxis");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 1, false, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickInto(picker, factory, 2, false, readOptions) &&
                 PickReferences(picker, factory, 4, readOptions, angleTyped);
    }
    Finish(factory, picked);
}

function readOptions() {
    factory.setInput(6, Option("RotateAxisMakeCopies") == true);
    SetNumberInput(factory, 3, Option("RotateAxisAngle"));
}

// A typed angle needs no reference points.
function angleTyped() {
    return typeof Option("RotateAxisAngle") == "number";
}
