// AddPoint: a control point added where the pick lands: on a shown control polygon a new edit point, on a
// curve a new knot; "Is corner" on the options page makes it a sharp corner, also when ticked while the pick
// waits.
#include "include/TransformPicks.js"
var factory = qor.command.createFactory("addpoint");
readOptions();
var picker = qor.ui.createPointPicker();
factory.setSnapFunc(picker);
var picked = false;
while (!picked && picker.waitForEvent()) {
    picked = picker.event == "finished" || picker.event == "delayed";
    readOptions();
}
if (picked) {
    factory.update();
    factory.commit();
}
factory.cancel();

function readOptions() {
    factory.setInput(0, Option("AddPointCorner") == true);
}
