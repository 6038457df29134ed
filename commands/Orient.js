// Orient: carries the selected objects from a frame picked at a first point to a frame picked at a second
// point (each oriented like the surface or construction plane under it).
#include "include/PickObjects.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("orient");
    factory.setInput(0, objects);
    factory.setInput(3, Option("OrientMakeCopies") == true);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.ptframe);
        picker.setBasePt(picker.pt);
        if (picker.waitForEvent()) {
            factory.setInput(2, picker.ptframe);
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
