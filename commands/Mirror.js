// Mirror: mirrors the selected objects across the upright plane through two picked points.  The page's
// "Delete inputs" replaces the originals instead of keeping them.
#include "include/PickObjects.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("mirror");
    factory.setInput(0, objects);
    factory.setInput(3, Option("MirrorDeleteInputs") == true);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.ptframe);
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
