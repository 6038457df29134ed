// Revolve: the selected curves turned about an axis picked from its start to its end, through the angle
// typed on the options page (a full turn unless another is typed), their open ends capped when asked; the
// page's choices count also when changed while a point of the axis waits.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowEdgeCurves();
});
if (objects) {
    var factory = qor.command.createFactory("revolve");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 1, false, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickInto(picker, factory, 2, false, readOptions);
    }
    if (picked) {
        factory.update();
        factory.commit();
    }
    factory.cancel();
}

function readOptions() {
    var angle = Option("RevolveAngle");
    if (typeof angle == "number")
        factory.setInput(3, angle);
    factory.setInput(4, Option("RevolveCapEnds") == true);
}
