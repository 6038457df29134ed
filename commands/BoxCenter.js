// BoxCenter: the base rectangle from its centre to a corner, then the height; the sizes can be typed on
// the options page.  Picking the height offers the heights that make a cube or a square side.
var factory = qor.command.createFactory("boxcenter");
qor.ui.bindUIToInput("width", "value", factory.getInput(2));
qor.ui.bindUIToInput("height", "value", factory.getInput(3));
qor.ui.bindUIToInput("extrusion", "value", factory.getInput(4));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(0));
if (waitForPick(picker)) {
    picker.clearBindings();
    picker.addSnapFunc(factory, "squareSnap");
    picker.bindResultPt(factory.getInput(1));
    picker.bindFunc(factory, "update");
    if (waitForPick(picker)) {
        picker.clearSnapFuncs();
        picker.clearBindings();
        factory.setupBoxSnaps(picker);
        picker.restrictToLinePtDir(factory.extrusionBasePt, factory.rectFrame.zaxis, true);
        picker.bindResultPt(factory.getInput(5));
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
