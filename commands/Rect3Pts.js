// Rect3Pts: from two points of one side and a point towards the opposite side, with the width, the height
// and rounded corners from the options page.
var factory = qor.command.createFactory("rect3pts");
qor.ui.bindUIToInput("width", "value", factory.getInput(3));
qor.ui.bindUIToInput("height", "value", factory.getInput(4));
qor.ui.bindUIToInput("rounded", "value", factory.getInput(5));
var picker = qor.ui.createPointPicker();

function pick(index) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return waitForPick(picker);
}

if (pick(0) && pick(1)) {
    picker.addSnapFunc(factory, "customSnap");
    if (pick(2)) {
        picker.clearSnapFuncs();
        if (!factory.getInput(5).getValue() || pick(6))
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
