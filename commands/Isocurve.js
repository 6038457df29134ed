// Isocurve: the isoparametric curves of the selected face through a picked point, trimmed to the face,
// along u, along v or both as the page says, also when changed while the point waits.  They follow the
// mouse until the point is picked, and join the selection.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowFaces();
    picker.allowBReps();
    picker.max = 1;
});
if (objects) {
    var factory = qor.command.createFactory("isocurve");
    factory.setInput(0, objects[0]);
    readOptions();
    if (PickInto(qor.ui.createPointPicker(), factory, 1, false, readOptions)) {
        factory.update();
        factory.commit();
    }
    factory.cancel();
}

function readOptions() {
    var direction = Option("IsocurveDirection");
    factory.setInput(2, typeof direction == "string" ? direction : "both");
}
