// PolygonStar: a star from its centre and an outer tip, with the number of tips from the options page; a
// third pick sets the inner radius, Done (its button or Enter) keeps the star's own, and Escape makes no
// star.
#include "include/PickObjects.js"
var factory = qor.command.createFactory("polygonstar");
qor.ui.bindUIToInput("tips", "value", factory.getInput(2));
var picker = qor.ui.createPointPicker();

function pick(index, takesDone) {
    picker.clearBindings();
    picker.restrictToPlane(factory.getInput(0).getValue(), true);
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    if (!waitForPick(picker, takesDone))
        return false;
    if (picker.event == "finished")
        factory.setInput(index, picker.pt);
    return true;
}

// The inner radius: picked, or at Done the star's own, the point that followed the mouse given up.
function pickInnerRadius() {
    ShowPagePart("InnerRadiusPicking", true);
    if (!pick(3, true))
        return false;
    if (picker.event == "done")
        factory.clearInput(3);
    return true;
}

picker.bindResultFrame(factory.getInput(0));
var centred = waitForPick(picker);
if (centred && picker.event == "finished")
    factory.setInput(0, picker.ptframe);
if (centred && pick(1) && pickInnerRadius()) {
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
