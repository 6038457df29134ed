// OrientLineToLine: carries the selected objects from a base line to a target line, each picked as two
// points; the page chooses whether the length ratio scales them uniformly, stretches them or is ignored.
#include "include/PickObjects.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("orientlinetoline");
    factory.setInput(0, objects);
    factory.setInput(5, Option("OrientLineToLineMakeCopies") == true);
    var scaling = Option("OrientLineToLineScaling");
    factory.setInput(6, typeof scaling == "string" ? scaling : "uniform");
    var picker = qor.ui.createPointPicker();
    var picked = 0;
    while (picked < 4 && picker.waitForEvent()) {
        factory.setInput(1 + picked, picker.pt);
        picker.setBasePt(picker.pt);
        ++picked;
    }
    if (picked == 4) {
        factory.update();
        factory.commit();
    }
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
