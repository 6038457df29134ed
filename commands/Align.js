// Align: lines the selected objects up with a line through a picked point: their tops, bottoms, left or
// right sides or centres, each by its own box or, with "Move as group", all by the box around them.
#include "include/PickObjects.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("align");
    factory.setInput(0, objects);
    var mode = Option("AlignMode");
    factory.setInput(2, typeof mode == "string" ? mode : "HorizontalCenter");
    factory.setInput(3, Option("AlignMoveAsGroup") == true);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.ptframe);
        factory.update();
        factory.commit();
    }
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
