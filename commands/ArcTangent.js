// ArcTangent: an arc of the circle tangent to two picked curves and a third curve or point, between the
// tangent points on the side of the last pick.  Done (its button or Enter) after the third pick keeps the
// whole circle; Escape then makes nothing.
#include "include/PickObjects.js"
var factory = qor.command.createFactory("arctangent");
qor.ui.bindUIToInput("isRadius", "value", factory.getInput(0));
qor.ui.bindUIToInput("radius", "value", factory.getInput(4));
var picker = qor.ui.createPointPicker();

function pick(index, takesDone) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return waitForPick(picker, takesDone);
}

// The side of the arc to keep: picked, or at Done none, the point that followed the mouse given up.
function pickSide() {
    ShowPagePart("SidePicking", true);
    if (!pick(5, true))
        return false;
    if (picker.event == "done")
        factory.clearInput(5);
    return true;
}

if (pick(1) && pick(2) && pick(3) && pickSide()) {
    factory.update();
    factory.commit();
}
factory.cancel();

// Committing a field of the options page also ends a wait, once its bound input has taken the value: wait
// again until a point is picked (or Done pressed, where it counts) or the command is cancelled.
function waitForPick(picker, takesDone) {
    while (picker.waitForEvent())
        if (picker.event == "finished" || picker.event == "delayed" || (takesDone && picker.event == "done"))
            return true;
    return false;
}
