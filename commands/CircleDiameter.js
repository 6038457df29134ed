// CircleDiameter: from both ends of a diameter; "Vertical" stands it upright.
var factory = qor.command.createFactory("circlediameter");
qor.ui.bindUIToInput("vertical", "value", factory.getInput(2));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(0));
if (waitForPick(picker)) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(1));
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
