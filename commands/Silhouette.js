// Silhouette: the outline curves of the selected surfaces and solids as seen from a picked eye point toward
// a picked target point: in a parallel view along that direction, or in perspective from the eye when the
// page says so.  The page can also ask for the outline edges; its choices count also when made while a
// point waits.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowFaces();
    picker.allowBReps();
});
if (objects) {
    var factory = qor.command.createFactory("silhouette");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    if (PickInto(picker, factory, 1, false, readOptions)) {
        var eye = picker.pt;
        picker.setBasePt(eye);
        if (PickTarget(picker, eye)) {
            factory.update();
            factory.commit();
        }
    }
    factory.cancel();
}

function readOptions() {
    factory.setInput(3, Option("SilhouettePerspective") == true);
    factory.setInput(4, Option("SilhouetteIncludeEdges") == true);
}

// The point looked at gives the view direction from the eye; true once it is picked, false when cancelled.
function PickTarget(picker, eye) {
    picker.clearBindings();
    while (picker.waitForEvent()) {
        if (picker.event == "finished" || picker.event == "delayed") {
            factory.setInput(2, qor.vectorMath.makeVector(eye, picker.pt));
            return true;
        }
        readOptions();
    }
    return false;
}
