// OrientLineToLine: carries the selected objects from a base line to a target line, each picked as two
// points; the page chooses whether the length ratio scales them uniformly, stretches them or is ignored.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("orientlinetoline");
    factory.setInput(0, objects);
    // The page's choice, which it keeps from run to run, follows into the factory.
    factory.setInput(6, "uniform");
    qor.ui.bindUIToInput("scaling", "value", factory.getInput(6));
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = true;
    for (var index = 1; picked && index <= 4; ++index) {
        picked = PickInto(picker, factory, index, false, readOptions);
        if (picked)
            picker.setBasePt(picker.pt);
    }
    Finish(factory, picked);
}

function readOptions() {
    factory.setInput(5, Option("OrientLineToLineMakeCopies") == true);
}
