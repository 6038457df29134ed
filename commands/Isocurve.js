// Isocurve: the isoparametric curves of the selected face through a picked point, trimmed to the face,
// along u, along v or both as the page says.  They join the selection.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowFaces();
    picker.allowBReps();
    picker.max = 1;
});
if (objects) {
    var factory = qor.command.createFactory("isocurve");
    factory.setInput(0, objects[0]);
    var direction = Option("IsocurveDirection");
    factory.setInput(2, typeof direction == "string" ? direction : "both");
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
