// Scale: scales the selected objects about a picked origin, by the factor typed on the page or else by
// the ratio of the distances of two reference points from the origin.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("scale");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 1, false, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickReferences(picker, factory, 3, readOptions, factorTyped);
    }
    Finish(factory, picked);
}

function readOptions() {
    factory.setInput(5, Option("ScaleMakeCopies") == true);
    SetNumberInput(factory, 2, Option("ScaleFactor"));
}

// A typed factor needs no reference points.
function factorTyped() {
    return typeof Option("ScaleFactor") == "number";
}
