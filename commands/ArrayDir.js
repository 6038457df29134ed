// ArrayDir: copies the selected objects along a direction from a base point.  The page chooses how: by
// offset and count, by extent and count (the second point is the far end), or by offset and extent (a third
// point gives the extent; the count follows from the two distances).
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowTopLevelObjects();
});
if (objects) {
    var factory = qor.command.createFactory("arraydir");
    factory.setInput(0, objects);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(2, picker.pt);
        picker.setBasePt(picker.pt);
        if (picker.waitForEvent()) {
            factory.setInput(3, picker.pt);
            // The page's choices as it shows them now: they may be made while the points wait.
            var mode = Option("ArrayDirMode");
            if (typeof mode != "string")
                mode = "offset, count";
            factory.setInput(5, mode);
            var count = Option("ArrayDirNumItems");
            factory.setInput(1, typeof count == "number" ? count : 2);
            factory.update();
            var done = true;
            if (mode.toLowerCase() == "offset, extent") {
                done = picker.waitForEvent();
                if (done) {
                    factory.setInput(4, picker.pt);
                    factory.update();
                }
            }
            if (done)
                factory.commit();
        }
    }
    factory.cancel();
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
