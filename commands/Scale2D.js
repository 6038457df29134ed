// Scale2D: scales the selected objects within the construction plane about a picked origin, their height
// unchanged, by the factor typed on the page or else by the ratio of the distances of two reference points
// from the origin.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("scale2d");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 1, true, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickReferences(picker, factory, 3, readOptions, factorTyped);
    }
    Finish(factory, picked);
}

function readOptions() {
    factory.setInput(5, Option("Scale2DMakeCopies") == true);
    SetNumberInput(factory, 2, Option("Scale2DFactor"));
}

// A typed factor needs no reference points.
function factorTyped() {
    return typeof Option("Scale2DFactor") == "number";
}
