// Network: one surface through the selected crossing curves, which the factory sorts into the two
// directions and orients itself.  The options page sets how closely the curves are followed.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(3, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowEdgeCurves();
});
if (objects) {
    var factory = qor.command.createFactory("network");
    factory.setInput(0, objects);
    var mode = Option("NetworkMode");
    if (typeof mode == "string")
        factory.setInput(4, mode);
    var tolerance = Option("NetworkTolerance");
    if (typeof tolerance == "number")
        factory.setInput(5, tolerance);
    var points = Option("NetworkNumPoints");
    if (typeof points == "number")
        factory.setInput(6, points);
    factory.update();
    factory.commit();
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
