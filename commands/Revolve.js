// Revolve: the selected curves turned about an axis picked from its start to its end, through the angle
// typed on the options page (a full turn unless another is typed), their open ends capped when asked.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowEdgeCurves();
});
if (objects) {
    var factory = qor.command.createFactory("revolve");
    factory.setInput(0, objects);
    var angle = Option("RevolveAngle");
    if (typeof angle == "number")
        factory.setInput(3, angle);
    factory.setInput(4, Option("RevolveCapEnds") == true);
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
