// Twist: turns the selected objects about an axis picked from its start to its end, by the angle typed on
// the page (over the length of the axis).  "Limit to axis" keeps the twist between the two points, eased in
// and out as the page's ease values shape it.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowTopLevelObjects();
});
if (objects) {
    var factory = qor.command.createFactory("twist");
    factory.setInput(0, objects);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.pt);
        picker.setBasePt(picker.pt);
        // The angle may be typed on the page while the command waits: an axis end picked before there is an
        // angle is not taken, and the wait goes on.
        var ended = false;
        while (!ended && picker.waitForEvent())
            ended = typeof Option("TwistAngle") == "number";
        if (ended) {
            factory.setInput(2, picker.pt);
            factory.setInput(3, Option("TwistAngle"));
            factory.setInput(4, Option("TwistLimitToAxis") == true);
            var easeIn = Option("TwistEaseIn");
            if (typeof easeIn == "number")
                factory.setInput(5, easeIn);
            var easeOut = Option("TwistEaseOut");
            if (typeof easeOut == "number")
                factory.setInput(6, easeOut);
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
