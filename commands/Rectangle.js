// Rectangle: from one corner to the opposite corner, with the width, the height and rounded corners from
// the options page.  While the corner is picked, the square on a typed side is offered as a snap.
var factory = qor.command.createFactory("rectangle");
qor.ui.bindUIToInput("width", "value", factory.getInput(2));
qor.ui.bindUIToInput("height", "value", factory.getInput(3));
qor.ui.bindUIToInput("rounded", "value", factory.getInput(4));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(0));
if (waitForPick(picker)) {
    picker.clearBindings();
    picker.addSnapFunc(factory, "squareSnap");
    picker.bindResultPt(factory.getInput(1));
    picker.bindFunc(factory, "update");
    if (waitForPick(picker)) {
        // The corner radius is picked last when the corners are rounded.
        picker.clearSnapFuncs();
        picker.clearBindings();
        picker.bindResultPt(factory.getInput(5));
        picker.bindFunc(factory, "update");
        if (!factory.getInput(4).getValue() || waitForPick(picker))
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
