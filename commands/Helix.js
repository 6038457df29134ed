// Helix: along an axis from the base point to the end point, from the start radius to the end radius, with
// the turns or the pitch from the options page.  An end point on the base point makes a flat spiral.
var factory = qor.command.createFactory("helix");
qor.ui.bindUIToInput("turns", "value", factory.getInput(6));
qor.ui.bindUIToInput("pitch", "value", factory.getInput(7));
qor.ui.bindUIToInput("mode", "value", factory.getInput(8));
qor.ui.bindUIToInput("reverse", "value", factory.getInput(9));
var picker = qor.ui.createPointPicker();

function pick(index, plane) {
    picker.clearBindings();
    if (plane)
        picker.restrictToPlane(plane, true);
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return waitForPick(picker);
}

picker.bindResultFrame(factory.getInput(0));
if (waitForPick(picker) && pick(1) && pick(2, factory.getStartPlane()) && pick(4, factory.getEndPlane()))
    factory.commit();
factory.cancel();

// Committing a field of the options page also ends a wait, once its bound input has taken the value: wait
// again until a point is picked or the command is cancelled.
function waitForPick(picker) {
    while (picker.waitForEvent())
        if (picker.event == "finished" || picker.event == "delayed")
            return true;
    return false;
}
