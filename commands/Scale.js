// Scale: scales the selected objects about a picked origin, by the factor typed on the page or else by
// the ratio of the distances of two reference points from the origin.
#include "include/PickObjects.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("scale");
    factory.setInput(0, objects);
    factory.setInput(5, Option("ScaleMakeCopies") == true);
    var typed = Option("ScaleFactor");
    var picker = qor.ui.createPointPicker();
    var done = false;
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.pt);
        picker.setBasePt(picker.pt);
        if (typeof typed == "number") {
            factory.setInput(2, typed);
            done = true;
        } else if (picker.waitForEvent()) {
            factory.setInput(3, picker.pt);
            if (picker.waitForEvent()) {
                factory.setInput(4, picker.pt);
                done = true;
            }
        }
    }
    if (done) {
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
