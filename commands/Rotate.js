// Rotate: turns the selected objects about the construction plane's normal at a picked centre, by the
// angle typed on the page or else from a first reference point to a second one.
#include "include/PickObjects.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("rotate");
    factory.setInput(0, objects);
    factory.setInput(5, Option("RotateMakeCopies") == true);
    var angle = Option("RotateAngle");
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.ptframe);
        picker.setBasePt(picker.pt);
        var done = false;
        if (typeof angle == "number") {
            factory.setInput(2, angle);
            done = true;
        } else if (picker.waitForEvent()) {
            factory.setInput(3, picker.pt);
            if (picker.waitForEvent()) {
                factory.setInput(4, picker.pt);
                done = true;
            }
        }
        if (done) {
            factory.update();
            factory.commit();
        }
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
