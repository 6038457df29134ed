// NSided: fills the hole bounded by the selected naked edges with a smooth patch; the options page sets
// how far the patch bulges out and how densely it is sampled.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(3, function (picker) {
    picker.allowEdgeCurves();
});
if (objects) {
    var factory = qor.command.createFactory("nsided");
    factory.setInput(0, objects);
    var bulge = Option("NSidedBulge");
    if (typeof bulge == "number")
        factory.setInput(1, bulge);
    var count = Option("NSidedPointCount");
    if (typeof count == "number") {
        factory.setInput(2, count);
        factory.setInput(3, count);
    }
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
