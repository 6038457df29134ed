// Cone: its base circle from the centre and a point on it, then its apex; a height typed on
// the options page (negative to build the other way) takes the place of the end's distance.
var factory = qor.command.createFactory("cone");
qor.ui.bindUIToInput("isRadius", "value", factory.getInput(0));
qor.ui.bindUIToInput("height", "value", factory.getInput(5));
var picker = qor.ui.createPointPicker();

function pick(index) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return waitForPick(picker);
}

picker.bindResultFrame(factory.getInput(1));
if (waitForPick(picker) && pick(2) && pick(4))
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
