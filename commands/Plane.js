// Plane: a rectangular planar surface from one corner to the opposite corner, with the width and the height
// from the options page.
var factory = qor.command.createFactory("plane");
qor.ui.bindUIToInput("width", "value", factory.getInput(2));
qor.ui.bindUIToInput("height", "value", factory.getInput(3));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(0));
if (waitForPick(picker)) {
    picker.clearBindings();
    picker.addSnapFunc(factory, "squareSnap");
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
