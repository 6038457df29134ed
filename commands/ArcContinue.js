// ArcContinue: an arc that leaves the end of a curve along its tangent and runs to the picked end point;
// the angle can be typed on the options page.
var factory = qor.command.createFactory("arccontinue");
qor.ui.bindUIToInput("angle", "value", factory.getInput(2));
var picker = qor.ui.createPointPicker();

function pick(index) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return waitForPick(picker);
}

if (pick(0) && pick(1))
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
