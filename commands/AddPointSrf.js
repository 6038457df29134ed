// AddPointSrf: knot lines added to the selected surface through a picked point, in u, v or both as the
// options page says, mirrored about the middle of the surface when "Symmetrical" is on; the page's choices
// count also when made while the point waits, and the knot lines follow the mouse.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowFaces();
    picker.allowBReps();
    picker.max = 1;
});
if (objects && objects.length == 1) {
    var factory = qor.command.createFactory("addpointsrf");
    factory.setInput(0, objects.item(0));
    readOptions();
    if (PickInto(qor.ui.createPointPicker(), factory, 1, false, readOptions)) {
        factory.update();
        factory.commit();
    }
    factory.cancel();
}

function readOptions() {
    var direction = Option("AddPointSrfDirection");
    factory.setInput(2, typeof direction == "string" ? direction : "Both");
    factory.setInput(3, Option("AddPointSrfSymmetrical") == true);
}
