// Circle: from its centre and a point on it, or the radius (or diameter) typed on the options page.
// "Vertical" stands the circle upright through the picked point.
var factory = qor.command.createFactory("circle");
qor.ui.bindUIToInput("isRadius", "value", factory.getInput(0));
qor.ui.bindUIToInput("vertical", "value", factory.getInput(4));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(1));
if (waitForPick(picker)) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(2));
    picker.bindFunc(factory, "update");
    if (waitForPick(picker))
        factory.commit();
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
