// Scale1D: stretches the selected objects along the direction from a picked origin to a reference point,
// by the factor typed on the page or else by the ratio of a second point's distance to the reference's.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("scale1d");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 1, false, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        // The reference point gives the direction, typed factor or not.
        picked = PickInto(picker, factory, 3, false, readOptions) &&
                 (factorTyped() || PickInto(picker, factory, 4, false, readOptions, factorTyped));
    }
    Finish(factory, picked);
}

function readOptions() {
    factory.setInput(5, Option("Scale1DMakeCopies") == true);
    SetNumberInput(factory, 2, Option("Scale1DFactor"));
}

// A typed factor needs no second reference point.
function factorTyped() {
    return typeof Option("Scale1DFactor") == "number";
}
