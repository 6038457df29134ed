// AddPointSrf: knot lines added to the selected surface through a picked point, in u, v or both as the
// options page says, mirrored about the middle of the surface when "Symmetrical" is on.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowFaces();
    picker.allowBReps();
    picker.max = 1;
});
if (objects && objects.length == 1) {
    var factory = qor.command.createFactory("addpointsrf");
    factory.setInput(0, objects.item(0));
    var direction = Option("AddPointSrfDirection");
    factory.setInput(2, typeof direction == "string" ? direction : "Both");
    factory.setInput(3, Option("AddPointSrfSymmetrical") == true);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.pt);
        factory.update();
        factory.commit();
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
