// Twist: turns the selected objects about an axis picked from its start to its end, by the angle typed on
// the page (over the length of the axis).  "Limit to axis" keeps the twist between the two points, eased in
// and out as the page's ease values shape it.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowTopLevelObjects();
});
var angle = Option("TwistAngle");
if (objects && typeof angle == "number") {
    var factory = qor.command.createFactory("twist");
    factory.setInput(0, objects);
    factory.setInput(3, angle);
    factory.setInput(4, Option("TwistLimitToAxis") == true);
    var easeIn = Option("TwistEaseIn");
    if (typeof easeIn == "number")
        factory.setInput(5, easeIn);
    var easeOut = Option("TwistEaseOut");
    if (typeof easeOut == "number")
        factory.setInput(6, easeOut);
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
