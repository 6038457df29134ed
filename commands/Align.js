// Align: lines the selected objects up with a line through a picked point: their tops, bottoms, left or
// right sides or centres, each by its own box or, with "Move as group", all by the box around them.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("align");
    factory.setInput(0, objects);
    // The page's mode, which keeps its own choice from run to run, follows into the factory.
    factory.setInput(2, "HorizontalCenter");
    qor.ui.bindUIToInput("mode", "value", factory.getInput(2));
    // A single object (or a single selected point) has no group to move.
    if (!factory.showMoveAsGroup) {
        qor.ui.beginUIUpdate();
        qor.ui.hideUI("groupOption");
        qor.ui.endUIUpdate();
    }
    readOptions();
    var picker = qor.ui.createPointPicker();
    Finish(factory, PickInto(picker, factory, 1, true, readOptions));
}

function readOptions() {
    factory.setInput(3, Option("AlignMoveAsGroup") == true);
}
