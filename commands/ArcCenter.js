// ArcCenter: an arc about the picked centre from the start point to the end point, running the way the
// cursor went round; the angle or the arc length can be typed on the options page, and "Elliptical" makes
// an elliptical arc through the end point.
var factory = qor.command.createFactory("arccenter");
qor.ui.bindUIToInput("angle", "value", factory.getInput(3));
qor.ui.bindUIToInput("elliptical", "value", factory.getInput(4));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(0));
if (waitForPick(picker)) {
    picker.clearBindings();
    picker.restrictToPlane(factory.getInput(0).getValue(), true);
    picker.bindResultPt(factory.getInput(1));
    picker.bindFunc(factory, "update");
    if (waitForPick(picker)) {
        picker.clearBindings();
        picker.bindResultPt(factory.getInput(2));
        picker.bindFunc(factory, "update");
        if (waitForPick(picker))
            factory.commit();
    }
}
factory.cancel();

// Committing a field of the options page also ends a wait, once its bound input has taken the value: wait
// again until a point is picked or the command is cancelled.
function waitForPick(picker) {
    while (picker.waitForEvent())
        if (picker.event == "finished" || picker.event == "delayed")
            return true;
    return false;
}
