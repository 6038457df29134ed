// RemoveDuplicates: removes the selected curves and points that lie on top of an earlier one, within the
// page's tolerance.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowPointObjects();
});
if (objects) {
    var factory = qor.command.createFactory("removeduplicates");
    factory.setInput(0, objects);
    var tolerance = Option("RemoveDuplicatesTolerance");
    if (typeof tolerance == "number")
        factory.setInput(1, tolerance);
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
