// RotateAxis: turns the selected objects about an axis through two picked points, by the angle typed on
// the page or else from a first reference point to a second one.
#include "include/PickObjects.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("rotateaxis");
    factory.setInput(0, objects);
    factory.setInput(6, Option("RotateAxisMakeCopies") == true);
    var angle = Option("RotateAxisAngle");
    var picker = qor.ui.createPointPicker();
    var done = false;
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.pt);
        picker.setBasePt(picker.pt);
        if (picker.waitForEvent()) {
            factory.setInput(2, picker.pt);
            if (typeof angle == "number") {
                factory.setInput(3, angle);
                done = true;
            } else if (picker.waitForEvent()) {
                factory.setInput(4, picker.pt);
                if (picker.waitForEvent()) {
                    factory.setInput(5, picker.pt);
                    done = true;
                }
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
