// Move: moves the selected objects from a base point to a second point.  The page's "Make copies" keeps
// the originals.
#include "include/PickObjects.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("move");
    factory.setInput(0, objects);
    factory.setInput(3, Option("MoveMakeCopies") == true);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.pt);
        picker.setBasePt(picker.pt);
        if (picker.waitForEvent()) {
            factory.setInput(2, picker.pt);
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
