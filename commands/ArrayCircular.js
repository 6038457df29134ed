// ArrayCircular: copies the selected objects about the construction plane's normal through a picked centre.
// The page gives the number of items (the originals among them), the angle, whether it is the total angle
// (fill) or the angle between neighbours (step), and the steps along and away from the axis.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowTopLevelObjects();
});
if (objects) {
    var factory = qor.command.createFactory("arraycircular");
    factory.setInput(0, objects);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.ptframe);
        // The page's values as it shows them now: they may be typed while the centre waits.
        var count = Option("ArrayCircularNumItems");
        factory.setInput(2, typeof count == "number" ? count : 4);
        var angle = Option("ArrayCircularAngle");
        factory.setInput(3, typeof angle == "number" ? angle : 360);
        var mode = Option("ArrayCircularAngleMode");
        factory.setInput(6, typeof mode == "string" ? mode : "fill");
        var vertical = Option("ArrayCircularVerticalStep");
        factory.setInput(4, typeof vertical == "number" ? vertical : 0);
        var radial = Option("ArrayCircularRadialStep");
        factory.setInput(5, typeof radial == "number" ? radial : 0);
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
