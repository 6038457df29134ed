// PlaneCenter: a rectangular planar surface from its centre to a corner, with the width and the height
// from the options page.
var factory = qor.command.createFactory("planecenter");
qor.ui.bindUIToInput("width", "value", factory.getInput(2));
qor.ui.bindUIToInput("height", "value", factory.getInput(3));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(0));
if (picker.waitForEvent()) {
    picker.clearBindings();
    picker.addSnapFunc(factory, "squareSnap");
    picker.bindResultPt(factory.getInput(1));
    picker.bindFunc(factory, "update");
    if (picker.waitForEvent())
        factory.commit();
}
factory.cancel();
