// RebuildCurve: replaces the selected curves by new curves of the same shape, refitted within the
// tolerance, through a number of points, or through their segment end points, as the page says.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowStandaloneCurves();
});
if (objects) {
    var option = function (name, fallback) {
        var value = Option(name);
        return value === undefined ? fallback : value;
    };
    var factory = qor.command.createFactory("rebuildcurve");
    factory.setInput(0, objects);
    factory.setInput(1, option("RebuildCurveMode", "numpoints"));
    factory.setInput(2, option("RebuildCurveTolerance", 0.01));
    factory.setInput(3, option("RebuildCurvePointCount", 10));
    factory.setInput(4, option("RebuildCurveDeleteInputs", true));
    factory.setInput(5, option("RebuildCurveKeepCorners", true));
    factory.setInput(6, option("RebuildCurveBreakAngle", 30));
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
