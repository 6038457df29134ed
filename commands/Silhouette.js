// Silhouette: the outline curves of the selected surfaces and solids as seen from a picked eye point toward
// a picked target point: in a parallel view along that direction, or in perspective from the eye when the
// page says so.  The page can also ask for the outline edges.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowFaces();
    picker.allowBReps();
});
if (objects) {
    var factory = qor.command.createFactory("silhouette");
    factory.setInput(0, objects);
    factory.setInput(3, Option("SilhouettePerspective") == true);
    factory.setInput(4, Option("SilhouetteIncludeEdges") == true);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        var eye = picker.pt;
        factory.setInput(1, eye);
        picker.setBasePt(eye);
        if (picker.waitForEvent()) {
            factory.setInput(2, qor.vectorMath.makeVector(eye, picker.pt));
            factory.update();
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
